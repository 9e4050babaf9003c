#include "Classes/map/SavedMapLayers.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOverlay.h"
#include "platform/foundation/SettingsSuite.h"

namespace {

constexpr int kWeatherStationsCode = 1;
constexpr int kNowcastPointsCode = 100;
constexpr std::int64_t kChartsMapLayer = 2;
constexpr std::int64_t kBlendedModelId = -1;
constexpr std::int64_t kWindParameter = 1;
// The onsite layer shows the reports of the last three days.
constexpr int kOnsiteWindowMinutes = 4320;

std::shared_ptr<const fnd::Value> layerOptions(fnd::Value value) {
    return std::make_shared<const fnd::Value>(std::move(value));
}

std::int64_t storedOr(const fnd::SettingsSuite& settings, const char* key, std::int64_t fallback) {
    const auto value = settings.objectForKey(key);
    return value && !value->is_null() ? fnd::integerValue(*value, fallback) : fallback;
}

// The Customize choices of a mode: fixed for the single-purpose modes, the
// stored ones where the user chose them.
std::int64_t shownLayerSetting(const std::optional<std::int64_t>& fixed, const fnd::SettingsSuite& settings,
                               const char* key) {
    return fixed ? *fixed : settings.integerForKey(key);
}

} // namespace

SavedMapLayers SavedMapLayers::shownIn(const std::string& mode, const fnd::SettingsSuite& settings) {
    SavedMapLayers layers;
    layers.nauticalCharts = settings.integerForKey("map_layer") == kChartsMapLayer;
    if (MapSearchViewController::isForecastMode(mode)) {
        // The plain forecast map always draws the wind; the customised one
        // the parameter chosen for it.
        const std::int64_t parameter =
            mode == MapSearchViewController::kModeWindForecast
                ? kWindParameter
                : storedOr(settings, "active_model_parameter_setting", kWindParameter);
        layers.forecast = fnd::Value{{"modelId", storedOr(settings, "active_model_setting", kBlendedModelId)},
                                     {"param", parameter}};
        return layers;
    }
    const auto fixed = MapSearchViewController::customizeSettingsForMode(mode);
    // A setting of 0 shows its layer, as the Customize form stores it.
    if (shownLayerSetting(fixed.weatherStations, settings, "weather_stations") == 0) {
        layers.markerCodes.push_back(kWeatherStationsCode);
    }
    if (shownLayerSetting(fixed.virtualStations, settings, "virtual_stations") == 0) {
        layers.markerCodes.push_back(kNowcastPointsCode);
    }
    layers.radar = shownLayerSetting(fixed.radarLayer, settings, "radar_layer") == 0;
    layers.seaSurfaceTemperature = shownLayerSetting(fixed.sstLayer, settings, "sst_layer") == 0;
    layers.onsiteReports = shownLayerSetting(fixed.onsiteReports, settings, "onsite_reports") >= 1;
    return layers;
}

// The codes the screen shows take the place of those it knows; a code it
// does not know (another client's) stays where it was.
std::vector<fnd::Value> SavedMapLayers::markerList(std::vector<fnd::Value> stored) const {
    const auto screensOwn = [](const fnd::Value& code) {
        const std::int64_t number = fnd::integerValue(code, -1);
        return number == kWeatherStationsCode || number == kNowcastPointsCode;
    };
    stored.erase(std::remove_if(stored.begin(), stored.end(), screensOwn), stored.end());
    stored.insert(stored.end(), markerCodes.begin(), markerCodes.end());
    return stored;
}

void SavedMapLayers::writeInto(MapContainerOverlay& overlays) const {
    auto markers = std::make_shared<MapContainerMarkers>();
    if (const auto& stored = overlays.markers()) {
        markers->setData(markerList(stored->data()));
        markers->setLoc(markerList(stored->loc()));
    } else {
        markers->setData(markerList({}));
        markers->setLoc(markerList({}));
    }
    overlays.setMarkers(std::move(markers));
    overlays.setRadar(radar ? layerOptions({{"product", "N0Q"}}) : nullptr);
    overlays.setSst(seaSurfaceTemperature ? layerOptions(fnd::Value::object()) : nullptr);
    overlays.setOnsitereports(
        onsiteReports ? layerOptions({{"time_start_offset_minutes", kOnsiteWindowMinutes}}) : nullptr);
    overlays.setNautical(nauticalCharts ? layerOptions(fnd::Value::object()) : nullptr);
    overlays.setFx(forecast ? layerOptions(*forecast) : nullptr);
}
