#include "Classes/station/StationCellSupport.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/NSDate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/View.h"

namespace {

std::uint64_t stationUnitIndex(std::string_view key) {
    const std::int64_t index = StationCellSupport::settingIndex(key);
    // A negative index names no unit; the abbreviation tables then give "".
    return index < 0 ? ~0ULL : static_cast<std::uint64_t>(index);
}

std::string stationValuePiece(const char* label, float value, const std::string& unit) {
    return fnd::format("%@: %.0f%@  ", fnd::LocalizedStrings::localizedString(label),
                       static_cast<double>(value), unit);
}

} // namespace

void StationCellSupport::purgeContentView(ui::View& contentView) {
    const auto subviews = contentView.subviews();
    for (const auto& subview : subviews) {
        if (!std::dynamic_pointer_cast<ui::ActivityIndicatorView>(subview)) {
            subview->removeFromSuperview();
        }
    }
}

std::int64_t StationCellSupport::settingIndex(std::string_view key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    return value ? fnd::integerValue(*value) : 0;
}

std::optional<float> StationCellSupport::asFloat(std::optional<double> value) {
    if (!value) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

int StationCellSupport::roundHalfUp(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

std::string StationCellSupport::valuesLine(const KRSpot& spot, bool abbreviated) {
    const auto& observation = spot.observation();
    if (!observation) {
        return {};
    }
    const auto api = KRAPI::sharedKRAPI();
    std::string line;
    const std::string temperatureUnit =
        api->temperatureUnitAbbreviationOf(stationUnitIndex("units_temperature"));
    if (const auto air = observation->airTemperatureInC()) {
        line += stationValuePiece("Air", static_cast<float>(*air), temperatureUnit);
    }
    if (const auto water = observation->waterTemperatureInC()) {
        line += stationValuePiece("Water", static_cast<float>(*water), temperatureUnit);
    }
    if (const auto pressure = api->copyConvertFromPaToSettingsPressureValue(
            StationCellSupport::asFloat(observation->pressureInPa()))) {
        line += stationValuePiece(abbreviated ? "Pres" : "Pressure", *pressure,
                                  api->pressureUnitAbbreviationOf(stationUnitIndex("units_pressure")));
    }
    const auto height = api->copyConvertFromMToSettingsWaveHeightValue(
        StationCellSupport::asFloat(observation->waveHeightInM()));
    if (height && observation->wavePeriodInS()) {
        line += fnd::format("%@: %.1f%@@%.0f%@", fnd::LocalizedStrings::localizedString("Waves"),
                            static_cast<double>(*height),
                            api->waveHeightUnitAbbreviationOf(stationUnitIndex("units_wave_height")),
                            *observation->wavePeriodInS(), std::string("s"));
    }
    return line;
}

std::string StationCellSupport::timeLine(const KRSpot& spot) {
    const auto& observation = spot.observation();
    if (!observation) {
        return {};
    }
    if (settingIndex("time_display") != 0) {
        return observation->timestampString().value_or(std::string());
    }
    const auto timestamp = observation->timestamp();
    return timestamp ? NSDate::relativeDate(*timestamp) : std::string();
}
