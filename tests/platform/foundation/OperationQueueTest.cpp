/*
 * Exercises the operation queue on real worker threads and makes the timing predictable by parking
 * operations on a latch instead of sleeping. Gate supplies operations that occupy a slot until
 * open() is called, and Journal supplies operations that record their name. A test can therefore
 * pile up work behind a held slot, open the gate, wait for the queue and compare what ran.
 * pumpUntil runs the main loop until a condition changed by other threads holds. The gate has to
 * be opened before waiting for the whole queue, because a held operation would keep that wait from
 * ending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "support/LogCapture.h"

namespace {

using fnd::BlockOperation;
using fnd::MainLoop;
using fnd::OperationQueue;
using fnd::QueuePriority;

bool pumpUntil(const std::function<bool()>& done) {
    return MainLoop::main().pumpUntil(done);
}

// Operations that hold their slot until the test opens the gate, counting how
// many are inside at once.
class Gate {
public:
    std::shared_ptr<BlockOperation> blocker() {
        // The block captures this as a raw pointer, so the gate must outlive each operation it
        // made; the tests drain the queue before the gate leaves scope.
        return BlockOperation::make([this] {
            // The increment hands each entrant its own count: three entering together get 1, 2 and
            // 3, so the highest is surely offered to the maximum below.
            const int now = ++inside_;
            int seen = mostInside_.load();
            // Raises the maximum without a lock. A failed exchange reloads seen, so with now at 2
            // and seen at 1, another thread storing 3 makes the exchange fail, seen becomes 3 and
            // the loop ends without lowering it.
            while (now > seen && !mostInside_.compare_exchange_weak(seen, now)) {
            }
            // The latch stays open once released, so operations that start after open() pass
            // straight through.
            open_.wait();
            --inside_;
        });
    }
    void open() { open_.count_down(); }
    int inside() const { return inside_.load(); }
    int mostInside() const { return mostInside_.load(); }

private:
    // One count releases all waiters, and a latch cannot be reset or counted below zero, so open()
    // may be called once per gate.
    std::latch open_{1};
    std::atomic<int> inside_{0};
    std::atomic<int> mostInside_{0};
};

// Records the order in which operations ran.
class Journal {
public:
    std::shared_ptr<BlockOperation> entry(std::string name, QueuePriority priority = QueuePriority::Normal) {
        // The name is copied into the block because the block runs later on a worker, after
        // entry() has returned.
        auto operation = BlockOperation::make([this, name] {
            std::scoped_lock lock(mutex_);
            names_.push_back(name);
        });
        // Set before the operation is handed out, so the priority is in place when it is added to
        // a queue.
        operation->setQueuePriority(priority);
        return operation;
    }
    std::vector<std::string> names() const {
        // Copies under the lock, so the caller compares a stable snapshot while workers could
        // still be appending.
        std::scoped_lock lock(mutex_);
        return names_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};

TEST(OperationQueueTest, NeverRunsMoreThanItsMaximum) {
    OperationQueue queue("limit", 3);
    Gate gate;
    for (int i = 0; i < 10; ++i) {
        queue.addOperation(gate.blocker());
    }

    // Reaching three shows only that the slots fill up. That a fourth never enters, even after the
    // gate opens, is shown by the maximum checked at the end.
    ASSERT_TRUE(pumpUntil([&] { return gate.inside() == 3; }));
    // The count covers running and waiting operations alike: 3 inside the gate plus 7 queued.
    EXPECT_EQ(queue.operationCount(), 10u);
    gate.open();
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(gate.mostInside(), 3);
    EXPECT_EQ(queue.peakConcurrentOperationCount(), 3u);
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueueTest, RaisingTheMaximumStartsWaitingOperations) {
    OperationQueue queue("raise", 1);
    Gate gate;
    for (int i = 0; i < 4; ++i) {
        queue.addOperation(gate.blocker());
    }
    ASSERT_TRUE(pumpUntil([&] { return gate.inside() == 1; }));

    // The running operation still holds its slot, so the other three can start only because of the
    // raise, not because something finished.
    queue.setMaxConcurrentOperationCount(4);
    EXPECT_TRUE(pumpUntil([&] { return gate.inside() == 4; }));
    gate.open();
    queue.waitUntilAllOperationsAreFinished();
}

TEST(OperationQueueTest, StartsHigherPrioritiesFirstAndOnePriorityInOrderOfAdding) {
    OperationQueue queue("priority", 1);
    Gate gate;
    Journal journal;
    queue.addOperation(gate.blocker());
    // The only slot must be taken before the entries are added; otherwise the first one added
    // could start at once, whatever its priority.
    ASSERT_TRUE(pumpUntil([&] { return gate.inside() == 1; }));

    queue.addOperation(journal.entry("low", QueuePriority::Low));
    queue.addOperation(journal.entry("normal 1"));
    queue.addOperation(journal.entry("high 1", QueuePriority::High));
    queue.addOperation(journal.entry("very low", QueuePriority::VeryLow));
    queue.addOperation(journal.entry("normal 2"));
    queue.addOperation(journal.entry("very high", QueuePriority::VeryHigh));
    queue.addOperation(journal.entry("high 2", QueuePriority::High));
    gate.open();
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(journal.names(), (std::vector<std::string>{"very high", "high 1", "high 2", "normal 1",
                                                         "normal 2", "low", "very low"}));
}

TEST(OperationQueueTest, OperationCancelledBeforeItStartsFinishesWithoutRunning) {
    OperationQueue queue("cancel one", 1);
    Gate gate;
    Journal journal;
    queue.addOperation(gate.blocker());
    auto cancelled = journal.entry("cancelled");
    std::atomic<bool> completionRan{false};
    // The completion block is expected to run even though the operation's own block does not. The
    // flag is atomic because another thread may set it.
    cancelled->setCompletionBlock([&] { completionRan = true; });
    queue.addOperation(cancelled);
    queue.addOperation(journal.entry("kept"));

    // With one slot and the gate still shut, the operation has had no chance to start.
    cancelled->cancel();
    gate.open();
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(journal.names(), (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_TRUE(completionRan);
}

TEST(OperationQueueTest, CancelAllFinishesQueuedOperationsAtOnceAndTellsRunningOnes) {
    OperationQueue queue("cancel all", 1);
    Gate gate;
    Journal journal;
    auto running = gate.blocker();
    queue.addOperation(running);
    ASSERT_TRUE(pumpUntil([&] { return gate.inside() == 1; }));
    std::vector<std::shared_ptr<BlockOperation>> queued;
    for (int i = 0; i < 5; ++i) {
        queued.push_back(journal.entry("queued"));
        queue.addOperation(queued.back());
    }

    queue.cancelAllOperations();
    // Cancelling a running operation only marks it. Its block is still waiting in the gate, which
    // is why one operation stays counted below.
    EXPECT_TRUE(running->isCancelled());
    // The queued ones do not wait for the running one's slot.
    EXPECT_TRUE(pumpUntil([&] { return queue.operationCount() == 1; }));
    EXPECT_TRUE(std::all_of(queued.begin(), queued.end(), [](auto& op) { return op->isFinished(); }));

    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(journal.names().empty());
    EXPECT_TRUE(running->isFinished());
}

TEST(OperationQueueTest, KeepsOperationsAliveUntilTheyFinish) {
    OperationQueue queue("alive", 2);
    std::atomic<int> ran{0};
    // A weak pointer observes the operation's lifetime without extending it.
    std::weak_ptr<BlockOperation> watched;
    {
        auto operation = BlockOperation::make([&] { ++ran; });
        watched = operation;
        // Moved rather than copied, so after this scope the test holds no strong reference and the
        // queue alone keeps the operation alive.
        queue.addOperation(std::move(operation));
    }
    queue.addOperationWithBlock([&] { ++ran; });
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(watched.expired()) << "the queue lets go once the operation finished";
}

TEST(OperationQueueTest, WaitingOnTheMainThreadWhileOperationsPostToItDoesNotDeadlock) {
    MainLoop::main().reset();
    OperationQueue queue("posting", 4);
    // Needs no lock: the workers only post, and the posted blocks that append run on this thread.
    std::vector<int> delivered;
    for (int i = 0; i < 8; ++i) {
        queue.addOperationWithBlock(
            [&delivered, i] { MainLoop::main().post([&delivered, i] { delivered.push_back(i); }); });
    }
    // Some deliveries may still be pending when the wait ends, so the loop is run once more before
    // the result is read.
    queue.waitUntilAllOperationsAreFinished();
    MainLoop::main().runPending();

    // Four workers post in no fixed order, so only the set of delivered numbers is compared.
    std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(OperationQueueTest, ThrowingOperationIsReportedAndTheQueueCarriesOn) {
    velmora::test::LogCapture logCapture;
    OperationQueue queue("throwing", 1);
    Journal journal;
    // There is a single slot, so "after" can run only if the exception gave that slot back.
    queue.addOperationWithBlock([] { throw std::runtime_error("operation failed"); });
    queue.addOperation(journal.entry("after"));
    queue.waitUntilAllOperationsAreFinished();
    const auto lines = logCapture.lines();

    EXPECT_EQ(journal.names(), (std::vector<std::string>{"after"}));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("operation failed") != std::string::npos;
    }));
}

TEST(OperationQueueTest, DestroyingTheQueueCancelsWhatIsQueuedAndWaitsForWhatRuns) {
    auto queue = std::make_unique<OperationQueue>("teardown", 1);
    Gate gate;
    Journal journal;
    auto running = gate.blocker();
    auto queued = journal.entry("queued");
    queue->addOperation(running);
    queue->addOperation(queued);
    ASSERT_TRUE(pumpUntil([&] { return gate.inside() == 1; }));

    // The destructor blocks until the running operation ends, so it gets its own thread; on this
    // one it would never return, because the gate is opened further down.
    std::thread destroyer([&queue] { queue.reset(); });
    // Seeing the cancellation proves that destruction has begun. Opening the gate earlier could
    // let the queued operation run first.
    ASSERT_TRUE(pumpUntil([&] { return queued->isCancelled(); }));
    EXPECT_FALSE(running->isFinished());
    gate.open();
    destroyer.join();

    EXPECT_TRUE(running->isFinished());
    EXPECT_TRUE(queued->isFinished());
    EXPECT_TRUE(journal.names().empty());
}

// A queue whose operations answer on the main loop counts as its work from
// the moment an operation is added, also while it waits behind another, until
// the last has finished; its answer is then due on the loop.
TEST(OperationQueueTest, CountsAsMainLoopWorkFromAddingUntilTheLastOperationFinishes) {
    auto& loop = MainLoop::main();
    // The loop is shared across tests, so counts are compared with this baseline rather than with
    // zero.
    const int before = loop.workInFlight();
    OperationQueue queue("answering", 1);
    queue.setCountsAsMainLoopWork(true);
    Gate gate;
    bool answered = false;
    queue.addOperation(gate.blocker());
    queue.addOperationWithBlock([&] { MainLoop::main().post([&] { answered = true; }); });
    ASSERT_TRUE(pumpUntil([&] { return gate.inside() == 1; }));
    EXPECT_EQ(loop.workInFlight(), before + 1) << "one count for the whole queue";

    gate.open();
    // Nothing waits on the queue itself here: the count has to keep the loop from looking idle
    // until the second operation has posted its answer.
    ASSERT_TRUE(loop.pumpUntilIdle());
    EXPECT_TRUE(answered) << "idle only once the queued operation's answer ran";
    EXPECT_EQ(loop.workInFlight(), before);

    // A queue that is not told counts for nothing.
    OperationQueue plain("plain", 1);
    Gate plainGate;
    plain.addOperation(plainGate.blocker());
    ASSERT_TRUE(pumpUntil([&] { return plainGate.inside() == 1; }));
    EXPECT_EQ(loop.workInFlight(), before);
    plainGate.open();
    plain.waitUntilAllOperationsAreFinished();
}

// A worker at rest ends and is joined with what it kept for its thread (a
// thread_local that counts its end); the queue goes on with a new worker.
TEST(OperationQueueTest, EndWorkersJoinsTheWorkersAtRestAndTheQueueGoesOn) {
    // Static because a worker's thread_local may be destroyed after the test's own locals are
    // gone.
    static std::atomic<int> ended{0};
    struct KeptForThread {
        ~KeptForThread() { ++ended; }
    };
    // The static counter keeps its value if the test is repeated in one process, so only the
    // difference is checked.
    const int endedBefore = ended;
    OperationQueue queue("kept", 2);
    queue.addOperationWithBlock([] {
        // Constructed when a worker first passes this line. One operation means one such object,
        // although the queue allows two workers.
        thread_local KeptForThread kept;
        static_cast<void>(kept);
    });
    queue.waitUntilAllOperationsAreFinished();

    OperationQueue::endWorkers();
    EXPECT_EQ(ended - endedBefore, 1);

    std::atomic<bool> later{false};
    queue.addOperationWithBlock([&later] { later = true; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(later);
}

} // namespace
