/*
 * Checks unit names, conversions between fixed units, and conversions that pick their unit from
 * the saved settings. A unit is an index, and the same index selects both the abbreviation and the
 * factor. The tables hold pointers to KRAPI methods, so one loop can run several conversions
 * through the same checks. An unknown unit has different results depending on the method: an empty
 * text, zero with or without an assertion report, or no value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"

namespace {

// Lies beyond the unit indexes that the tests in this group use as valid ones.
constexpr std::uint64_t kUnknownUnitIndex = 9;

// Members are built in the order they are declared, so the temporary home is in place before the
// shared KRAPI is asked for. Swapping the two lines would reverse that.
class KRUnitsTest : public testing::Test {
protected:
    velmora::test::TempHome home;
    std::shared_ptr<KRAPI> api = KRAPI::sharedKRAPI();
};

TEST_F(KRUnitsTest, AbbreviationsFollowTheSettingsIndexes) {
    struct Case {
        std::string (KRAPI::*abbreviationOf)(std::uint64_t) const;
        std::vector<std::string> expected;
    };
    // The position in each list is the index itself: for speed, 0 is km/h, 1 is kts, 2 is m/s and
    // 3 is mph.
    const Case cases[] = {
        {&KRAPI::speedUnitAbbreviationOf, {"km/h", "kts", "m/s", "mph"}},
        {&KRAPI::temperatureUnitAbbreviationOf, {"°C", "°F"}},
        {&KRAPI::distanceUnitAbbreviationOf, {"km", "mi"}},
        {&KRAPI::pressureUnitAbbreviationOf, {"MB", "\"Hg"}},
        {&KRAPI::waveHeightUnitAbbreviationOf, {"m", "ft"}},
    };
    velmora::test::ReportRecorder recorder;
    for (const auto& c : cases) {
        for (std::uint64_t index = 0; index < c.expected.size(); ++index) {
            EXPECT_EQ(((*api).*c.abbreviationOf)(index), c.expected[index]);
        }
        // Tries the first index past the end and then the largest 64-bit value, which is also what
        // -1 becomes when converted to this type. Neither makes a report.
        EXPECT_EQ(((*api).*c.abbreviationOf)(c.expected.size()), "") << c.expected[0];
        EXPECT_EQ(((*api).*c.abbreviationOf)(~std::uint64_t{0}), "");
    }
    // Speed index 4, the Beaufort scale in the conversions below, has no abbreviation of its own.
    EXPECT_EQ(api->speedUnitAbbreviationArray().size(), 4u);
    EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(KRUnitsTest, ConversionsUseSinglePrecision) {
    struct Case {
        const char* name;
        float (KRAPI::*convert)(float, std::uint64_t) const;
        float value;
        std::uint64_t unit;
        float expected;
    };
    // The results are compared exactly, so each expected value repeats the float arithmetic step
    // by step. Dividing by 0.44704f, for instance, can differ in the last bit from multiplying by
    // its reciprocal, and doing the work in double could differ as well.
    const Case cases[] = {
        {"10 m/s in km/h", &KRAPI::convertFromMPSSpeedValue, 10, 0, 10 * 3.6f},
        {"10 m/s in kts", &KRAPI::convertFromMPSSpeedValue, 10, 1, 10 * 1.9438444f},
        {"10 m/s in m/s", &KRAPI::convertFromMPSSpeedValue, 10, 2, 10},
        {"10 m/s in mph", &KRAPI::convertFromMPSSpeedValue, 10, 3, 10 / 0.44704f},
        {"36 km/h in m/s", &KRAPI::convertToMPSSpeedValue, 36, 0, 36 / 3.6f},
        {"20 kts in m/s", &KRAPI::convertToMPSSpeedValue, 20, 1, 20 * 0.5144445f},
        {"7 m/s in m/s", &KRAPI::convertToMPSSpeedValue, 7, 2, 7},
        {"25 mph in m/s", &KRAPI::convertToMPSSpeedValue, 25, 3, 25 * 0.44704f},
        {"20 °C", &KRAPI::convertFromCTemperatureValue, 20, 0, 20},
        {"20 °C in °F", &KRAPI::convertFromCTemperatureValue, 20, 1, 68},
        {"500 Pa in MB", &KRAPI::convertFromPaPressureValue, 500, 0, 500 * 0.01f},
        {"500 Pa in \"Hg", &KRAPI::convertFromPaPressureValue, 500, 1, 500 * 0.01f * 0.029533373f},
        {"1 m", &KRAPI::convertFromMWaveHeightValue, 1, 0, 1},
        {"1 m in ft", &KRAPI::convertFromMWaveHeightValue, 1, 1, 3.28084f},
    };
    velmora::test::ReportRecorder recorder;
    for (const auto& c : cases) {
        EXPECT_EQ(((*api).*c.convert)(c.value, c.unit), c.expected) << c.name;
    }
    EXPECT_EQ(recorder.count(), 0u);
    // These two figures do not reuse the factors in the table, so a wrong factor copied to both
    // sides would still show up here.
    EXPECT_NEAR(api->convertFromMPSSpeedValue(10, 3), 22.369f, 0.001f);
    EXPECT_NEAR(api->convertFromPaPressureValue(500, 1), 0.1477f, 0.0001f);
}

TEST_F(KRUnitsTest, UnknownUnitsGiveZeroWithAnAssertionExceptSpeedFromMPS) {
    struct Case {
        const char* name;
        float (KRAPI::*convert)(float, std::uint64_t) const;
        std::uint64_t unit;
        std::size_t assertions;
    };
    // Index 4 is valid when converting from m/s but not when converting back, since a force covers
    // a range of speeds. The first unknown index from m/s is therefore 5, and it gives zero
    // without an assertion.
    const Case cases[] = {
        {"speed from m/s", &KRAPI::convertFromMPSSpeedValue, 5, 0},
        {"speed to m/s from Beaufort", &KRAPI::convertToMPSSpeedValue, 4, 1},
        {"speed to m/s", &KRAPI::convertToMPSSpeedValue, kUnknownUnitIndex, 1},
        {"temperature", &KRAPI::convertFromCTemperatureValue, 2, 1},
        {"pressure", &KRAPI::convertFromPaPressureValue, 2, 1},
        {"wave height", &KRAPI::convertFromMWaveHeightValue, 2, 1},
    };
    for (const auto& c : cases) {
        // Created anew for each case, because the expected number of assertions is per conversion.
        velmora::test::ReportRecorder recorder;
        EXPECT_EQ(((*api).*c.convert)(12, c.unit), 0.0f) << c.name;
        ASSERT_EQ(recorder.count(), c.assertions) << c.name;
        // The silent case has no report to look at, so index 0 may be read only when an assertion
        // was expected.
        if (c.assertions > 0) {
            EXPECT_NE(recorder.reports()[0].title.find(" Assert"), std::string::npos) << c.name;
        }
    }
}

TEST_F(KRUnitsTest, BeaufortForceStartsAtEachLowerBound) {
    struct Case {
        float metresPerSecond;
        float force;
    };
    // Most values sit on or just below a lower bound, and the bound belongs to the higher force:
    // 1.59 is still 1, while 1.6 is 2. Anything from 32.7 up stays at 12, and a negative speed
    // counts as calm.
    const Case cases[] = {
        {0, 0},       {0.29f, 0},  {0.3f, 1},    {1.59f, 1},  {1.6f, 2},  {3.4f, 3},  {5.49f, 3}, {5.5f, 4},
        {7.99f, 4},   {8, 5},      {10, 5},      {10.8f, 6},  {13.9f, 7}, {17.2f, 8}, {20.8f, 9}, {24.5f, 10},
        {28.49f, 10}, {28.5f, 11}, {32.69f, 11}, {32.7f, 12}, {60, 12},   {-1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(api->convertFromMPSSpeedValue(c.metresPerSecond, 4), c.force) << c.metresPerSecond;
    }
    // The calm bound is compared in double precision. No float lies between
    // 0.3 and 0.3f, so the float just below 0.3f is the last calm speed.
    EXPECT_EQ(api->convertFromMPSSpeedValue(std::nextafter(0.3f, 0.0f), 4), 0.0f);
}

TEST_F(KRUnitsTest, CopyConversionsFollowTheUnitSettings) {
    // A case without an index stands for a setting that was never saved, which must act like index
    // 0: 10 m/s then gives 36 km/h.
    struct Case {
        const char* setting;
        std::optional<fnd::Value> index;
        std::optional<float> (KRAPI::*convert)(std::optional<float>);
        float value;
        std::optional<float> expected;
    };
    // An index saved as the text "3" works like the number. With index 4 the result is a force: 10
    // m/s lies between 8 and 10.8, so it gives 5.
    const Case cases[] = {
        {"units_wind_speed", std::nullopt, &KRAPI::copyConvertFromMPSToSettingsSpeedValue, 10, 36},
        {"units_wind_speed", 1, &KRAPI::copyConvertFromMPSToSettingsSpeedValue, 10, 10 * 1.9438444f},
        {"units_wind_speed", "3", &KRAPI::copyConvertFromMPSToSettingsSpeedValue, 10, 10 / 0.44704f},
        {"units_wind_speed", 4, &KRAPI::copyConvertFromMPSToSettingsSpeedValue, 10, 5},
        {"units_temperature", std::nullopt, &KRAPI::copyConvertFromCToSettingsTemperatureValue, 20, 20},
        {"units_temperature", 1, &KRAPI::copyConvertFromCToSettingsTemperatureValue, 20, 68},
        {"units_pressure", std::nullopt, &KRAPI::copyConvertFromPaToSettingsPressureValue, 101300,
         101300 * 0.01f},
        {"units_pressure", 1, &KRAPI::copyConvertFromPaToSettingsPressureValue, 500,
         500 * 0.01f * 0.029533373f},
        {"units_wave_height", std::nullopt, &KRAPI::copyConvertFromMToSettingsWaveHeightValue, 2, 2},
        {"units_wave_height", 1, &KRAPI::copyConvertFromMToSettingsWaveHeightValue, 1, 3.28084f},
    };
    for (const auto& c : cases) {
        if (c.index) {
            api->saveSettingsValue(*c.index, c.setting);
        } else {
            // The cases share one settings store, so a value left over from an earlier case has to
            // be removed before the default can be seen.
            KRAPI::userDefaults()->removeObjectForKey(c.setting);
        }
        EXPECT_EQ(((*api).*c.convert)(c.value), c.expected)
            << c.setting << " " << (c.index ? c.index->dump() : "-");
        // No input gives no output whatever unit is set, so a missing reading does not turn into
        // 0.
        EXPECT_EQ(((*api).*c.convert)(std::nullopt), std::nullopt) << c.setting;
    }

    velmora::test::ReportRecorder recorder;
    // A negative index is unknown too. Temperature answers with zero and one assertion, unlike
    // distance in the next test.
    api->saveSettingsValue(-1, "units_temperature");
    EXPECT_EQ(api->copyConvertFromCToSettingsTemperatureValue(20), 0.0f);
    EXPECT_EQ(recorder.count(), 1u);
}

TEST_F(KRUnitsTest, DistanceIsNoneWhenNegativeOrInAnUnknownUnit) {
    struct Case {
        std::optional<int> index;
        float kilometres;
        std::optional<float> expected;
    };
    // Zero is a valid distance and stays zero; only values below it give none, in either unit. The
    // unknown indexes 2 and -1 also give none, so callers cannot mistake them for a distance of 0.
    const Case cases[] = {
        {std::nullopt, 5, 5},
        {0, 5, 5},
        {1, 16.09344f, 16.09344f / 1.609344f},
        {1, 0, 0},
        {0, -1, std::nullopt},
        {1, -0.5f, std::nullopt},
        {2, 5, std::nullopt},
        {-1, 5, std::nullopt},
    };
    velmora::test::ReportRecorder recorder;
    for (const auto& c : cases) {
        if (c.index) {
            api->saveSettingsValue(*c.index, "units_distance");
        } else {
            KRAPI::userDefaults()->removeObjectForKey("units_distance");
        }
        // The message prints -100 for a case without a setting, because -1 is itself one of the
        // tested indexes.
        EXPECT_EQ(api->copyConvertFromKMToSettingsDistanceValue(c.kilometres), c.expected)
            << c.index.value_or(-100) << " " << c.kilometres;
    }
    // Checked after the whole loop, so it also covers the unknown units: distance drops the value
    // without an assertion.
    EXPECT_EQ(recorder.count(), 0u);
    // The last case left -1 in the settings, so miles must be chosen again. 16.09344 km divided by
    // 1.609344 gives 10 miles.
    api->saveSettingsValue(1, "units_distance");
    EXPECT_NEAR(*api->copyConvertFromKMToSettingsDistanceValue(16.09344f), 10.0f, 1e-5f);
}

} // namespace
