#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fnd {
class SettingsSuite;
}

// How every part of the application reads one of the user's unit settings
// ("units_wind_speed", "units_temperature", "units_distance",
// "units_pressure", "units_wave_height"): the settings screen and the
// first-run summary that show it, the conversions, and the unit words the
// requests and the units upload send. A unit never stored (the first run's
// default units may not have come) reads as index 0, the first choice of its
// list (km/h, °C, km, MB, m), the one the settings screen marks, so that what
// the screens show, what they convert to and what the server is asked for
// agree. Any thread.
class UnitSetting {
public:
    static constexpr std::int64_t kNeverStoredIndex = 0;

    // The stored index: a number or numeric text, its fraction cut; absent,
    // null or of any other kind, kNeverStoredIndex.
    static std::int64_t index(const fnd::SettingsSuite& settings, std::string_view key);
    // The same index as decimal text, the form the server's unit words are
    // chosen by (UnitWords).
    static std::string text(const fnd::SettingsSuite& settings, std::string_view key);
};
