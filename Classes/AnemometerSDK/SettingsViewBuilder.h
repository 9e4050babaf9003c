#pragma once

#include <array>
#include <memory>

namespace kit {
class FormRoot;
}

// The wind-meter settings form: a grouped root "Settings" with one section
// keyed "section1" of four choices, each stored under its key the moment the
// user makes it.
class SettingsViewBuilder {
public:
    static constexpr const char* kSectionKey = "section1";
    static constexpr const char* kSpeedKey = "sensor_speed_settings_key";
    static constexpr const char* kDirectionKey = "sensor_direction_settings_key";
    static constexpr const char* kDeclinationKey = "sensor_declination_settings_key";
    static constexpr const char* kPeriodKey = "sensor_period_settings_key";

    // The choices selected in a new form, and the values that
    // SettingsViewController::setDefaultsForUndefinedSettings writes.
    static constexpr long kDefaultSpeed = 0;
    static constexpr long kDefaultDirection = 0;
    static constexpr long kDefaultDeclination = 1;
    static constexpr long kDefaultPeriod = 5;

    static std::shared_ptr<kit::FormRoot> create();
};
