/*
 * Checks zones looked up by name, zones built from a fixed offset, and the device zone that tests
 * can replace. Moments are passed as seconds since 1970, and offset, abbreviation and daylight
 * flag are asked for a moment because they change during the year.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/TimeZone.h"

namespace {

using fnd::TimeZone;

// Los Angeles changed its clocks on 9 March 2014, so 5 March still has standard time there.
constexpr double kWinter = 1394057220.0; // 2014-03-05
constexpr double kSummer = 1404594420.0; // 2014-07-05

TEST(TimeZoneTest, OffsetsAndAbbreviationsFollowDaylightSavingTime) {
    struct Case {
        const char* zone;
        double moment;
        int secondsFromGMT;
        const char* abbreviation;
        bool daylight;
    };
    const Case cases[] = {
        {"America/Los_Angeles", kWinter, -8 * 3600, "PST", false},
        {"America/Los_Angeles", kSummer, -7 * 3600, "PDT", true},
        {"Europe/Zurich", kWinter, 3600, "GMT+1", false},
        {"Europe/Zurich", kSummer, 7200, "GMT+2", true},
        {"Asia/Kolkata", kSummer, 19800, "GMT+5:30", false},
        {"UTC", kSummer, 0, "UTC", false},
    };
    for (const auto& c : cases) {
        const auto zone = TimeZone::named(c.zone);
        // The lookup result is optional and is dereferenced below, so an unknown name must end the
        // test here.
        ASSERT_TRUE(zone) << c.zone;
        EXPECT_EQ(zone->identifier(), c.zone);
        EXPECT_EQ(zone->secondsFromGMT(c.moment), c.secondsFromGMT) << c.zone;
        EXPECT_EQ(zone->abbreviation(c.moment), c.abbreviation) << c.zone;
        EXPECT_EQ(zone->isDaylightSavingTime(c.moment), c.daylight) << c.zone;
    }
}

TEST(TimeZoneTest, UnknownNamesGiveNothing) {
    for (const char* name : {"Nowhere/Land", "", "Etc/Unknown"}) {
        EXPECT_FALSE(TimeZone::named(name)) << name;
    }
}

TEST(TimeZoneTest, FixedOffsetsAreNamedAfterTheirOffset) {
    // The minus covers hours and minutes together: -19800 seconds reads as "GMT-05:30".
    const auto zone = TimeZone::forSecondsFromGMT(-(5 * 3600 + 1800));
    EXPECT_EQ(zone.identifier(), "GMT-05:30");
    EXPECT_EQ(zone.secondsFromGMT(kSummer), -(5 * 3600 + 1800));
}

TEST(TimeZoneTest, DeviceZoneCanBePinned) {
    const auto zurich = *TimeZone::named("Europe/Zurich");
    {
        TimeZone::setDeviceForTests(zurich);
        // The pinned zone outlives the call that sets it. The guard clears it at the end of the
        // scope, even on an early exit, so the last expectation and later tests see the real
        // device zone.
        fnd::ScopeGuard unpin([] { TimeZone::setDeviceForTests(std::nullopt); });
        EXPECT_EQ(TimeZone::device(), zurich);
    }
    EXPECT_FALSE(TimeZone::device().identifier().empty());
}

} // namespace
