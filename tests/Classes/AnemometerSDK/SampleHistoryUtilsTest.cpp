/*
 * Checks the sentence built for sharing an observation and the hint shown in an empty description.
 * The shared text depends on three settings (speed unit, degrees or compass letters, true or
 * magnetic north) and on whether the summary holds a report or just sample values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "Classes/AnemometerSDK/SampleHistoryUtils.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/TempHome.h"

namespace {

// Builds a summary holding both a report and sample values, with different numbers so that the
// text reveals its source. Passing -1, 0, -1 stands for no report: the sample's 3.0, 4.0 and its
// true or magnetic direction are used instead.
std::shared_ptr<SensorObservationSummary> storedReport(float average, float gust, float direction) {
    auto summary = SensorObservationSummary::init();
    summary->setReport_avg(average);
    summary->setReport_gust(gust);
    summary->setReport_direction(direction);
    summary->setObs_avg(3.0f);
    summary->setObs_gust(4.0f);
    summary->setObs_direction_true(200.0f);
    summary->setObs_direction_magnetic(190.0f);
    summary->setLatitude(47.123456f);
    summary->setLongitude(-8.5f);
    return summary;
}

TEST(SampleHistoryUtilsTest, ShareTextIsInTheWindMeterUnits) {
    velmora::test::TempHome home;
    struct Case {
        const char* name;
        int speed;
        int degrees;
        int trueNorth;
        std::shared_ptr<SensorObservationSummary> summary;
        const char* text;
    };
    // Speeds are stored in metres per second: 5 / 0.44704 = 11.2 mph and 5 * 3.6 = 18.0 km/h. On
    // the Beaufort scale 5 and 8 are forces 3 and 5.
    const Case cases[] = {
        {"mph, degrees", 0, 1, 1, storedReport(5, 8, 270), "11.2 - 17.9 mph 270° 47.123, -8.500"},
        {"knots, compass", 1, 0, 1, storedReport(5, 8, 270), "9.7 - 15.6 kts W 47.123, -8.500"},
        {"km/h", 2, 1, 0, storedReport(5, 8, 270), "18.0 - 28.8 kph 270° 47.123, -8.500"},
        {"m/s, sample wind and true direction", 3, 1, 1, storedReport(-1, 0, -1),
         "3.0 - 4.0 mps 200° 47.123, -8.500"},
        {"m/s, magnetic direction", 3, 0, 0, storedReport(-1, 0, -1), "3.0 - 4.0 mps S 47.123, -8.500"},
        {"Beaufort forces", 4, 1, 1, storedReport(5, 8, 270), "3-5 bft 270° 47.123, -8.500"},
        {"a setting past the units falls back to mph", 7, 1, 1, storedReport(5, 8, 270),
         "11.2 - 17.9 mph 270° 47.123, -8.500"},
        {"a negative setting too", -2, 1, 1, storedReport(5, 8, 270), "11.2 - 17.9 mph 270° 47.123, -8.500"},
        {"an empty report", 0, 0, 0, SensorObservationSummary::init(), "0.0 - 0.0 mph N 0.000, 0.000"},
    };
    const auto utils = SampleHistoryUtils::init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings change while the same utils object is kept, so they have to be read on
        // every call, not once at creation.
        KRAPI::userDefaults()->setObject(TLUtils::kSpeedSettingKey, c.speed);
        KRAPI::userDefaults()->setObject(TLUtils::kDirectionSettingKey, c.degrees);
        KRAPI::userDefaults()->setObject(TLUtils::kDeclinationSettingKey, c.trueNorth);
        EXPECT_EQ(utils->getStringToShare(*c.summary), c.text);
    }
}

TEST(SampleHistoryUtilsTest, PlaceholderIsTheSameForEveryActivity) {
    velmora::test::TempHome home;
    const auto utils = SampleHistoryUtils::init();
    for (const char* activity : {"Kite", "Fish", ""}) {
        KRAPI::userDefaults()->setObject("sensor_primary_activity_value_key", activity);
        EXPECT_EQ(utils->getPlaceholderStringByPrimaryActivity(),
                  "Add a description of current conditions for others");
    }
}

} // namespace
