/*
 * Runs one PositionFinder through three finds: one answered by a position already known, one by a
 * failure, and one whose owner is destroyed first. The test feeds the shared LocationProvider,
 * runs the main loop to carry the outcome through, and reads the owner's event log to see which
 * callback was reached.
 */
#include <gtest/gtest.h>

#include "platform/foundation/MainLoop.h"
#include "platform/maps/LocationError.h"
#include "platform/maps/LocationManager.h"
#include "platform/maps/LocationProvider.h"
#include "platform/maps/PositionFinder.h"
#include "support/ui/UiTestSupport.h"

namespace position_finder_test {

using velmora::test::EventLog;

struct Searcher {
    EventLog events;
    void found(const maps::Location& fix) {
        events.push_back("fix " + std::to_string(fix.coordinate.latitude));
    }
    void notFound(const maps::LocationError& error) {
        events.push_back("failure " + std::to_string(error.code));
    }
};

class PositionFinderTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The provider is shared by the whole process, so a position left by another test could
        // otherwise answer the first find.
        provider.reset();
    }
    void TearDown() override {
        provider.reset();
        UiTest::TearDown();
    }
    static void settle() {
        fnd::MainLoop::main().runPending();
        // A second pass, for work that the first one may post while it runs.
        fnd::MainLoop::main().runPending();
    }
    maps::LocationProvider& provider = maps::LocationProvider::shared();
};

TEST_F(PositionFinderTest, EachFindHandsOnOneOutcomeWhileItsOwnerLives) {
    maps::PositionFinder finder;
    EXPECT_FALSE(finder.manager());
    auto searcher = std::make_shared<Searcher>();
    provider.deliverLocation({{54.5, 8.0}, 0, 10});
    settle();

    finder.find(std::weak_ptr<Searcher>(searcher), &Searcher::found, &Searcher::notFound);
    const auto manager = finder.manager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->desiredAccuracy(), maps::LocationManager::kAccuracyBest);
    EXPECT_EQ(manager->distanceFilter(), maps::LocationManager::kDistanceFilterNone);
    settle();
    EXPECT_EQ(maps::LocationManager::authorizationStatus(), maps::AuthorizationStatus::AuthorizedAlways);
    // The known position comes at once; the updates stop there.
    provider.deliverLocation({{55.5, 8.0}, 0, 10});
    settle();
    // Only 54.5, delivered before the find, is logged, not the later 55.5; std::to_string writes
    // six decimals.
    EXPECT_EQ(searcher->events, EventLog({"fix 54.500000"}));
    EXPECT_FALSE(manager->isUpdatingLocation());

    // The next find runs the same manager, up to its failure.
    provider.reset();
    finder.find(std::weak_ptr<Searcher>(searcher), &Searcher::found, &Searcher::notFound);
    EXPECT_EQ(finder.manager(), manager);
    provider.deliverFailure({maps::LocationError::kDomain, maps::LocationError::Network, "no network"});
    settle();
    EXPECT_EQ(searcher->events, EventLog({"fix 54.500000", "failure 2"}));
    EXPECT_FALSE(manager->isUpdatingLocation());

    // An owner gone hears nothing.
    finder.find(std::weak_ptr<Searcher>(searcher), &Searcher::found, &Searcher::notFound);
    // The finder was given a weak_ptr, so this drops the last reference and destroys the Searcher
    // before the failure arrives; the updates must stop all the same.
    searcher.reset();
    provider.deliverFailure({});
    settle();
    EXPECT_FALSE(manager->isUpdatingLocation());
}

} // namespace position_finder_test
