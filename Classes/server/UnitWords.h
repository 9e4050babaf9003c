#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fnd {
class SettingsSuite;
}

// The server's words for the user's unit settings, as the map layers, lists
// and station pages send them ("units_wind", "units_temp",
// "units_distance"). Settings compare by their decimal text, so a number and
// its text read alike; an unknown index reads as the last word. A setting
// never stored reads as UnitSetting says, as index 0.
struct UnitWords {
    // For the wind speed settings 0 to 3.
    static constexpr std::array<const char*, 4> kWindSpeedWords{"kph", "kts", "mps", "mph"};

    std::string windSpeed;
    std::string temperature;
    std::string distance;

    // "kph", "kts", "mps" for "0", "1", "2"; "mph" for anything else.
    static std::string windSpeedWord(std::string_view setting);
    // "c" for "0", else "f".
    static std::string temperatureWord(std::string_view setting);
    // "km" for "0", else "mi".
    static std::string distanceWord(std::string_view setting);

    // From "units_wind_speed", "units_temperature" and "units_distance" of
    // `settings` (the user's defaults), read through UnitSetting. Any thread.
    static UnitWords fromSettings(const fnd::SettingsSuite& settings);
};
