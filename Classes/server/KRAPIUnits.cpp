// The facade's unit category: abbreviations, conversions from the units the
// model holds (m/s, °C, Pa, m, km) to the user's, and Beaufort.

#include <array>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/UnitSetting.h"
#include "platform/foundation/Log.h"

namespace {

// The numbers are the index of the speed unit setting. The first four also index the speed
// abbreviations; Beaufort has none, so looking up index 4 gives an empty text.
enum SpeedUnit : std::uint64_t {
    KilometresPerHour = 0,
    Knots = 1,
    MetresPerSecond = 2,
    MilesPerHour = 3,
    Beaufort = 4
};

constexpr float kKilometresPerHourPerMPS = 3.6f;
constexpr float kKnotsPerMPS = 1.9438444f;
constexpr float kMPSPerKnot = 0.5144445f;
constexpr float kMPSPerMilePerHour = 0.44704f;
constexpr float kMillibarsPerPascal = 0.01f;
// Applies to millibars, not pascals: 101325 Pa first becomes 1013.25 mb, which then gives about
// 29.92 inches.
constexpr float kInchesOfMercuryPerMillibar = 0.029533373f;
constexpr float kFeetPerMetre = 3.28084f;
constexpr float kKilometresPerMile = 1.609344f;

// Upper bounds (exclusive) of Beaufort forces 1 to 11 in m/s; force 0 is
// tested on its own, in double precision.
constexpr std::array<float, 11> kBeaufortUpperBounds{1.6f,  3.4f,  5.5f,  8.0f,  10.8f, 13.9f,
                                                     17.2f, 20.8f, 24.5f, 28.5f, 32.7f};
constexpr double kCalmUpperBound = 0.3;

// Takes the first bound above the speed: 6.0 m/s passes 1.6, 3.4 and 5.5 and stops at 8.0, index
// 3, so force 4. A speed equal to a bound belongs to the next force, and 32.7 or more is 12.
float beaufortForce(float metresPerSecond) {
    // Negative speeds also count as calm.
    if (static_cast<double>(metresPerSecond) < kCalmUpperBound) {
        return 0;
    }
    for (std::size_t bound = 0; bound < kBeaufortUpperBounds.size(); ++bound) {
        if (metresPerSecond < kBeaufortUpperBounds[bound]) {
            return static_cast<float>(bound + 1);
        }
    }
    return 12;
}

// Temperature, pressure and wave height have the model's unit at index 0 and
// one alternative at index 1.
float inModelOrAlternativeUnit(std::uint64_t unit, float inModelUnit, float inAlternativeUnit) {
    // Both candidates arrive already computed; the index only picks one. An unknown index is
    // reported and gives 0.
    switch (unit) {
    case 0:
        return inModelUnit;
    case 1:
        return inAlternativeUnit;
    default:
        KR_REPORT_ASSERT("");
        return 0;
    }
}

// An index past the end gives an empty text, so callers need no range check.
std::string abbreviationAt(const std::vector<std::string>& list, std::uint64_t index) {
    return index < list.size() ? list[index] : std::string();
}

} // namespace

// The positions must match the unit numbers used by the conversions below: km/h is 0 there as
// here, °F is 1, and so on.
void KRAPI::buildUnitAbbreviationArrays() {
    speedUnitAbbreviationArray_ = {"km/h", "kts", "m/s", "mph"};
    temperatureUnitAbbreviationArray_ = {"°C", "°F"};
    distanceUnitAbbreviationArray_ = {"km", "mi"};
    pressureUnitAbbreviationArray_ = {"MB", "\"Hg"};
    waveHeightUnitAbbreviationArray_ = {"m", "ft"};
}

std::string KRAPI::speedUnitAbbreviationOf(std::uint64_t index) const {
    return abbreviationAt(speedUnitAbbreviationArray_, index);
}

std::string KRAPI::temperatureUnitAbbreviationOf(std::uint64_t index) const {
    return abbreviationAt(temperatureUnitAbbreviationArray_, index);
}

std::string KRAPI::distanceUnitAbbreviationOf(std::uint64_t index) const {
    return abbreviationAt(distanceUnitAbbreviationArray_, index);
}

std::string KRAPI::pressureUnitAbbreviationOf(std::uint64_t index) const {
    return abbreviationAt(pressureUnitAbbreviationArray_, index);
}

std::string KRAPI::waveHeightUnitAbbreviationOf(std::uint64_t index) const {
    return abbreviationAt(waveHeightUnitAbbreviationArray_, index);
}

// 10 m/s gives 36 km/h, about 19.4 knots, about 22.4 mph or Beaufort 5. An unknown unit is logged
// and gives 0, which a caller cannot tell from calm.
float KRAPI::convertFromMPSSpeedValue(float value, std::uint64_t unit) const {
    switch (unit) {
    case KilometresPerHour:
        return value * kKilometresPerHourPerMPS;
    case Knots:
        return value * kKnotsPerMPS;
    case MetresPerSecond:
        return value;
    case MilesPerHour:
        return value / kMPSPerMilePerHour;
    case Beaufort:
        return beaufortForce(value);
    default:
        fnd::Log::info("returning 0.0 on mps conversion!");
        return 0;
    }
}

// The reverse of convertFromMPSSpeedValue() for the four real speed units. A Beaufort force spans
// a range of speeds, so it has no case here and is reported like an unknown unit, with 0 returned.
float KRAPI::convertToMPSSpeedValue(float value, std::uint64_t unit) const {
    switch (unit) {
    case KilometresPerHour:
        return value / kKilometresPerHourPerMPS;
    case Knots:
        return value * kMPSPerKnot;
    case MetresPerSecond:
        return value;
    case MilesPerHour:
        return value * kMPSPerMilePerHour;
    default:
        KR_REPORT_ASSERT("");
        return 0;
    }
}

float KRAPI::convertFromCTemperatureValue(float value, std::uint64_t unit) const {
    // For example, 20 °C gives 68 °F.
    return inModelOrAlternativeUnit(unit, value, value * 1.8f + 32.0f);
}

float KRAPI::convertFromPaPressureValue(float value, std::uint64_t unit) const {
    // Index 0 means millibars, not the model's pascals, so this first scaling applies to both
    // units.
    const float millibars = value * kMillibarsPerPascal;
    return inModelOrAlternativeUnit(unit, millibars, millibars * kInchesOfMercuryPerMillibar);
}

float KRAPI::convertFromMWaveHeightValue(float value, std::uint64_t unit) const {
    return inModelOrAlternativeUnit(unit, value, value * kFeetPerMetre);
}

// Looks the setting up at each call and keeps no copy of the index here.
std::uint64_t KRAPI::unitSettingIndex(std::string_view key) {
    return static_cast<std::uint64_t>(UnitSetting::index(*userDefaults(), key));
}

std::optional<float> KRAPI::copyConvertFromMPSToSettingsSpeedValue(std::optional<float> value) {
    // A missing reading stays missing instead of turning into a 0 that would look measured. The
    // next three conversions do the same.
    if (!value) {
        return std::nullopt;
    }
    return convertFromMPSSpeedValue(*value, unitSettingIndex("units_wind_speed"));
}

std::optional<float> KRAPI::copyConvertFromCToSettingsTemperatureValue(std::optional<float> value) {
    if (!value) {
        return std::nullopt;
    }
    return convertFromCTemperatureValue(*value, unitSettingIndex("units_temperature"));
}

std::optional<float> KRAPI::copyConvertFromPaToSettingsPressureValue(std::optional<float> value) {
    if (!value) {
        return std::nullopt;
    }
    return convertFromPaPressureValue(*value, unitSettingIndex("units_pressure"));
}

std::optional<float> KRAPI::copyConvertFromMToSettingsWaveHeightValue(std::optional<float> value) {
    if (!value) {
        return std::nullopt;
    }
    return convertFromMWaveHeightValue(*value, unitSettingIndex("units_wave_height"));
}

std::optional<float> KRAPI::copyConvertFromKMToSettingsDistanceValue(float value) {
    // Distance comes as a plain float, with a negative value meaning none; 0 is a valid distance.
    if (value < 0) {
        return std::nullopt;
    }
    // With index 1, 16.09344 km gives 10 miles. An unknown unit gives no value here, where the
    // other conversions give 0.
    switch (unitSettingIndex("units_distance")) {
    case 0:
        return value;
    case 1:
        return value / kKilometresPerMile;
    default:
        return std::nullopt;
    }
}
