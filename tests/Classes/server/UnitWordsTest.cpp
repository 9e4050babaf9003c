/*
 * Checks that the stored unit choices turn into the words the server expects, whatever type of
 * value holds the index. The first test writes each stored form into the real settings and reads
 * all three words back. The second removes the keys and compares the separate readers of the same
 * settings, which must agree on the first choice.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/UnitWords.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/TempHome.h"

namespace {

TEST(UnitWordsTest, SettingsReadAsTheServerWordsWhateverTheirStoredForm) {
    // Declared ahead of the settings object, so that it is destroyed after it.
    velmora::test::TempHome home;
    struct Case {
        const char* name;
        std::optional<fnd::Value> windSpeed;
        std::optional<fnd::Value> temperature;
        std::optional<fnd::Value> distance;
        UnitWords expected;
    };
    // The wind indexes 0 to 3 read as kph, kts, mps and mph. An index outside the choices takes
    // the last word (7 gives mph, -1 gives mi), while an absent value or one that is no scalar
    // takes the first.
    const Case cases[] = {
        {"numbers 0", 0, 0, 0, {"kph", "c", "km"}},
        {"texts 1", "1", "1", "1", {"kts", "f", "mi"}},
        {"wind 2 as a double", 2.0, 1, 1, {"mps", "f", "mi"}},
        {"wind 3", 3, 1, 1, {"mph", "f", "mi"}},
        {"unknown indexes", 7, 5, -1, {"mph", "f", "mi"}},
        // Never stored: the first choice, as the settings screen marks it.
        {"absent", std::nullopt, std::nullopt, std::nullopt, {"kph", "c", "km"}},
        {"not scalars", fnd::Value::array(), fnd::Value::object(), nullptr, {"kph", "c", "km"}},
    };
    const auto settings = KRAPI::userDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stores or removes the key, so that no case inherits a value from the one before it.
        const auto store = [&](const char* key, const std::optional<fnd::Value>& value) {
            if (value) {
                settings->setObject(key, *value);
            } else {
                settings->removeObjectForKey(key);
            }
        };
        store("units_wind_speed", c.windSpeed);
        store("units_temperature", c.temperature);
        store("units_distance", c.distance);
        const UnitWords words = UnitWords::fromSettings(*settings);
        EXPECT_EQ(words.windSpeed, c.expected.windSpeed);
        EXPECT_EQ(words.temperature, c.expected.temperature);
        EXPECT_EQ(words.distance, c.expected.distance);
    }
}

// What the screens show, what they convert to and what the requests ask
// for agree on a unit that was never stored.
TEST(UnitWordsTest, AUnitNeverStoredReadsAsTheFirstChoiceEverywhere) {
    velmora::test::TempHome home;
    const auto settings = KRAPI::userDefaults();
    const auto api = KRAPI::sharedKRAPI();
    for (const char* key :
         {"units_wind_speed", "units_temperature", "units_distance", "units_pressure", "units_wave_height"}) {
        SCOPED_TRACE(key);
        settings->removeObjectForKey(key);
        // The index is read by two routes, the setting helper and the API, and both have to fall
        // back to 0.
        EXPECT_EQ(UnitSetting::index(*settings, key), 0);
        EXPECT_EQ(api->unitSettingIndex(key), 0u);
    }
    EXPECT_EQ(api->speedUnitAbbreviationOf(api->unitSettingIndex("units_wind_speed")), "km/h");
    // Index 0 converts to km/h: 10 m/s x 3.6 = 36. Distances are already in kilometres, so 10
    // stays 10.
    EXPECT_FLOAT_EQ(*api->copyConvertFromMPSToSettingsSpeedValue(10.0f), 36.0f);
    EXPECT_FLOAT_EQ(*api->copyConvertFromKMToSettingsDistanceValue(10.0f), 10.0f);
    const UnitWords words = UnitWords::fromSettings(*settings);
    EXPECT_EQ(words.windSpeed, "kph");
    EXPECT_EQ(words.temperature, "c");
    EXPECT_EQ(words.distance, "km");
}

} // namespace
