#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class SettingsSuite;
} // namespace fnd
namespace maps {
class MapView;
} // namespace maps
namespace kit {
class SideMenuContainer;
} // namespace kit
namespace ui {
class ActivityIndicatorView;
class View;
} // namespace ui
namespace maps {
struct Coordinate;
} // namespace maps
class CalloutView;
class KRProfileRequestDelegate;
class KRSpot;
class KRSpotSetRequestDelegate;

// What a layer of the map screen needs of the screen that owns it. A layer
// reaches the screen only through this, so that it depends on the few things
// it uses rather than on the whole screen.
//
// Main thread only.
class MapLayerHost {
public:
    // The screen's map; none before the view has loaded.
    virtual const std::shared_ptr<maps::MapView>& map() const = 0;
    // The display mode now applied.
    virtual std::string mode() const = 0;
    // The user's settings the layers read and write.
    virtual std::shared_ptr<fnd::SettingsSuite> settings() const = 0;
    // The screen's view once it has loaded, for a layer's own controls; none
    // before.
    virtual std::shared_ptr<ui::View> loadedView() = 0;
    // The height of the navigation bar the screen sits under; none outside one.
    virtual std::optional<double> navigationBarHeight() const = 0;
    // The side-menu container around the screen, whose right-hand panel
    // shows a station page; none outside one.
    virtual std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const = 0;
    // The callout content a forecast point shows, made on first use.
    virtual CalloutView& forecastPointCallout() = 0;
    // The spinner shown while the loop's frames load; none before the view
    // has loaded.
    virtual const std::shared_ptr<ui::ActivityIndicatorView>& radarActivityIndicator() const = 0;
    // Sets the navigation bar's buttons for the mode.
    virtual void preconfigBarButtons() = 0;
    // Shows the tap hint where the mode offers it and the user has not yet
    // put it away for good.
    virtual void showHelperInfoWindow() = 0;
    // Places the tap hint below whatever bar is shown at the top.
    virtual void placeHelperInfoWindow() = 0;
    // How far down from the map's top edge the legend bar covers the map; 0
    // while no bar shows.
    virtual double mapTopUnderLegend() const = 0;
    // How far up from the map's bottom edge the bars over its foot (the
    // forecast toolbar, the loop player's controls) cover the map; 0 while
    // none shows.
    virtual double mapBottomUnderBars() const = 0;
    // Replaces the spot markers by `spots`, keeping the selected one.
    virtual void setSpotSet(const std::vector<std::shared_ptr<KRSpot>>& spots) = 0;
    // Receives the active profile's replies.
    virtual std::shared_ptr<KRProfileRequestDelegate> profileReceiver() = 0;
    // The screen's title in its navigation bar.
    virtual void showNavigationTitle(const std::string& title) = 0;
    // Receives the fresh data of a selected spot.
    virtual std::shared_ptr<KRSpotSetRequestDelegate> spotSetReceiver() = 0;
    // Asks for the selected forecast point's model values.
    virtual void fetchForecastPointData() = 0;
    // Shows the open forecast point's callout loading again and asks for its
    // values.
    virtual void refreshForecastPointCallout() = 0;
    // Opens the station page of a tapped place.
    virtual void executeNowcast(const maps::Coordinate& coordinate) = 0;
    // Takes the tap hint away, for good when `remember`.
    virtual void hideHelperInfoWindow(bool remember) = 0;
    // Stores the region the map shows as the one it shows again after a
    // restart.
    virtual void saveMapRegionToDisk() = 0;

protected:
    ~MapLayerHost() = default;
};
