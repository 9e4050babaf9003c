/*
 * Builds the text lines for a spot's latest reading from the spot's observation, with unit
 * abbreviations looked up through the facade. The main line joins wind text, direction and air
 * temperature; the two additional lines differ only in their pressure label and share one builder.
 * Nothing is kept between calls. Without an observation each line is the empty text.
 */
#include "Classes/lists/KRSpotValueFormatter.h"

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/WholeNumber.h"

namespace {

// Narrows to the float that the facade's conversions are called with. A missing value stays
// missing rather than becoming 0, which would read as a real measurement.
std::optional<float> formatterSingle(const std::optional<double>& value) {
    return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
}

// The two trailing blanks belong to the part, so a missing temperature takes its gap with it. With
// "Air", 12.4 and the unit "°C" the part is "Air: 12°C  ".
std::string formatterTemperaturePart(const char* label, const std::optional<double>& temperature,
                                     const std::string& unit) {
    return temperature ? fnd::format("%@: %.0f%@  ", label, *temperature, unit) : std::string();
}

} // namespace

std::string KRSpotValueFormatter::valueStringForSpot(const KRSpot& spot, KRAPI& dataManager,
                                                     bool detailedView) {
    const auto& observation = spot.observation();
    if (!observation) {
        return {};
    }
    std::string temperature;
    if (const auto air = observation->airTemperatureInC(); air && !detailedView) {
        temperature = fnd::format(
            "%.0f%@", *air,
            dataManager.temperatureUnitAbbreviationOf(dataManager.unitSettingIndex("units_temperature")));
    }
    const std::string wind = observation->windDescString().value_or("");
    // The whole degrees, the fraction dropped; a direction that no whole
    // number holds is as missing as none.
    const auto direction = observation->directionInDegree();
    const auto degrees = direction ? fnd::WholeNumber::towardZero(*direction) : std::nullopt;
    // Without a direction the brackets go too, so no empty "(°)" is shown. The two blanks stay in
    // both forms: a reading with neither wind text, direction nor temperature gives "  ", so only
    // a spot without a reading gives the empty text.
    if (!degrees) {
        return fnd::format("%@  %@", wind, temperature);
    }
    return fnd::format("%@ (%i°)  %@", wind, *degrees, temperature);
}

std::string KRSpotValueFormatter::additionalValueStringForSpot(const KRSpot& spot, KRAPI& dataManager) {
    return additionalValues(spot, dataManager, "Pressure");
}

std::string KRSpotValueFormatter::additionalValueAbbStringForSpot(const KRSpot& spot, KRAPI& dataManager) {
    return additionalValues(spot, dataManager, "Pres");
}

// The parts are joined in a fixed order, and each but the last brings its own separating blanks. A
// line without waves therefore ends in two blanks, and a reading with none of the values gives the
// empty text.
std::string KRSpotValueFormatter::additionalValues(const KRSpot& spot, KRAPI& dataManager,
                                                   const char* pressureLabel) {
    const auto& observation = spot.observation();
    if (!observation) {
        return {};
    }
    const std::string temperatureUnit =
        dataManager.temperatureUnitAbbreviationOf(dataManager.unitSettingIndex("units_temperature"));
    const std::string air =
        formatterTemperaturePart("Air", observation->airTemperatureInC(), temperatureUnit);
    const std::string water =
        formatterTemperaturePart("Water", observation->waterTemperatureInC(), temperatureUnit);

    std::string pressure;
    if (const auto converted = dataManager.copyConvertFromPaToSettingsPressureValue(
            formatterSingle(observation->pressureInPa()))) {
        pressure = fnd::format(
            "%@: %.0f%@  ", pressureLabel, static_cast<double>(*converted),
            dataManager.pressureUnitAbbreviationOf(dataManager.unitSettingIndex("units_pressure")));
    }
    std::string waves;
    if (const auto converted = dataManager.copyConvertFromMToSettingsWaveHeightValue(
            formatterSingle(observation->waveHeightInM()))) {
        // The second "@" after the unit's "%@" is a literal character: 1.2, "m", 8 and "s" give
        // "Waves: 1.2m@8s". The height decides whether the part appears; a period alone shows
        // nothing.
        waves = fnd::format(
            "%@: %.1f%@@%.0f%@", "Waves", static_cast<double>(*converted),
            dataManager.waveHeightUnitAbbreviationOf(dataManager.unitSettingIndex("units_wave_height")),
            observation->wavePeriodInS().value_or(0), "s");
    }
    return air + water + pressure + waves;
}
