/*
 * Checks the exact text that KRSpotValueFormatter builds from a spot's reading. Each case writes a
 * row as JSON, turns it into a spot with spotFromRow, stores the unit choices through the shared
 * KRAPI and compares the whole string, blanks included. The units have to be saved before the
 * formatter is called, because they reach it through the api argument and not through the spot.
 * One test covers the wind line, the other two the line of air, water, pressure and waves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/lists/KRSpotValueFormatter.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "SpotRowFactory.h"
#include "support/TempHome.h"

namespace spot_value_formatter_test {

using velmora::test::spotFromRow;

class KRSpotValueFormatterTest : public testing::Test {
protected:
    // With 0 the expected texts use °C, MB and m, with 1 they use °F, "Hg and ft.
    void setUnits(int temperature, int pressure, int waveHeight) {
        api->saveSettingsValue(temperature, "units_temperature");
        api->saveSettingsValue(pressure, "units_pressure");
        api->saveSettingsValue(waveHeight, "units_wave_height");
    }

    // Declared before api, so it is constructed first and destroyed last.
    velmora::test::TempHome home;
    std::shared_ptr<KRAPI> api = KRAPI::sharedKRAPI();
};

TEST_F(KRSpotValueFormatterTest, WindLineWithAndWithoutTheTemperature) {
    struct Case {
        const char* name;
        fnd::Value row;
        int temperatureUnit;
        bool detailed;
        std::string expected;
    };
    // The fractions show two different rules: a direction is cut down, 225.9 to 225°, while a
    // temperature is rounded, 61.5 to 62.
    const fnd::Value full{{"wind_desc", "SW 12 mph"}, {"dir", 225.9}, {"atemp", 61.5}};
    // The unit setting changes the text after the temperature and not its number: 61.5 reads 62°F
    // with 1 and 62°C with 0. The two blanks belong to the wind part, so they stay when the
    // temperature is absent, but a row with no reading gives an empty string. A direction of 3e9
    // lies above the largest 32-bit int, 2147483647.
    const std::vector<Case> cases = {
        {"fahrenheit", full, 1, false, "SW 12 mph (225°)  62°F"},
        {"celsius", full, 0, false, "SW 12 mph (225°)  62°C"},
        {"unknown unit has no unit text", full, 7, false, "SW 12 mph (225°)  62"},
        {"detailed view leaves the temperature out", full, 1, true, "SW 12 mph (225°)  "},
        {"no temperature still ends in two blanks",
         {{"wind_desc", "N 3 kts"}, {"dir", 0}},
         1,
         false,
         "N 3 kts (0°)  "},
        {"no direction leaves the degrees out",
         {{"wind_desc", "Calm"}, {"atemp", 50}},
         1,
         false,
         "Calm  50°F"},
        {"no wind text", {{"dir", 90}, {"atemp", 50}}, 0, false, " (90°)  50°C"},
        {"a direction no whole number holds is left out",
         {{"wind_desc", "Gale"}, {"dir", 3e9}, {"atemp", 50}},
         1,
         false,
         "Gale  50°F"},
        {"so is one far below", {{"wind_desc", "Gale"}, {"dir", -1e300}}, 1, false, "Gale  "},
        {"a temperature beyond any reading is missing",
         {{"wind_desc", "Gale"}, {"dir", 90}, {"atemp", 1e300}},
         1,
         false,
         "Gale (90°)  "},
        {"no reading at all", {{"name", "Quiet"}}, 1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api->saveSettingsValue(c.temperatureUnit, "units_temperature");
        EXPECT_EQ(KRSpotValueFormatter::valueStringForSpot(*spotFromRow(c.row), *api, c.detailed),
                  c.expected);
    }
}

TEST_F(KRSpotValueFormatterTest, OtherValuesInEveryUnitCombination) {
    // Sent as the server sends them: pressure in millibars, waves in feet.
    const fnd::Value all{
        {"atemp", 18.4}, {"wtemp", 15.6}, {"pres", 1013.2}, {"wave_height", 6.5}, {"wave_period", 9}};
    struct Case {
        const char* name;
        int temperature, pressure, waveHeight;
        std::string expected;
        std::string abbreviated;
    };
    // Pressure and waves are converted, temperatures are not. In metric 6.5 ft times 0.3048 is
    // 1.98, shown as 2.0m; in imperial 1013.2 mb is about 29.92 inches of mercury, shown as 30.
    const std::vector<Case> cases = {
        {"metric", 0, 0, 0, "Air: 18°C  Water: 16°C  Pressure: 1013MB  Waves: 2.0m@9s",
         "Air: 18°C  Water: 16°C  Pres: 1013MB  Waves: 2.0m@9s"},
        {"imperial", 1, 1, 1, "Air: 18°F  Water: 16°F  Pressure: 30\"Hg  Waves: 6.5ft@9s",
         "Air: 18°F  Water: 16°F  Pres: 30\"Hg  Waves: 6.5ft@9s"},
        {"mixed", 1, 0, 0, "Air: 18°F  Water: 16°F  Pressure: 1013MB  Waves: 2.0m@9s",
         "Air: 18°F  Water: 16°F  Pres: 1013MB  Waves: 2.0m@9s"},
    };
    const auto spot = spotFromRow(all);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same spot is formatted under each set of units, so a result kept from an earlier
        // case would fail here.
        setUnits(c.temperature, c.pressure, c.waveHeight);
        EXPECT_EQ(KRSpotValueFormatter::additionalValueStringForSpot(*spot, *api), c.expected);
        EXPECT_EQ(KRSpotValueFormatter::additionalValueAbbStringForSpot(*spot, *api), c.abbreviated);
    }
}

TEST_F(KRSpotValueFormatterTest, OtherValuesLeaveOutWhatTheReadingLacks) {
    setUnits(0, 0, 0);
    struct Case {
        const char* name;
        fnd::Value row;
        std::string expected;
    };
    // Air, water and pressure each bring their own two trailing blanks, which stay when nothing
    // follows. Waves come last and end without blanks; 3.28084 ft is 1.0m.
    const std::vector<Case> cases = {
        {"waves without a period show 0", {{"avg", 3}, {"wave_height", 3.28084}}, "Waves: 1.0m@0s"},
        {"water alone", {{"wtemp", 12}}, "Water: 12°C  "},
        {"pressure alone", {{"avg", 3}, {"pres", 998}}, "Pressure: 998MB  "},
        {"none of the four", {{"avg", 3}, {"wind_desc", "E 3"}}, ""},
        {"values beyond any reading are missing",
         {{"atemp", 1e300}, {"wtemp", -3e9}, {"pres", 1e300}, {"wave_height", 5e9}, {"wave_period", 1e300}},
         ""},
        {"no reading", {{"name", "Quiet"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KRSpotValueFormatter::additionalValueStringForSpot(*spotFromRow(c.row), *api), c.expected);
    }
}

} // namespace spot_value_formatter_test
