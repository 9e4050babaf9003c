/*
 * Checks how wind speeds, directions, unit names and coordinates turn into display text under the
 * user's unit settings. Each settings-driven test writes integers through KRAPI's user defaults
 * and then asks one shared TLUtils object for texts, so a change must show on the next call
 * without rebuilding that object. The cases cover absent and out-of-range settings as well as the
 * listed ones, and readings that must show as "---" or zero. Expected texts are compared exactly,
 * so rounding and decimals are part of the contract.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Classes/AnemometerSDK/AnemometerObservation.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/TempHome.h"

namespace {

class TLUtilsTest : public testing::Test {
protected:
    // An empty value removes the key instead of storing a default, which lets a case tell a
    // setting that was never made from one stored as 0.
    void setSetting(const char* key, std::optional<int> value) {
        if (value) {
            KRAPI::userDefaults()->setObject(key, *value);
        } else {
            KRAPI::userDefaults()->removeObjectForKey(key);
        }
    }

    // Declared before utils_, so it is constructed before TLUtils::init() runs and destroyed after
    // utils_ is released. Keep this order.
    velmora::test::TempHome home_;
    const std::shared_ptr<TLUtils> utils_ = TLUtils::init();
};

TEST_F(TLUtilsTest, SpeedsAndUnitNamesFollowTheSpeedSetting) {
    struct Case {
        std::optional<int> setting;
        const char* tenMetresPerSecond;
        const char* label;
        const char* abbreviation;
    };
    // At 10 m/s, setting 0 gives 10 * 2.2369 = 22.369, shown as "22.4"; Beaufort shows a bare
    // force without decimals. An absent setting behaves like 0. An unknown one (5 or -1) gives no
    // speed, yet its unit names still fall back to miles per hour.
    const Case cases[] = {
        {std::nullopt, "22.4", "Miles per hour", "mph"},
        {0, "22.4", "Miles per hour", "mph"},
        {1, "19.4", "Knots", "kts"},
        {2, "36.0", "Kilometers per hour", "kph"},
        {3, "10.0", "Meters per second", "mps"},
        {4, "5", "Beaufort", "BFT"},
        {5, "---", "Miles per hour", "mph"},
        {-1, "---", "Miles per hour", "mph"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? std::to_string(*c.setting) : "absent");
        setSetting(TLUtils::kSpeedSettingKey, c.setting);
        EXPECT_EQ(utils_->windSpeedPerUnitSetting(10), c.tenMetresPerSecond);
        EXPECT_EQ(utils_->windUnitsLabel(), c.label);
        EXPECT_EQ(utils_->windUnitsAbbLabel(), c.abbreviation);
    }
}

// The whole number the rows and steppers show: the text rounded half up,
// and no wind for what the text cannot give as an integer.
TEST_F(TLUtilsTest, WholeSpeedsRoundTheTextAndGiveNoWindBeyondAnInteger) {
    struct Case {
        int setting;
        double metresPerSecond;
        int whole;
    };
    // Rounding starts from the one-decimal text: 7.44 becomes "7.4" and then 7, while 7.5 becomes
    // 8. Setting 5 has only "---" to offer, so it counts as 0. At setting 0, 1e9 m/s is about
    // 2.24e9 mph, above the largest 32-bit int, and also gives 0 instead of overflowing.
    const Case cases[] = {
        {0, 10, 22}, {2, 10, 36},   {3, 7.44, 7},   {3, 7.5, 8}, {4, 10, 5},
        {5, 10, 0},  {3, 1e300, 0}, {3, -1e300, 0}, {0, 1e9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + " " + std::to_string(c.metresPerSecond));
        setSetting(TLUtils::kSpeedSettingKey, c.setting);
        EXPECT_EQ(utils_->wholeWindSpeedPerUnitSetting(c.metresPerSecond), c.whole);
    }
}

TEST_F(TLUtilsTest, BeaufortTextsSitOnTheBounds) {
    setSetting(TLUtils::kSpeedSettingKey, 4);
    struct Case {
        double speed;
        const char* text;
    };
    // A bound belongs to the higher force: 3.5 already reads "3", and 32.7 already reads "12".
    const Case cases[] = {{3.4, "2"}, {3.5, "3"}, {32.69, "11"}, {32.7, "12"}, {0, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(utils_->windSpeedPerUnitSetting(c.speed), c.text) << c.speed;
    }
}

TEST_F(TLUtilsTest, ConvertsBackToMetresPerSecond) {
    struct Case {
        int setting;
        float value;
        float expected;
    };
    // The quotients are computed in double and narrowed once at the end, because EXPECT_EQ on
    // floats demands the identical value. Beaufort accepts whole forces up to 12, so 13 and 2.5
    // give 0. Unknown setting 9 is read as Beaufort here: force 2 becomes 3.4 m/s.
    const Case cases[] = {
        {0, 10, static_cast<float>(10 / 2.2369362920544)},
        {1, 10, static_cast<float>(10 / 1.9438)},
        {2, 10, static_cast<float>(10 / 3.6)},
        {3, 7.5f, 7.5f},
        {4, 2, 3.4f},
        {4, 12, 32.7f},
        {4, 13, 0},
        {4, 2.5f, 0},
        {9, 2, 3.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + " " + std::to_string(c.value));
        setSetting(TLUtils::kSpeedSettingKey, c.setting);
        EXPECT_EQ(utils_->convertWindUnitsToMPS(c.value), c.expected);
    }
}

TEST_F(TLUtilsTest, DirectionsFollowTheDisplayAndNorthSettings) {
    AnemometerObservation observation;
    observation.setWindSpeed(4.2);
    observation.setWindDirectionDegreesTrue(262.4);
    observation.setWindDirectionStringTrue("W");
    observation.setWindDirectionDegreesMagnetic(250.6);
    observation.setWindDirectionStringMagnetic("WSW");
    // Both variants keep the direction texts "W" and "WSW", so they show that a zero speed or a
    // degree value of -1 suppresses the direction even when letters are displayed.
    AnemometerObservation calm = observation;
    calm.setWindSpeed(0.0);
    AnemometerObservation noDirection = observation;
    noDirection.setWindDirectionDegreesTrue(-1.0);
    noDirection.setWindDirectionDegreesMagnetic(-1.0);

    auto summary = SensorObservationSummary::init();
    summary->setReport_direction(270.0f);
    summary->setObs_direction_true(100.0f);
    summary->setObs_direction_magnetic(90.0f);
    // A report direction of -1 means there is none, so the summary has to fall back to the
    // observed directions.
    auto sampleOnly = SensorObservationSummary::init();
    sampleOnly->setReport_direction(-1.0f);
    sampleOnly->setObs_direction_true(100.0f);
    sampleOnly->setObs_direction_magnetic(90.0f);

    struct Case {
        int degrees;
        int trueNorth;
        const char* label;
        const char* abbreviation;
        const char* observation;
        const char* summary;
        const char* sampleOnly;
    };
    // A report direction of 270 wins under either north setting. Without it, the observed 100 true
    // or 90 magnetic is used; both fall on "E", so the degree rows are what tell them apart.
    // Degrees round to whole numbers: 250.6 shows as "251°".
    const Case cases[] = {
        {0, 0, "Magnetic North", "Mag", "WSW", "W", "E"},
        {0, 1, "True North", "True", "W", "W", "E"},
        {1, 0, "Magnetic North", "Mag", "251°", "270°", "90°"},
        {1, 1, "True North", "True", "262°", "270°", "100°"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + "/" + std::to_string(c.trueNorth));
        setSetting(TLUtils::kDirectionSettingKey, c.degrees);
        setSetting(TLUtils::kDeclinationSettingKey, c.trueNorth);
        EXPECT_EQ(utils_->windDirectionUnitsLabel(), c.label);
        EXPECT_EQ(utils_->windDirectionUnitsAbbLabel(), c.abbreviation);
        EXPECT_EQ(utils_->windDirectionPerUnitSetting(observation), c.observation);
        EXPECT_EQ(utils_->windDirectionPerUnitSetting(calm), "---");
        EXPECT_EQ(utils_->windDirectionPerUnitSetting(noDirection), "---");
        EXPECT_EQ(utils_->windDirectionSummaryPerUnitSetting(*summary), c.summary);
        EXPECT_EQ(utils_->windDirectionSummaryPerUnitSetting(*sampleOnly), c.sampleOnly);
    }
}

// The sign moves into the letter, so -122.4194 becomes "122.42W". Zero counts as north and east.
TEST_F(TLUtilsTest, CoordinatesShowMagnitudesWithTheirHemisphere) {
    EXPECT_EQ(utils_->latitudeLongitudeFormatted(37.7749, -122.4194), "37.77N, 122.42W");
    EXPECT_EQ(utils_->latitudeLongitudeFormatted(-33.8688, 151.2093), "33.87S, 151.21E");
    EXPECT_EQ(utils_->latitudeLongitudeFormatted(0, 0), "0.00N, 0.00E");
}

} // namespace
