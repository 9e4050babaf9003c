#pragma once

#include <memory>
#include <string>

class AnemometerObservation;
class SensorObservationSummary;

// Texts and conversions of the wind-meter units, which are the onsite
// reports' own and independent of the server units: a speed unit with
// Beaufort among its choices, degrees or compass text, true or magnetic
// north. Holds nothing; every call reads the settings anew.
class TLUtils {
public:
    // 0 miles per hour, 1 knots, 2 kilometres per hour, 3 metres per second,
    // 4 Beaufort; any other value is read as miles per hour by the labels
    // and like Beaufort by the way back.
    static constexpr const char* kSpeedSettingKey = "sensor_speed_settings_key";
    // 0 compass text, any other value degrees.
    static constexpr const char* kDirectionSettingKey = "sensor_direction_settings_key";
    // 0 magnetic north, any other value true north.
    static constexpr const char* kDeclinationSettingKey = "sensor_declination_settings_key";

    static std::shared_ptr<TLUtils> init();

    // "%.1f" of the speed in the unit, "%d" of the Beaufort force, or "---"
    // for a setting outside 0 to 4.
    std::string windSpeedPerUnitSetting(double metresPerSecond) const;
    // The same speed as the steppers and rows show it: that text read back,
    // plus 0.5, cut toward zero. 0 for what is no number or no integer
    // holds.
    int wholeWindSpeedPerUnitSetting(double metresPerSecond) const;
    std::string windUnitsLabel() const;
    std::string windUnitsAbbLabel() const;
    std::string windDirectionUnitsLabel() const;
    std::string windDirectionUnitsAbbLabel() const;
    // "---" when the direction is -1 or the wind speed 0.
    std::string windDirectionPerUnitSetting(const AnemometerObservation& observation) const;
    std::string windDirectionSummaryPerUnitSetting(const SensorObservationSummary& summary) const;
    // "%.2f%@, %.2f%@": each coordinate's magnitude with its hemisphere letter.
    std::string latitudeLongitudeFormatted(double latitude, double longitude) const;
    // A value in the unit back to metres per second; under Beaufort (and any
    // other setting) a whole force of 0 to 12, anything else giving 0.
    float convertWindUnitsToMPS(float value) const;
};
