/*
 * Tests serial queues, the shared global queues and detached threads with real threads. Work is
 * started from the test's thread, which then pumps the main loop until an atomic flag or a
 * main-loop task shows that the work is done. Results are compared after that point, because tasks
 * hold references to the test's locals.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "support/LogCapture.h"

namespace {

using fnd::DispatchQueue;
using fnd::MainLoop;

bool pumpUntil(const std::function<bool()>& done) {
    return MainLoop::main().pumpUntil(done);
}

std::string currentThreadName() {
    // Linux thread names take at most 16 bytes including the final zero, and a smaller buffer
    // would make the call fail. Zero filling leaves an empty name in that case.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(DispatchQueueTest, SerialQueueRunsTasksOneAtATimeInOrder) {
    auto queue = DispatchQueue::makeSerial("onsite_report_queue");
    // Needs no lock: the serial queue runs one task after another, and the test reads it after
    // seeing done, which the last task sets.
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> done{false};
    for (int i = 0; i < 100; ++i) {
        queue->async([&, i] {
            // The count goes above 1 just when a second task enters before the first has left.
            if (++inside > 1) {
                overlapped = true;
            }
            order.push_back(i);
            --inside;
        });
    }
    queue->async([&] { done = true; });

    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(DispatchQueueTest, SerialQueueFinishesItsWorkAfterTheLastReferenceIsGone) {
    std::atomic<int> ran{0};
    std::string threadName;
    {
        // The queue's one reference ends with this block while tasks may still wait. What the
        // tasks refer to is declared outside, so it outlives them.
        auto queue = DispatchQueue::makeSerial("delete_report_queue");
        for (int i = 0; i < 3; ++i) {
            queue->async([&] { ++ran; });
        }
        queue->async([&] {
            threadName = currentThreadName();
            MainLoop::main().post([&] { ++ran; });
        });
    }
    // Three tasks plus the one posted to the main loop make 4. The post comes after threadName is
    // written, so reaching 4 also means that the name is there.
    ASSERT_TRUE(pumpUntil([&] { return ran == 4; }));
    EXPECT_EQ(threadName, "delete_report_q") << "thread names are cut to 15 characters";
}

TEST(DispatchQueueTest, GlobalQueueRunsTasksSideBySideOffTheMainThread) {
    // Two tasks that wait for each other can only both finish on two threads.
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    std::atomic<int> metPartner{0};
    std::atomic<bool> ranOnMain{false};
    auto meet = [&] {
        ranOnMain = ranOnMain || MainLoop::main().isMainThread();
        bool met = false;
        {
            // The inner block releases the lock before the count below is raised, since the mutex
            // belongs to the test as well. The predicate covers a partner that arrived first. Run
            // one after the other, the first task would time out after five seconds and metPartner
            // would stay below 2.
            std::unique_lock lock(mutex);
            ++count;
            arrived.notify_all();
            met = arrived.wait_for(lock, std::chrono::seconds(5), [&] { return count == 2; });
        }
        // Last touch of the test's state: the test may end right after it.
        metPartner += met ? 1 : 0;
    };
    DispatchQueue::global(DispatchQueue::Priority::High).async(meet);
    DispatchQueue::global(DispatchQueue::Priority::High).async(meet);

    EXPECT_TRUE(pumpUntil([&] { return metPartner == 2; }));
    EXPECT_FALSE(ranOnMain);
}

TEST(DispatchQueueTest, ThrowingTaskIsReportedAndTheQueueCarriesOn) {
    velmora::test::LogCapture logCapture;
    auto queue = DispatchQueue::makeSerial("throwing");
    std::atomic<bool> laterRan{false};
    queue->async([] { throw std::runtime_error("task failed"); });
    queue->async([&] { laterRan = true; });

    // The second task runs just if the exception did not end the worker or the queue.
    ASSERT_TRUE(pumpUntil([&] { return laterRan.load(); }));
    const auto lines = logCapture.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("task failed") != std::string::npos;
    }));
}

TEST(DispatchQueueTest, DetachedThreadRunsItsTaskUnderItsName) {
    std::string name;
    bool ran = false;
    ASSERT_TRUE(DispatchQueue::startDetachedThread("startup", [&name, &ran] {
        auto seen = currentThreadName();
        // Name and flag are written on the main loop, the same thread that reads them, so they
        // need no atomics; the worker passes its name by copy.
        MainLoop::main().post([&name, &ran, seen] {
            name = seen;
            ran = true;
        });
    }));
    ASSERT_TRUE(pumpUntil([&] { return ran; }));
    EXPECT_EQ(name, "startup");
}

// What a worker keeps for its thread (a thread_local, here one that counts
// its end) goes with the worker: once endWorkers answers, every worker at
// rest has ended; the queues go on with new workers.
TEST(DispatchQueueTest, EndWorkersEndsTheWorkersAtRestWithWhatTheyKeptForTheirThreads) {
    // Static because the destructors run as threads end and a local class cannot use the test's
    // automatic variables.
    static std::atomic<int> ended{0};
    struct KeptForThread {
        ~KeptForThread() { ++ended; }
    };
    std::atomic<int> used{0};
    const auto keep = [&used] {
        // Built when a thread first passes here and destroyed when that thread ends.
        thread_local KeptForThread kept;
        static_cast<void>(kept);
        ++used;
    };
    const int endedBefore = ended;
    auto serial = DispatchQueue::makeSerial("kept");
    serial->async(keep);
    DispatchQueue::global(DispatchQueue::Priority::Low).async(keep);
    ASSERT_TRUE(pumpUntil([&] { return used == 2; }));

    ASSERT_TRUE(DispatchQueue::endWorkers(MainLoop::kHangLimitSeconds));
    // Compared with the earlier count because the static total survives a repeated run. A
    // difference of 2 means that the two tasks ran on two workers and both ended.
    EXPECT_EQ(ended - endedBefore, 2);

    std::atomic<int> later{0};
    serial->async([&later] { ++later; });
    DispatchQueue::global(DispatchQueue::Priority::Low).async([&later] { ++later; });
    EXPECT_TRUE(pumpUntil([&] { return later == 2; }));
}

} // namespace
