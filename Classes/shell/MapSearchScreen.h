#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class View;
class ViewController;
} // namespace ui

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
    // The mode shown; empty before the screen has one.
    virtual std::string mode() const { return {}; }
    virtual void setModeChanged([[maybe_unused]] bool changed) {}
    virtual void setLatitude([[maybe_unused]] float latitude) {}
    virtual void setLongitude([[maybe_unused]] float longitude) {}
    virtual void setZoomLevel([[maybe_unused]] std::int64_t zoomLevel) {}
    // Shows the stored centre and zoom, else the stored "savedMapRegion".
    virtual void refreshMapRegionFromDisk() {}

    // Writes what the map shows now into the active map view: its centre,
    // zoom, background, mode and layers, so that a save keeps the map as it
    // is on screen.
    virtual void recordViewInActiveMapContainer() {}
    // Closes the dialog the map has open (its search, or the name of a map
    // to save) as its Cancel button does: nothing is searched or saved.
    virtual void cancelOpenDialog() {}
    // The screen from which the first-run wizard is presented; none before
    // the map screen exists.
    virtual std::shared_ptr<ui::ViewController> viewController() { return nullptr; }
};
