/*
 * Turns the stored unit choices into the server's words: fromSettings() fetches each setting as
 * decimal text, and one function per unit maps it.
 */
#include "Classes/server/UnitWords.h"

#include "Classes/server/UnitSetting.h"

std::string UnitWords::windSpeedWord(std::string_view setting) {
    // The loop stops before the last word, so "2" gives "mps", while "3", "7" and "-1" fall
    // through to "mph".
    for (std::size_t index = 0; index + 1 < kWindSpeedWords.size(); ++index) {
        if (setting == std::to_string(index)) {
            return kWindSpeedWords[index];
        }
    }
    return kWindSpeedWords.back();
}

std::string UnitWords::temperatureWord(std::string_view setting) {
    return setting == "0" ? "c" : "f";
}

std::string UnitWords::distanceWord(std::string_view setting) {
    return setting == "0" ? "km" : "mi";
}

UnitWords UnitWords::fromSettings(const fnd::SettingsSuite& settings) {
    const auto text = [&settings](std::string_view key) { return UnitSetting::text(settings, key); };
    return {windSpeedWord(text("units_wind_speed")), temperatureWord(text("units_temperature")),
            distanceWord(text("units_distance"))};
}
