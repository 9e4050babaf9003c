/*
 * Turns a saved container into a list of setting names and integers. The container's options and
 * overlays are read through pointers that may each be null, and a null at any step counts as a map
 * without that part. A map in "fx" mode takes the forecast branch and returns early; any other map
 * gets its layer switches from its markers and overlays. Nothing is stored or announced here.
 */
#include "Classes/shell/MapContainerSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/server/Container.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"

namespace {

// The fallback of -1 equals neither code looked up here (1 and 100), so an entry that gives no
// number cannot match.
bool markerListHolds(const std::vector<fnd::Value>& list, double code) {
    return std::any_of(list.begin(), list.end(),
                       [code](const fnd::Value& entry) { return fnd::doubleValue(entry, -1.0) == code; });
}

// "Satellite", an unknown name and no background at all give 1. The numbers are the positions in
// OptionsMenuBuilder::getMapTypes.
std::int64_t mapTypeForBackground(const std::optional<std::string>& background) {
    if (background == "Map") {
        return 0;
    }
    if (background == "Hybrid") {
        return 2;
    }
    return 1;
}

// The charts' setting: 2 shows the nautical charts, 1 the plain map.
std::int64_t chartsMapLayer(const MapContainerOverlay* overlays) {
    return overlays != nullptr && overlays->nautical() ? 2 : 1;
}

// Text is accepted besides numbers because the options menu writes ids as text, such as "-1". On
// none the caller leaves that setting out.
std::optional<std::int64_t> forecastMember(const fnd::Value& fx, const char* key) {
    const fnd::Value* value = fnd::member(fx, key);
    if (value == nullptr || value->is_null() || !(value->is_number() || value->is_string())) {
        return std::nullopt;
    }
    return fnd::integerValue(*value);
}

} // namespace

MapContainerSettings MapContainerSettings::forContainer(const Container* container) {
    MapContainerSettings result;
    const MapContainerOptions* options = container != nullptr ? container->options().get() : nullptr;
    const MapContainerOverlay* overlays = options != nullptr ? options->overlays().get() : nullptr;
    auto& out = result.settings;

    // The switches have mixed senses: for the stations, SST and radar 1 means hidden, while for
    // onsite reports 0 does. This branch therefore turns all five off.
    if (options != nullptr && options->mapMode() == "fx") {
        out = {{"customize_mode", 2}, {"weather_stations", 1}, {"virtual_stations", 1},
               {"sst_layer", 1},      {"onsite_reports", 0},   {"radar_layer", 1}};
        // A forecast map opens on the background it was saved on; one saved
        // without a background leaves the map's as it is.
        if (options->mapBackground()) {
            out.emplace_back("map_type", mapTypeForBackground(options->mapBackground()));
        }
        out.emplace_back("map_layer", chartsMapLayer(overlays));
        // A forecast map saved without its model leaves the chosen model as
        // it is rather than switching to model 0.
        if (overlays != nullptr && overlays->fx()) {
            const auto modelId = forecastMember(*overlays->fx(), "modelId");
            const auto parameter = forecastMember(*overlays->fx(), "param");
            if (modelId) {
                out.emplace_back("active_model_setting", *modelId);
                result.forecastModelId = modelId;
            }
            if (parameter) {
                out.emplace_back("active_model_parameter_setting", *parameter);
            }
        }
        return result;
    }

    const MapContainerMarkers* markers = overlays != nullptr ? overlays->markers().get() : nullptr;
    auto markersHold = [markers](double code) {
        return markers != nullptr &&
               (markerListHolds(markers->loc(), code) || markerListHolds(markers->data(), code));
    };
    // A marker kind found in either list shows its layer: a data list of [100] gives
    // "virtual_stations" 0 and leaves "weather_stations" at 1.
    out = {
        {"customize_mode", 1},
        {"weather_stations", markersHold(1) ? 0 : 1},
        {"virtual_stations", markersHold(100) ? 0 : 1},
        {"sst_layer", overlays != nullptr && overlays->sst() ? 0 : 1},
        {"onsite_reports", overlays != nullptr && overlays->onsitereports() ? 1 : 0},
        {"radar_layer", overlays != nullptr && overlays->radar() ? 0 : 1},
        {"map_type", mapTypeForBackground(options != nullptr ? options->mapBackground() : std::nullopt)},
    };
    if (options != nullptr) {
        out.emplace_back("map_layer", chartsMapLayer(overlays));
    }
    return result;
}
