#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/UnitWords.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/TempHome.h"

namespace {

TEST(UnitWordsTest, SettingsReadAsTheServerWordsWhateverTheirStoredForm) {
    velmora::test::TempHome home;
    struct Case {
        const char* name;
        std::optional<fnd::Value> windSpeed;
        std::optional<fnd::Value> temperature;
        std::optional<fnd::Value> distance;
        UnitWords expected;
    };
    const Case cases[] = {
        {"numbers 0", 0, 0, 0, {"kph", "c", "km"}},
        {"texts 1", "1", "1", "1", {"kts", "f", "mi"}},
        {"wind 2 as a double", 2.0, 1, 1, {"mps", "f", "mi"}},
        {"wind 3", 3, 1, 1, {"mph", "f", "mi"}},
        {"unknown indexes", 7, 5, -1, {"mph", "f", "mi"}},
        {"absent", std::nullopt, std::nullopt, std::nullopt, {"mph", "f", "mi"}},
        {"not scalars", fnd::Value::array(), fnd::Value::object(), nullptr, {"mph", "f", "mi"}},
    };
    const auto settings = KRAPI::userDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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

} // namespace
