#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsHitStore.h"
#include "platform/kit/AnalyticsTracker.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "tools/standin-server/AnalyticsService.h"

using kit::Analytics;
using kit::AnalyticsHit;
using kit::AnalyticsHitStore;
using kit::AnalyticsHitType;

namespace analytics_test {

constexpr const char* kProperty = "VM-000000-1";

Analytics& analytics() {
    return Analytics::shared();
}

// What the hit file holds, read from the disk.
std::vector<AnalyticsHit> storedHits() {
    // Uses a store of its own, so the answer does not depend on what the shared object holds in
    // memory.
    return AnalyticsHitStore(AnalyticsHitStore::defaultPath()).load().hits;
}

// Runs each test with a fresh main loop, analytics object, home directory and server.
class AnalyticsTest : public velmora::test::StandinServerTest {
protected:
    void SetUp() override {
        StandinServerTest::SetUp();
        fnd::MainLoop::main().reset();
        analytics().resetForTests();
        home = std::make_unique<velmora::test::TempHome>();
        // Made after the temporary home, so that its hits are stored there.
        tracker = analytics().trackerWithTrackingId(kProperty);
        service = server().service<standin::AnalyticsService>();
        ASSERT_TRUE(service);
    }
    void TearDown() override {
        // A dispatch still under way is finished first, while the loop, the home and the server it
        // uses still exist.
        waitForDispatch();
        analytics().resetForTests();
        fnd::MainLoop::main().reset();
        home.reset();
        StandinServerTest::TearDown();
    }

    // Runs the main loop until no dispatch is under way and tells whether that was reached. With
    // nothing to wait for, the condition holds at once.
    static bool waitForDispatch() {
        return fnd::MainLoop::main().pumpUntil([] { return !analytics().isDispatching(); });
    }

    std::unique_ptr<velmora::test::TempHome> home;
    std::shared_ptr<kit::AnalyticsTracker> tracker;
    std::shared_ptr<standin::AnalyticsService> service;
};

TEST_F(AnalyticsTest, HitsAreKeptInTheLibraryFileAndOutliveARestart) {
    tracker->sendView("/velmora/search_map");
    tracker->sendEvent("Regional Products", "Selected", "wind-observations", -1);
    tracker->sendException("bad reply for tl_token=0123456789abcdef", false);
    EXPECT_FALSE(std::filesystem::exists(AnalyticsHitStore::defaultPath()))
        << "one write for the burst, next turn";
    // Runs the write that the three hits above have queued.
    fnd::MainLoop::main().runPending();

    const auto file = home->path() / "Library" / "Analytics" / "hits.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto raw = fnd::parseJson(*fnd::AtomicFile::read(file));
    ASSERT_TRUE(raw);
    EXPECT_EQ(fnd::textForKey(*raw, "client_id").size(), 36u);

    // Drops what is in memory but leaves the file, so the three hits below must come from the
    // disk.
    analytics().resetForTests();
    const auto hits = analytics().pendingHits();
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].type, AnalyticsHitType::ScreenView);
    EXPECT_EQ(hits[0].screenName, "/velmora/search_map");
    EXPECT_EQ(hits[0].trackingId, kProperty);
    EXPECT_EQ(hits[1].type, AnalyticsHitType::Event);
    EXPECT_EQ(hits[1].category, "Regional Products");
    EXPECT_EQ(hits[1].action, "Selected");
    EXPECT_EQ(hits[1].label, "wind-observations");
    EXPECT_EQ(hits[1].value, -1);
    EXPECT_EQ(hits[2].type, AnalyticsHitType::Exception);
    EXPECT_EQ(hits[2].description.find("0123456789abcdef"), std::string::npos) << "the token is redacted";
    EXPECT_LT(hits[0].sequence, hits[1].sequence);
    EXPECT_LT(hits[1].sequence, hits[2].sequence);

    // The same id gives the same tracker; the first one made is the default.
    EXPECT_EQ(analytics().defaultTracker(), nullptr);
    // No tracker has been made since the reset, so this one becomes the default, and asking for
    // `kProperty` later does not replace it.
    auto other = analytics().trackerWithTrackingId("other");
    EXPECT_EQ(analytics().trackerWithTrackingId("other"), other);
    analytics().trackerWithTrackingId(kProperty);
    EXPECT_EQ(analytics().defaultTracker(), other);
}

TEST_F(AnalyticsTest, WaitingHitsGoToTheEndpointOnTheDispatchIntervalAndLeaveTheFile) {
    analytics().setDispatchInterval(120);
    tracker->sendView("/velmora/favorities_list");
    tracker->sendEvent("onsite_report", "map_button_tapped", "", -1);

    // One second short of the interval: nothing may have been sent yet. The next single second
    // completes the 120.
    fnd::MainLoop::main().advance(119);
    waitForDispatch();
    EXPECT_EQ(server().requestCount(standin::AnalyticsService::kPath), 0u);

    fnd::MainLoop::main().advance(1);
    // Two waits are needed: the batch reaches the server before its reply is handled, and the hits
    // leave the list and the file only after that.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([this] { return !service->batches().empty(); }));
    ASSERT_TRUE(waitForDispatch());
    const auto batches = service->batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].clientId.size(), 36u);
    ASSERT_EQ(batches[0].hits.size(), 2u);
    EXPECT_EQ(fnd::textForKey(batches[0].hits[0], "type"), "screenview");
    EXPECT_EQ(fnd::textForKey(batches[0].hits[0], "screen"), "/velmora/favorities_list");
    EXPECT_EQ(fnd::textForKey(batches[0].hits[1], "category"), "onsite_report");
    EXPECT_EQ(fnd::integerForKey(batches[0].hits[1], "value"), -1);
    EXPECT_TRUE(analytics().pendingHits().empty());
    EXPECT_TRUE(storedHits().empty());

    // Nothing waits: the next interval sends nothing.
    fnd::MainLoop::main().advance(120);
    // The count stays at 1, the request of the first interval.
    waitForDispatch();
    EXPECT_EQ(server().requestCount(standin::AnalyticsService::kPath), 1u);

    // A dispatch interval of 0 leaves it to dispatch().
    analytics().setDispatchInterval(0);
    tracker->sendView("/velmora/search_map");
    fnd::MainLoop::main().advance(1000);
    waitForDispatch();
    EXPECT_EQ(server().requestCount(standin::AnalyticsService::kPath), 1u);
    analytics().dispatch();
    ASSERT_TRUE(waitForDispatch());
    // The service still holds the two hits of the first batch; this one makes three.
    EXPECT_EQ(service->hits().size(), 3u);
}

TEST_F(AnalyticsTest, HitsTheEndpointDidNotTakeWaitForTheNextDispatch) {
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    const Case cases[] = {
        {"server error", standin::Fault{.httpStatus = 500}},
        {"dropped connection", standin::Fault{.dropConnection = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service remembers hits across cases, so it is emptied to let the final count of 1
        // speak for this case alone.
        service->clear();
        tracker->sendView(std::string("/velmora/") + c.name);
        // Writes the hit to the file before the failing dispatch, so that the check below shows
        // that it stays there.
        fnd::MainLoop::main().runPending();
        server().injectFault(standin::AnalyticsService::kPath, c.fault);
        analytics().dispatch();
        ASSERT_TRUE(waitForDispatch());
        // A failed dispatch has to end, yet leave the hit both in memory and on disk.
        EXPECT_EQ(analytics().pendingHits().size(), 1u);
        EXPECT_EQ(storedHits().size(), 1u);

        server().clearFaults();
        analytics().dispatch();
        ASSERT_TRUE(waitForDispatch());
        EXPECT_TRUE(analytics().pendingHits().empty());
        EXPECT_EQ(service->hits().size(), 1u);
    }
}

TEST_F(AnalyticsTest, NothingIsKeptOrSentWhileTheUserHasOptedOut) {
    tracker->sendView("/velmora/search_map");
    fnd::MainLoop::main().runPending();
    // Read from the file now, as opting out deletes it; the id is compared at the end.
    const std::string firstClient = AnalyticsHitStore(AnalyticsHitStore::defaultPath()).load().clientId;
    analytics().setDispatchInterval(120);

    analytics().setOptOut(true);
    EXPECT_FALSE(std::filesystem::exists(AnalyticsHitStore::defaultPath()))
        << "the file and its client id go";
    tracker->sendEvent("Regional Products", "Selected", "radar", -1);
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(analytics().pendingHits().empty());
    EXPECT_FALSE(std::filesystem::exists(AnalyticsHitStore::defaultPath()));
    // Neither a direct call nor two full intervals (240 = 2 x 120) may send anything, not even the
    // hit recorded before opting out.
    analytics().dispatch();
    fnd::MainLoop::main().advance(240);
    waitForDispatch();
    EXPECT_EQ(server().requestCount(standin::AnalyticsService::kPath), 0u);

    // The same tracker works again. One pending hit means that those from before and during the
    // opt-out have not come back.
    analytics().setOptOut(false);
    tracker->sendEvent("Regional Products", "Selected", "satellite", -1);
    fnd::MainLoop::main().runPending();
    ASSERT_EQ(analytics().pendingHits().size(), 1u);
    const std::string secondClient = AnalyticsHitStore(AnalyticsHitStore::defaultPath()).load().clientId;
    EXPECT_EQ(secondClient.size(), 36u);
    EXPECT_NE(secondClient, firstClient) << "a new id after opting in again";
}

TEST_F(AnalyticsTest, TheFileKeepsTheNewestHitsAndABacklogIsSentInBatches) {
    // Five more than fit: the oldest, labelled 0 to 4, are dropped, and 5 becomes the first.
    const std::size_t sent = Analytics::kMaximumStoredHits + 5;
    for (std::size_t i = 0; i < sent; ++i) {
        tracker->sendEvent("load", "step", std::to_string(i), static_cast<std::int64_t>(i));
    }
    auto hits = analytics().pendingHits();
    ASSERT_EQ(hits.size(), Analytics::kMaximumStoredHits);
    EXPECT_EQ(hits.front().label, "5");
    EXPECT_EQ(hits.back().label, std::to_string(sent - 1));

    analytics().dispatch();
    // A single dispatch sends the whole backlog batch by batch, so the test waits for an empty
    // list and not for the first reply.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([] { return analytics().pendingHits().empty(); }));
    waitForDispatch();
    const auto batches = service->batches();
    // The expected count is exact as long as the maximum is a multiple of the batch size; a
    // remainder would need one batch more.
    EXPECT_EQ(batches.size(), Analytics::kMaximumStoredHits / Analytics::kMaximumHitsPerDispatch);
    for (const auto& batch : batches) {
        EXPECT_LE(batch.hits.size(), Analytics::kMaximumHitsPerDispatch);
    }
    // The oldest hit is sent first.
    EXPECT_EQ(fnd::textForKey(service->hits().front(), "label"), "5");
}

TEST_F(AnalyticsTest, ADamagedFileIsReportedAndStartedAfresh) {
    AnalyticsHit good;
    good.type = AnalyticsHitType::ScreenView;
    good.trackingId = kProperty;
    // Numbers start above zero so that the last check can tell whether new hits continue from a
    // stored one.
    good.sequence = 7;
    good.screenName = "/velmora/kept";
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t kept;
    };
    // The first file breaks off in the middle, and the second is valid JSON of the wrong shape;
    // neither yields a hit. The third has four entries, of which an unknown type, a bare number
    // and an event without its fields are skipped, so one remains.
    const Case cases[] = {
        {"not JSON", "{\"client_id\": \"abc\", \"hits\": [", 0},
        {"a list", "[1, 2, 3]", 0},
        {"one damaged hit among good ones",
         fnd::toJson({{"client_id", "abc"},
                      {"hits", {good.toValue(), {{"type", "bogus"}}, 42, {{"type", "event"}}}}}),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fnd::AtomicFile::write(AnalyticsHitStore::defaultPath(), c.bytes));
        // The file is replaced before the reset, so that the next load reads the new bytes. The
        // tracker is fetched again because the reset forgets the old one.
        analytics().resetForTests();
        tracker = analytics().trackerWithTrackingId(kProperty);
        EXPECT_EQ(analytics().pendingHits().size(), c.kept);
        tracker->sendView("/velmora/after");
        fnd::MainLoop::main().runPending();
        const auto hits = storedHits();
        // The new hit is added to those that were kept: one in all for the first two files, two
        // for the third.
        ASSERT_EQ(hits.size(), c.kept + 1);
        EXPECT_EQ(hits.back().screenName, "/velmora/after");
        if (c.kept > 0) {
            EXPECT_EQ(hits.front().screenName, "/velmora/kept");
            EXPECT_GT(hits.back().sequence, hits.front().sequence)
                << "numbering goes on after the stored hits";
        }
    }
}

// Needs no server, as these hits are only written and never sent. The home is a member, so it
// exists before `SetUp` runs and outlives `TearDown`.
class AnalyticsExceptionTest : public testing::Test {
protected:
    void SetUp() override { analytics().resetForTests(); }
    void TearDown() override { analytics().resetForTests(); }
    velmora::test::TempHome home;
};

TEST_F(AnalyticsExceptionTest, AnExceptionThatEndsTheProgramIsWrittenDownFirst) {
    analytics().trackerWithTrackingId(kProperty);
    // The block runs in a child process that dies; its memory is lost, and the file is the only
    // way its hit can reach this process.
    EXPECT_DEATH(
        {
            analytics().setTrackUncaughtExceptions(true);
            try {
                throw std::runtime_error("reply for tl_token=0123456789abcdef was cut short");
            } catch (...) {
                // Called inside the handler, where the exception is still the current one and the
                // terminate handler can read its message.
                std::terminate();
            }
        },
        "");
    // Makes this process forget its own state and read the file the child has left.
    analytics().resetForTests();
    const auto hits = analytics().pendingHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].type, AnalyticsHitType::Exception);
    EXPECT_TRUE(hits[0].fatal);
    EXPECT_EQ(hits[0].trackingId, kProperty);
    EXPECT_NE(hits[0].description.find("was cut short"), std::string::npos) << hits[0].description;
    EXPECT_EQ(hits[0].description.find("0123456789abcdef"), std::string::npos) << "redacted";

    // Not asked for: nothing is written.
    std::filesystem::remove(AnalyticsHitStore::defaultPath());
    // Without this reset the hit read above would still be in memory, although its file is gone.
    analytics().resetForTests();
    // Tracking was switched on in the first child only, so here it is still off, and the same kind
    // of ending leaves no hit.
    EXPECT_DEATH(
        {
            try {
                throw std::runtime_error("not tracked");
            } catch (...) {
                std::terminate();
            }
        },
        "");
    EXPECT_TRUE(analytics().pendingHits().empty());
}

} // namespace analytics_test
