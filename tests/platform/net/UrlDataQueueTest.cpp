/*
 * Checks net::UrlDataQueue, which downloads addresses for delegates, keeps the good bodies in a
 * DownloadCache and tells the askers on the main thread. Tests ask through the fixture's ask(),
 * pump the main loop, and compare what the listeners heard with the server's request counts.
 * HeldReplies stops chosen replies at the server, so a test can look at the queue, or cancel,
 * while transfers are surely under way. Such replies have to be released before the queue and the
 * server are torn down.
 */
#include "platform/net/UrlDataQueue.h"

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HeldReplies.h"
#include "HttpTestFixture.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/DownloadCache.h"

namespace url_data_queue_test {

using velmora::test::HeldReplies;
using velmora::test::replyWith;

// What a delegate heard, and whether it heard it on the main thread.
class TileListener : public net::UrlDataQueueDelegate {
public:
    // Copies the address and the info out of the request, so the test can read them after the
    // callback has returned.
    void requestDidFinishLoad(const net::UrlDataRequest& request) override {
        urls.push_back(request.url);
        infos.push_back(*request.userInfo);
        // Combining with &= keeps the flag false after a single delivery off the main thread,
        // whatever follows.
        onMainThread &= fnd::MainLoop::main().isMainThread();
    }
    std::vector<std::string> urls;
    std::vector<fnd::Value> infos;
    bool onMainThread = true;
};

class UrlDataQueueTest : public velmora::test::HttpTestFixture {
protected:
    void TearDown() override {
        // Held workers first, or the server's stop waits for them; then the
        // queue, whose end waits for its transfers.
        held_.release();
        queue_.reset();
        fnd::MainLoop::main().reset();
        HttpTestFixture::TearDown();
    }

    // The listener is passed twice, as a shared pointer and as the raw delegate pointer; the raw
    // one is what a test later hands to cancelRequestsForDelegate().
    void ask(const std::string& path, const std::shared_ptr<TileListener>& listener, fnd::Value info = {},
             net::UrlDataQueue::BodyCheck check = {}) {
        queue_->startRequest(url(path), listener, listener.get(), std::move(info), std::move(check));
    }

    // Pumps until the queue has nothing under way and the arrivals it
    // posted have run.
    bool downloadsEnded() {
        auto& loop = fnd::MainLoop::main();
        const bool ended = loop.pumpUntil([&] { return queue_->downloadsInFlight() == 0; });
        // The count can reach zero while the deliveries are still waiting on the loop. Without
        // this step, an empty listener would not prove that nobody was told.
        loop.runPending();
        return ended;
    }

    static std::shared_ptr<TileListener> listener() { return std::make_shared<TileListener>(); }

    HeldReplies held_;
    // Built together with the fixture object, after its base class but before SetUp() runs.
    std::shared_ptr<net::UrlDataQueue> queue_ =
        std::make_shared<net::UrlDataQueue>(net::DownloadCache::inCachesFolder("UrlDataQueueTest"));
};

TEST_F(UrlDataQueueTest, OneDownloadServesEveryAskerAndLaterAsksComeFromTheKeptBytes) {
    server().setReply("/tiles/a.png", replyWith("TILE a"));
    auto first = listener();
    auto second = listener();
    // The first listener asks twice and the second once, all before the loop is pumped, so the
    // three asks meet one unfinished download.
    ask("/tiles/a.png", first, {{"n", 1}});
    ask("/tiles/a.png", second, {{"n", 2}});
    ask("/tiles/a.png", first, {{"n", 3}});
    EXPECT_EQ(queue_->downloadsInFlight(), 1u);
    ASSERT_TRUE(
        fnd::MainLoop::main().pumpUntil([&] { return first->urls.size() == 2 && !second->urls.empty(); }));
    EXPECT_EQ(server().requestCount("/tiles/a.png"), 1u);
    EXPECT_EQ(queue_->downloadsStarted(), 1u);
    // One delivery per ask, not per listener: the first listener hears the same address twice,
    // with infos 1 and 3 in the order it asked.
    EXPECT_EQ(first->urls, (std::vector<std::string>{url("/tiles/a.png"), url("/tiles/a.png")}));
    EXPECT_EQ(first->infos, (std::vector<fnd::Value>{{{"n", 1}}, {{"n", 3}}}))
        << "each ask keeps its own info";
    EXPECT_EQ(second->infos, (std::vector<fnd::Value>{{{"n", 2}}}));
    EXPECT_TRUE(first->onMainThread && second->onMainThread);
    EXPECT_EQ(queue_->dataForUrl(url("/tiles/a.png")), "TILE a");

    auto later = listener();
    ask("/tiles/a.png", later, {{"n", 4}});
    EXPECT_TRUE(later->urls.empty()) << "a kept answer comes on a later turn of the main loop";
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !later->urls.empty(); }));
    EXPECT_EQ(later->infos.front(), (fnd::Value{{"n", 4}}));
    EXPECT_EQ(server().requestCount("/tiles/a.png"), 1u) << "no second request for kept bytes";
    EXPECT_EQ(queue_->downloadsStarted(), 1u);

    // The bytes outlive the queue: a new one over the same folder has them.
    const net::UrlDataQueue again(net::DownloadCache::make(queue_->cache()->storagePath()));
    EXPECT_EQ(again.dataForUrl(url("/tiles/a.png")), "TILE a");
}

TEST_F(UrlDataQueueTest, OnlyTwoHundredRepliesThatPassTheCheckAreKeptAndAFailedLoadIsTriedAgain) {
    const auto isTile = [](std::string_view body) { return body.starts_with("TILE"); };
    standin::Fault dropped;
    dropped.dropConnection = true;
    struct Case {
        const char* name;
        standin::Reply reply;
        bool drop;
    };
    // The rows part the two conditions. The body of the 500 passes the check, so its status alone
    // rules it out; the login page has a good status, so the check alone does. The 404 page fails
    // on both counts, since TILE is in its body but not at the start.
    const Case cases[] = {
        {"a 404 page", replyWith("<html>TILE not here</html>", 404), false},
        {"a 500", replyWith("TILE error", 500), false},
        {"a 200 that fails the check", replyWith("<html>login</html>"), false},
        {"a dropped connection", replyWith("TILE never sent"), true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path of its own for each case, so the request counts start at zero and nothing from an
        // earlier row can answer.
        const std::string path = "/tiles/fault" + std::to_string(index++) + ".png";
        server().setReply(path, c.reply);
        if (c.drop) {
            server().injectFault(path, dropped);
        }
        auto asker = listener();
        ask(path, asker, {{"n", 1}}, isTile);
        ASSERT_TRUE(downloadsEnded());
        // Exactly one request, also for the dropped connection: the queue does not retry by
        // itself, and it takes a new ask to load again.
        EXPECT_EQ(server().requestCount(path), 1u);
        EXPECT_TRUE(asker->urls.empty()) << "a failed load tells nobody";
        EXPECT_FALSE(queue_->hasDataForUrl(url(path)));

        server().clearFaults();
        server().setReply(path, replyWith("TILE good"));
        ask(path, asker, {{"n", 2}}, isTile);
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !asker->urls.empty(); }));
        EXPECT_EQ(server().requestCount(path), 2u) << "the next ask loads again";
        EXPECT_EQ(queue_->dataForUrl(url(path)), "TILE good");
    }
}

TEST_F(UrlDataQueueTest, AtMostFourDownloadsRunAtOnce) {
    constexpr int kTiles = 10;
    auto asker = listener();
    for (int i = 0; i < kTiles; ++i) {
        const std::string path = "/tiles/held" + std::to_string(i) + ".png";
        // The route's handler keeps its reply until held_ is released, so the transfers pile up
        // where they can be counted.
        server().setRoute(path, held_.handler(replyWith("TILE " + std::to_string(i))));
        ask(path, asker, {{"n", i}});
    }
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return held_.held() == 4; }));
    // Gives the queue a further chance to start a fifth transfer before the number is read again.
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(held_.held(), 4u);
    // The count takes in the downloads that wait for a slot: 10 in flight, of which 4 have reached
    // the server.
    EXPECT_EQ(queue_->downloadsInFlight(), static_cast<std::size_t>(kTiles)) << "the rest wait their turn";

    held_.release();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return asker->urls.size() == kTiles; }));
    // The peak covers the whole run, so the six tiles that started after the release kept to the
    // limit as well.
    EXPECT_EQ(held_.peak(), 4u);
    EXPECT_EQ(held_.answered(), static_cast<std::size_t>(kTiles));
    for (int i = 0; i < kTiles; ++i) {
        EXPECT_EQ(queue_->dataForUrl(url("/tiles/held" + std::to_string(i) + ".png")),
                  "TILE " + std::to_string(i));
    }
}

TEST_F(UrlDataQueueTest, CancelledAskersHearNothingAndADownloadNobodyWaitsForKeepsNothing) {
    server().setReply("/tiles/kept.png", replyWith("TILE kept"));
    auto keeper = listener();
    ask("/tiles/kept.png", keeper);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !keeper->urls.empty(); }));

    server().setRoute("/tiles/shared.png", held_.handler(replyWith("TILE shared")));
    server().setRoute("/tiles/alone.png", held_.handler(replyWith("TILE alone")));
    auto cancelled = listener();
    auto staying = listener();
    auto gone = listener();
    ask("/tiles/shared.png", cancelled);
    ask("/tiles/shared.png", staying);
    ask("/tiles/shared.png", gone);
    ask("/tiles/alone.png", cancelled);
    // Four asks for two addresses make two transfers, and both have to be at the server before the
    // cancel, so that it meets running downloads.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return held_.held() == 2; }));
    // A kept answer waits for its turn of the main loop; cancelling drops it.
    ask("/tiles/kept.png", cancelled);

    // No pumping may come between the last ask and this call, or the kept answer would already
    // have been delivered. The one call has to drop three asks: the shared tile, the lone tile and
    // the kept one.
    queue_->cancelRequestsForDelegate(cancelled.get());
    // This listener goes away without cancelling, so the queue must cope with an asker that no
    // longer exists when the shared tile arrives.
    gone.reset();
    EXPECT_EQ(queue_->downloadsInFlight(), 1u) << "the shared download goes on, the lone one stops";
    held_.release();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !staying->urls.empty(); }));
    EXPECT_EQ(queue_->dataForUrl(url("/tiles/shared.png")), "TILE shared");

    // Once the queue has wound up its transfers nothing more can arrive.
    const auto storage = queue_->cache()->storagePath();
    queue_.reset();
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(cancelled->urls.empty()) << testing::PrintToString(cancelled->urls);
    EXPECT_EQ(staying->urls.size(), 1u);
    // A new cache over the same folder reads what was really stored, so this shows that the
    // cancelled tile never reached the disk.
    EXPECT_FALSE(net::DownloadCache::make(storage)->cachedResponseData(url("/tiles/alone.png")).has_value());
}

} // namespace url_data_queue_test
