/*
 * Checks what a LocationManager tells its delegate when the shared LocationProvider is given
 * permissions, locations and failures. The tests feed the provider, let the main loop run through
 * settle(), and compare the strings that the recording delegate has gathered. Since the provider
 * is shared by the whole process, it is reset around each test and again before each case of the
 * permission table. Events must be read after settle(), as deliveries may still be waiting in the
 * main loop before it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/LocationManager.h"
#include "platform/maps/LocationManagerDelegate.h"
#include "platform/maps/LocationProvider.h"
#include "support/ui/UiTestSupport.h"

namespace location_manager_test {

using maps::AuthorizationStatus;
using velmora::test::EventLog;

// Turns callbacks into short strings, so that one comparison covers both their kind and their
// order. A fix reads "fix after fix" when the manager passes a previous location, an error is its
// domain and code, and a status is its number. The locations themselves are kept apart in fixes.
class RecordingLocationDelegate : public maps::LocationManagerDelegate {
public:
    EventLog events;
    std::vector<maps::Location> fixes;
    void
    locationManagerDidUpdateToLocationFromLocation(maps::LocationManager&, const maps::Location& location,
                                                   const std::optional<maps::Location>& previous) override {
        fixes.push_back(location);
        events.push_back(std::string("fix") + (previous ? " after fix" : ""));
    }
    void locationManagerDidFailWithError(maps::LocationManager&, const maps::LocationError& error) override {
        events.push_back(error.domain + " " + std::to_string(error.code));
    }
    void locationManagerDidChangeAuthorizationStatus(maps::LocationManager&,
                                                     AuthorizationStatus status) override {
        events.push_back("status " + std::to_string(static_cast<int>(status)));
    }
};

class LocationManagerTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The provider is reset before the manager is made, so that the manager starts without
        // permissions or locations from an earlier test.
        maps::LocationProvider::shared().reset();
        manager = fnd::make<maps::LocationManager>();
        delegate = std::make_shared<RecordingLocationDelegate>();
        manager->setDelegate(delegate);
    }
    void TearDown() override {
        // Goes in the reverse order of SetUp: the fixture lets go of its manager before the
        // provider is reset.
        manager.reset();
        maps::LocationProvider::shared().reset();
        UiTest::TearDown();
    }
    // The second pass is there for work that the first one queued.
    static void settle() {
        fnd::MainLoop::main().runPending();
        fnd::MainLoop::main().runPending();
    }
    maps::LocationProvider& provider = maps::LocationProvider::shared();
    std::shared_ptr<maps::LocationManager> manager;
    std::shared_ptr<RecordingLocationDelegate> delegate;
};

TEST_F(LocationManagerTest, PermissionAndWhatStartingGives) {
    const auto always = std::to_string(static_cast<int>(AuthorizationStatus::AuthorizedAlways));
    const auto whenInUse = std::to_string(static_cast<int>(AuthorizationStatus::AuthorizedWhenInUse));
    const auto denied = std::to_string(static_cast<int>(AuthorizationStatus::Denied));
    struct Case {
        const char* name;
        // Without a value a request is granted as asked: Always for the first row, WhenInUse for
        // the second, where starting itself makes the request. With a value, that status is the
        // answer.
        std::optional<AuthorizationStatus> answer;
        bool askAlways;
        bool servicesOn;
        EventLog expected;
    };
    const Case cases[] = {
        {"granted when asked", std::nullopt, true, true, {"status " + always, "fix"}},
        {"asked by starting", std::nullopt, false, true, {"status " + whenInUse, "fix"}},
        {"denied", AuthorizationStatus::Denied, true, true, {"status " + denied, "LocationErrorDomain 1"}},
        {"services off", std::nullopt, true, false, {"status " + always, "LocationErrorDomain 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        provider.reset();
        // A new manager and delegate for each case, so that neither recorded events nor an earlier
        // request carries over.
        manager = fnd::make<maps::LocationManager>();
        delegate = std::make_shared<RecordingLocationDelegate>();
        manager->setDelegate(delegate);
        provider.setAnswerToRequests(c.answer);
        provider.setLocationServicesEnabled(c.servicesOn);
        // Delivered before updates start, yet the granted cases expect a fix, so starting has to
        // hand over a location the provider already has.
        provider.deliverLocation({{54.2, 8.0}, 0, 10});
        settle();
        if (c.askAlways) {
            manager->requestAlwaysAuthorization();
            // The user is asked once.
            manager->requestWhenInUseAuthorization();
        }
        manager->startUpdatingLocation();
        settle();
        EXPECT_EQ(delegate->events, c.expected);
    }
}

TEST_F(LocationManagerTest, FixesComeWithTimeStampsThroughTheDistanceFilter) {
    provider.setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    // In metres. A degree of latitude is about 111 km, so the step of 0.0005 degrees below is
    // about 56 m and falls short, while 0.0018 degrees is about 200 m and passes.
    manager->setDistanceFilter(100);
    manager->setDesiredAccuracy(maps::LocationManager::kAccuracyNearestTenMeters);
    manager->startUpdatingLocation();
    settle();
    // Drops what starting has reported, so that the list below begins with the first fix.
    delegate->events.clear();
    provider.deliverLocation({{54.2000, 8.0}, 0, 5});
    // 50 metres north: filtered out; 200 metres: delivered.
    provider.deliverLocation({{54.2005, 8.0}, 0, 5});
    provider.deliverLocation({{54.2018, 8.0}, 0, 5, -1, -1, -1, 1234.5});
    settle();
    EXPECT_EQ(delegate->events, EventLog({"fix", "fix after fix"}));
    ASSERT_EQ(delegate->fixes.size(), 2u);
    // The first location came without a time stamp and was given the clock's time. The comparison
    // relies on the clock standing still between the delivery and this line. The second location
    // keeps the time it brought.
    EXPECT_DOUBLE_EQ(delegate->fixes[0].timestamp, fnd::Clock::now());
    EXPECT_DOUBLE_EQ(delegate->fixes[1].timestamp, 1234.5);
    EXPECT_DOUBLE_EQ(manager->location()->coordinate.latitude, 54.2018);

    provider.deliverFailure({maps::LocationError::kDomain, maps::LocationError::LocationUnknown, "no fix"});
    settle();
    EXPECT_EQ(delegate->events.back(), "LocationErrorDomain 0");

    manager->stopUpdatingLocation();
    // Almost 90 km from the last fix, far beyond the distance filter, so it is the stop that must
    // hold it back.
    provider.deliverLocation({{55.0, 8.0}, 0, 5});
    provider.setAuthorizationStatus(AuthorizationStatus::Denied);
    settle();
    EXPECT_EQ(delegate->fixes.size(), 2u);
    // A change of the permission reaches a manager that is not updating too.
    EXPECT_EQ(delegate->events.back(),
              "status " + std::to_string(static_cast<int>(AuthorizationStatus::Denied)));
    EXPECT_EQ(maps::LocationManager::authorizationStatus(), AuthorizationStatus::Denied);
}

} // namespace location_manager_test
