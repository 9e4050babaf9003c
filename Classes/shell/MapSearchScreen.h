#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class View;
}

// What the application shell asks of the one map screen. The map screen
// implements it; until it exists the shell works without one (no star
// animation, nothing to reposition).
class MapSearchScreen {
public:
    virtual ~MapSearchScreen() = default;

    // The screen's view, over which the save confirmation runs; none before
    // the view is loaded.
    virtual std::shared_ptr<ui::View> mapView() = 0;

    // One of "profiles", "wind_obs", "nowcast", "customize", "wind_forecast",
    // "wind_forecast_custom", "radar", "satellite", "sst", "onsite".
    virtual void setMode([[maybe_unused]] const std::string& mode) {}
    // The display mode set last; empty when the screen has none.
    virtual std::string mode() const { return {}; }
    virtual void setModeChanged([[maybe_unused]] bool changed) {}
    virtual void setLatitude([[maybe_unused]] float latitude) {}
    virtual void setLongitude([[maybe_unused]] float longitude) {}
    virtual void setZoomLevel([[maybe_unused]] std::int64_t zoomLevel) {}
    // Shows the stored centre and zoom, else the stored "savedMapRegion".
    virtual void refreshMapRegionFromDisk() {}
};
