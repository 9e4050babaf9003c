/*
 * Tests DownloadQueue, which fetches a batch of files, at most four at a time, and reports each
 * result and the end of the batch on the main thread. Each test adds requests with a target file,
 * calls go(), and pumps the main loop until the recorded callbacks or the held replies show the
 * state it wants. Replies held back on the server keep transfers under way for as long as a test
 * needs, so nothing depends on timing. A failure or a cancel is then followed by releasing the
 * replies, to see that late data is neither reported nor written.
 */
#include "platform/net/DownloadQueue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HeldReplies.h"
#include "HttpTestFixture.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"

namespace download_queue_test {

using velmora::test::HeldReplies;
using velmora::test::replyWith;

// Every callback a batch made, in order.
struct BatchRecord {
    std::vector<std::string> finished;
    std::vector<std::string> failed;
    int ended = 0;
    // Starts true and is combined with &=, so one callback on another thread leaves it false for
    // good.
    bool onMainThread = true;
};

class DownloadQueueTest : public velmora::test::HttpTestFixture {
protected:
    void TearDown() override {
        // Held workers first, or the server's stop waits for them.
        for (auto& held : held_) {
            held->release();
        }
        // Every batch is cancelled before the first wait, so that none starts new transfers
        // meanwhile. The batches are let go once their transfers have ended, and the base class
        // winds up last, when no transfer needs its server.
        for (auto& batch : batches_) {
            batch->cancelAllOperations();
        }
        for (auto& batch : batches_) {
            fnd::MainLoop::main().pumpUntil([&] { return batch->transfersInProgress() == 0; });
        }
        batches_.clear();
        fnd::MainLoop::main().reset();
        HttpTestFixture::TearDown();
    }

    // The vector holds shared pointers, so the returned reference stays valid when a later call
    // makes the vector grow. The fixture keeps the object so that TearDown can release it even if
    // the test stopped early.
    HeldReplies& heldReplies() { return *held_.emplace_back(std::make_shared<HeldReplies>()); }

    // A batch whose callbacks land in `record`.
    std::shared_ptr<net::DownloadQueue> batch(const std::shared_ptr<BatchRecord>& record) {
        auto queue = net::DownloadQueue::make();
        // The callbacks hold the record by shared pointer, so it outlives the test body: TearDown
        // still pumps the loop after the test's own variables are gone.
        queue->setRequestDidFinish([record](net::HttpRequest& request) {
            record->finished.push_back(request.originalUrl());
            record->onMainThread &= fnd::MainLoop::main().isMainThread();
        });
        queue->setRequestDidFail([record](net::HttpRequest& request) {
            record->failed.push_back(request.originalUrl());
            record->onMainThread &= fnd::MainLoop::main().isMainThread();
        });
        queue->setQueueDidFinish([record](net::DownloadQueue&) { ++record->ended; });
        // Kept so that TearDown can cancel and wait for a batch that a failed ASSERT left running.
        batches_.push_back(queue);
        return queue;
    }

    std::filesystem::path file(const std::string& name) const {
        return fnd::AppDirectories::caches() / "downloads" / name;
    }

    // Until every transfer, cancelled ones included, has wound up and what
    // it posted has run.
    bool transfersEnded(net::DownloadQueue& queue) {
        auto& loop = fnd::MainLoop::main();
        const bool ended = loop.pumpUntil([&] { return queue.transfersInProgress() == 0; });
        // Two turns, so that work which the first turn posts is run as well before the caller
        // checks its record.
        loop.runPending();
        loop.runPending();
        return ended;
    }

private:
    std::vector<std::shared_ptr<HeldReplies>> held_;
    std::vector<std::shared_ptr<net::DownloadQueue>> batches_;
};

TEST_F(DownloadQueueTest, NothingStartsBeforeGoThenAtMostFourRunAndEachFileHoldsItsReply) {
    // Seven files against a limit of four: four fill the slots and three have to wait.
    constexpr int kFiles = 7;
    auto& held = heldReplies();
    auto record = std::make_shared<BatchRecord>();
    auto queue = batch(record);
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = "/files/" + std::to_string(i);
        server().setRoute(path, held.handler(replyWith("FILE " + std::to_string(i))));
        queue->addRequest(requestFor(path), file(std::to_string(i)));
    }
    // Gives a request that started too early the chance to show itself before the test looks.
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(queue->transfersInProgress(), 0u);
    EXPECT_TRUE(server().recordedRequests().empty());

    queue->go();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return held.held() == 4; }));
    // Another turn with all four replies still held. A fifth transfer would have its opening here,
    // so the count is read once more.
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(held.held(), 4u);
    // The count covers running and waiting requests alike, so it is still seven with four under
    // way. It reaches zero only at the end of the batch.
    EXPECT_EQ(queue->requestsCount(), static_cast<std::size_t>(kFiles));
    held.release();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return record->ended > 0; }));
    // The limit is checked from both ends: the most replies the server held at once and the
    // queue's own peak.
    EXPECT_EQ(held.peak(), 4u);
    EXPECT_LE(queue->peakConcurrentDownloads(), 4u);
    EXPECT_EQ(record->finished.size(), static_cast<std::size_t>(kFiles));
    EXPECT_TRUE(record->failed.empty());
    EXPECT_TRUE(record->onMainThread);
    EXPECT_EQ(queue->requestsCount(), 0u);
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_EQ(fnd::AtomicFile::read(file(std::to_string(i))), "FILE " + std::to_string(i));
    }
    ASSERT_TRUE(transfersEnded(*queue));
    EXPECT_EQ(record->ended, 1) << "the end is reported once";

    // An empty batch ends too, on a later turn.
    auto emptyRecord = std::make_shared<BatchRecord>();
    auto empty = batch(emptyRecord);
    empty->go();
    // The end must not be reported from inside go(), so the count is still zero right after the
    // call.
    EXPECT_EQ(emptyRecord->ended, 0);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return emptyRecord->ended == 1; }));
}

TEST_F(DownloadQueueTest, TheFirstFailureCancelsTheRestAndNothingMoreIsWritten) {
    standin::Fault dropped;
    dropped.dropConnection = true;
    struct Case {
        const char* name;
        standin::Reply reply;
        bool drop;
    };
    // The 500 and 404 bodies begin with FILE on purpose: they would pass the body check, so only
    // the status can fail them. The 200 is the reverse, with a good status and a body that fails
    // the check.
    const Case cases[] = {
        {"a 500", replyWith("FILE error page", 500), false},
        {"a 404", replyWith("FILE not here", 404), false},
        {"a 200 that fails the check", replyWith("<html>sign in</html>"), false},
        {"a dropped connection", replyWith("FILE never sent"), true},
    };
    // The bad file is added first and takes one of four slots, with held0 to held2 in the others.
    // Even if held3 gets the slot that the failure frees, held4 has none while the replies are
    // held, so the test can demand that it never reaches the server.
    constexpr int kHeldFiles = 5;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps its request counts and files apart from those of the cases
        // before.
        const std::string folder = "case" + std::to_string(index++);
        auto& held = heldReplies();
        auto record = std::make_shared<BatchRecord>();
        auto queue = batch(record);
        queue->setBodyCheck([](std::string_view body) { return body.starts_with("FILE"); });
        const std::string bad = "/" + folder + "/bad";
        server().setReply(bad, c.reply);
        if (c.drop) {
            server().injectFault(bad, dropped);
        }
        // A file of an earlier batch: a failed download leaves it alone.
        ASSERT_TRUE(fnd::AtomicFile::write(file(folder + "/bad"), "earlier"));
        queue->addRequest(requestFor(bad), file(folder + "/bad"));
        for (int i = 0; i < kHeldFiles; ++i) {
            const std::string path = "/" + folder + "/held" + std::to_string(i);
            server().setRoute(path, held.handler(replyWith("FILE " + std::to_string(i))));
            queue->addRequest(requestFor(path), file(folder + "/held" + std::to_string(i)));
        }
        queue->go();
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !record->failed.empty(); }));
        EXPECT_EQ(record->failed, std::vector<std::string>{url(bad)});
        EXPECT_EQ(queue->requestsCount(), 0u) << "the rest were cancelled";
        EXPECT_EQ(record->ended, 1);

        // The held transfers now receive good replies after their cancellation. This is the moment
        // when a late file or callback would appear, and the checks below expect none.
        held.release();
        ASSERT_TRUE(transfersEnded(*queue));
        EXPECT_TRUE(record->finished.empty());
        EXPECT_EQ(record->failed.size(), 1u);
        EXPECT_EQ(record->ended, 1);
        EXPECT_EQ(server().requestCount("/" + folder + "/held" + std::to_string(kHeldFiles - 1)), 0u)
            << "a cancelled download that had not started never asks";
        EXPECT_EQ(fnd::AtomicFile::read(file(folder + "/bad")), "earlier");
        for (int i = 0; i < kHeldFiles; ++i) {
            EXPECT_FALSE(std::filesystem::exists(file(folder + "/held" + std::to_string(i)))) << i;
        }
        server().clearFaults();
    }
}

TEST_F(DownloadQueueTest, WithoutCancelOnFailureTheOthersStillFinish) {
    auto record = std::make_shared<BatchRecord>();
    auto queue = batch(record);
    // Cancelling on failure is the default, which the test above relies on without setting it.
    // Here the 410 fails alone, and the end comes only after the three good files.
    queue->setShouldCancelAllRequestsOnFailure(false);
    server().setReply("/files/bad", replyWith("gone", 410));
    queue->addRequest(requestFor("/files/bad"), file("bad"));
    for (int i = 0; i < 3; ++i) {
        const std::string path = "/files/good" + std::to_string(i);
        server().setReply(path, replyWith("FILE " + std::to_string(i)));
        queue->addRequest(requestFor(path), file("good" + std::to_string(i)));
    }
    queue->go();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return record->ended > 0; }));
    EXPECT_EQ(record->failed, std::vector<std::string>{url("/files/bad")});
    EXPECT_EQ(record->finished.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(file("bad")));
    EXPECT_EQ(fnd::AtomicFile::read(file("good2")), "FILE 2");
}

TEST_F(DownloadQueueTest, CancellingStopsEveryCallbackAndEveryWrite) {
    // Six files leave four held on the server and two not yet started when the cancel comes, so
    // both kinds are covered.
    constexpr int kFiles = 6;
    auto& held = heldReplies();
    auto record = std::make_shared<BatchRecord>();
    auto queue = batch(record);
    // File 0 is among the transfers under way, so its old content shows whether a late reply
    // overwrites it.
    ASSERT_TRUE(fnd::AtomicFile::write(file("0"), "earlier"));
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = "/files/" + std::to_string(i);
        server().setRoute(path, held.handler(replyWith("FILE " + std::to_string(i))));
        queue->addRequest(requestFor(path), file(std::to_string(i)));
    }
    queue->go();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return held.held() == 4; }));

    queue->cancelAllOperations();
    EXPECT_TRUE(queue->isCancelled());
    // The count drops at once, although the cancelled transfers are still winding up. That is why
    // transfersEnded() watches transfersInProgress() instead.
    EXPECT_EQ(queue->requestsCount(), 0u);
    queue->addRequest(requestFor("/files/late"), file("late"));
    EXPECT_EQ(queue->requestsCount(), 0u) << "a cancelled batch takes nothing new";

    held.release();
    ASSERT_TRUE(transfersEnded(*queue));
    EXPECT_TRUE(record->finished.empty());
    EXPECT_TRUE(record->failed.empty());
    // A cancel by the caller is silent, end included, unlike a failure, after which the end is
    // reported once.
    EXPECT_EQ(record->ended, 0);
    EXPECT_EQ(fnd::AtomicFile::read(file("0")), "earlier") << "a new batch may own the files now";
    for (int i = 1; i < kFiles; ++i) {
        EXPECT_FALSE(std::filesystem::exists(file(std::to_string(i)))) << i;
    }
    EXPECT_EQ(server().requestCount("/files/late"), 0u);
}

} // namespace download_queue_test
