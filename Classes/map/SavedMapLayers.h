#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace fnd {
class SettingsSuite;
}
class MapContainerOverlay;

// The layers a saved map records: those the map screen shows in its mode at
// the moment of saving. The active map view gathers layers as the map moves
// (marker kinds of every mode visited, the radar of a radar mode left long
// ago), so at a save they are taken again from what is on screen.
struct SavedMapLayers {
    // Marker kinds: 1 weather stations, 100 nowcast points.
    std::vector<int> markerCodes;
    bool radar = false;
    bool seaSurfaceTemperature = false;
    bool onsiteReports = false;
    bool nauticalCharts = false;
    // {"modelId", "param"}: the forecast model and the parameter the
    // forecast picture shows; none outside the forecast modes.
    std::optional<fnd::Value> forecast;

    // `mode` is one of the map screen's modes; `settings` holds the
    // Customize choices, the chart layer and the forecast's model and
    // parameter as the map reads them.
    static SavedMapLayers shownIn(const std::string& mode, const fnd::SettingsSuite& settings);

    // Puts these layers into `overlays` in place of the marker kinds, radar,
    // sea temperature, onsite reports, forecast and charts it holds; what the
    // map screen does not show (currents, other marker codes) stays as it is.
    void writeInto(MapContainerOverlay& overlays) const;

    bool operator==(const SavedMapLayers&) const = default;

private:
    std::vector<fnd::Value> markerList(std::vector<fnd::Value> stored) const;
};
