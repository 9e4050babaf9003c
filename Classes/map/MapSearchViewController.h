#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/map/MapCalloutLayer.h"
#include "Classes/map/MapForecastPictureLayer.h"
#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapLegendLayer.h"
#include "Classes/map/MapOnsiteLayer.h"
#include "Classes/map/MapPointForecastLayer.h"
#include "Classes/map/MapProfileLayer.h"
#include "Classes/map/MapRadarLoopLayer.h"
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"
#include "Classes/server/KRAPISpotSearchRequest.h"
#include "Classes/shell/MapSearchScreen.h"
#include "platform/foundation/ReplyScope.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/maps/PositionFinder.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace fnd {
class SettingsSuite;
struct Notification;
} // namespace fnd
namespace kit {
class SideMenuContainer;
} // namespace kit
namespace maps {
class LocationManager;
class MapView;
class Overlay;
class OverlayView;
struct Coordinate;
} // namespace maps
namespace ui {
class ActivityIndicatorView;
class AlertView;
class BarButtonItem;
class GestureRecognizer;
class Label;
class PanGestureRecognizer;
class TapGestureRecognizer;
class View;
} // namespace ui
class CalloutView;
class KRSpot;
class OnsiteReportAnnotation;
class WildcardGestureRecognizer;

// The application's central screen: one map whose display mode decides what
// it shows, which bar buttons it offers and what a change of the visible
// region loads. Made once at launch and kept for the life of the process.
//
// Every change of the visible region works out the screen's zoom level and
// loads, by mode and layer settings, the spots of the visible box; their
// reply replaces the spot markers, keeping the one the user selected. A
// finger on the map (the setting "mapMoving", kept by the touch tracker)
// holds that loading back until it lifts. A reply to an older region never
// replaces newer markers.
//
// The screen owns its layers, each a class of its own with its state, its
// requests and the scope its replies are bound to: MapOnsiteLayer (the
// onsite-report pins), MapForecastPictureLayer (the forecast picture, its
// toolbar and time-step chooser), MapPointForecastLayer (a forecast
// point's values and the nowcast), MapRadarLoopLayer (the radar and
// satellite loop), MapLegendLayer (the legend bar), MapCalloutLayer (the
// selection, its callout and the station page in the right-hand panel) and
// MapProfileLayer (the "profiles" mode's spots and empty notice). They
// reach the screen only through MapLayerHost; the screen's own operations,
// named as before, hand the work to them and tell them of each change of
// mode.
//
// Main thread only.
class MapSearchViewController : public ui::ViewController,
                                public MapSearchScreen,
                                public maps::MapViewDelegate,
                                public KRSearchRequestDelegate,
                                public KRProfileRequestDelegate,
                                public ui::AlertViewDelegate,
                                private MapLayerHost {
public:
    using SpotList = std::vector<std::shared_ptr<KRSpot>>;

    explicit MapSearchViewController(fnd::Passkey);
    ~MapSearchViewController() override;

    // The base initialiser and nothing else; the view is set up when it loads.
    static std::shared_ptr<MapSearchViewController> initWithNibName(const std::string& nibName);

    std::string className() const override;

    // ---- display modes --------------------------------------------------------------
    static constexpr const char* kModeWindObs = "wind_obs";
    static constexpr const char* kModeNowcast = "nowcast";
    static constexpr const char* kModeCustomize = "customize";
    static constexpr const char* kModeRadar = "radar";
    static constexpr const char* kModeSatellite = "satellite";
    static constexpr const char* kModeSst = "sst";
    static constexpr const char* kModeOnsite = "onsite";
    static constexpr const char* kModeProfiles = "profiles";
    static constexpr const char* kModeWindForecast = "wind_forecast";
    static constexpr const char* kModeWindForecastCustom = "wind_forecast_custom";
    static bool isForecastMode(const std::string& mode);

    // The indexes into barButtonItemsArray() of the right-hand buttons, the
    // first standing at the right edge: at rest, while loading, and in
    // "profiles" mode (which has no loading set of its own).
    static std::vector<int> rightButtonIndexes(const std::string& mode, bool loading);

    // The layer settings that Customize writes for a mode before it opens its
    // form; a layer left out keeps its value.
    struct CustomizeSettings {
        std::int64_t customizeMode = 1;
        std::optional<std::int64_t> weatherStations;
        std::optional<std::int64_t> virtualStations;
        std::optional<std::int64_t> onsiteReports;
        std::optional<std::int64_t> sstLayer;
        std::optional<std::int64_t> radarLayer;
    };
    static CustomizeSettings customizeSettingsForMode(const std::string& mode);

    // ---- MapSearchScreen --------------------------------------------------------------
    // The screen's view (the shell animates its confirmations over it).
    std::shared_ptr<ui::View> mapView() override;
    std::string mode() const override { return mode_; }
    // A different mode marks a pending change and clears the current spot;
    // nothing changes on screen until the change is applied.
    void setMode(const std::string& mode) override;
    bool modeChanged() const { return modeChanged_; }
    void setModeChanged(bool changed) override { modeChanged_ = changed; }
    float latitude() const { return latitude_; }
    void setLatitude(float latitude) override { latitude_ = latitude; }
    float longitude() const { return longitude_; }
    void setLongitude(float longitude) override { longitude_ = longitude; }
    std::int32_t zoomLevel() const { return zoomLevel_; }
    void setZoomLevel(std::int64_t zoomLevel) override { zoomLevel_ = static_cast<std::int32_t>(zoomLevel); }
    void refreshMapRegionFromDisk() override;
    void recordViewInActiveMapContainer() override;

    // ---- the map and the screen's parts -----------------------------------------------
    const std::shared_ptr<maps::MapView>& map() const override { return mapView_; }
    bool isVisible() const { return isVisible_; }
    bool dragInProgress() const { return dragInProgress_; }
    const std::vector<std::shared_ptr<ui::BarButtonItem>>& barButtonItemsArray() const {
        return barButtonItemsArray_;
    }
    std::vector<std::shared_ptr<ui::BarButtonItem>> initialNavBarButtonsSet() const;
    std::vector<std::shared_ptr<ui::BarButtonItem>> spiningNavBarButtonsSet() const;
    const std::shared_ptr<ui::ActivityIndicatorView>& radarActivityIndicator() const override {
        return radarActivityIndicator_;
    }
    const std::shared_ptr<ui::PanGestureRecognizer>& mapPanRecognizer() const { return mapPanRecognizer_; }
    const std::shared_ptr<WildcardGestureRecognizer>& touchTracker() const { return touchTracker_; }
    // The side-menu container around the screen's navigation controller.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const override;

    // ---- life cycle ----------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(fnd::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // ---- modes, bars and actions -----------------------------------------------------------
    void configureUIForMode();
    void preconfigBarButtons() override;
    // Applies a pending mode change in full (the side menu has closed).
    void applyModeChange();
    // The steps every change of mode takes, from deselecting to stopping the loop.
    void resetForMode();
    void customize();
    void adjustMapView();
    void refreshMap();
    void showMenu();
    void showLayers();
    void saveMapRegionToDisk() override;
    void zoomToFitMapAnnotations(maps::MapView& mapView);
    void setMapCenterPoint(const maps::Coordinate& center);
    // The side-menu container's state events: a close applies a pending mode.
    void menuStateEventOccurred(const fnd::Notification& notification);

    // ---- region changes and spot sets -------------------------------------------------
    static std::int32_t zoomScaleToZoomLevel(double zoomScale);
    static float zoomScaleToZoomLevelFractional(double zoomScale);
    void mapViewRegionWillChangeAnimated(maps::MapView& mapView, bool animated) override;
    void mapViewRegionDidChangeAnimated(maps::MapView& mapView, bool animated) override;
    void setSpotSet(const SpotList& spots) override;
    void searchRequestSucceeded(KRAPISpotSearchRequest& request) override;
    void searchRequestFailed() override;
    void spotSetRequestSucceeded(KRAPISpotRequest& request) override;
    void spotSetRequestFailed() override {}
    void setMapOverlays();

    // ---- annotation views ----------------------------------------------------------------
    std::shared_ptr<maps::AnnotationView>
    mapViewViewForAnnotation(maps::MapView& mapView,
                             const std::shared_ptr<maps::Annotation>& annotation) override;

    // ---- tile and image overlays (MapSearchViewControllerOverlays.cpp) --------------------
    // The forecast picture gets its picture view while the screen holds a
    // picture (none otherwise); every other overlay is drawn as tiles.
    std::shared_ptr<maps::OverlayView>
    mapViewViewForOverlay(maps::MapView& mapView, const std::shared_ptr<maps::Overlay>& overlay) override;

    // ---- selection and callouts ------------------------------------------------------------
    // Selecting a marker or pin adds the one callout annotation at its
    // place; the map then asks for the callout's view, which is filled from
    // the latest selection (annotationType, formattedReportText) and the
    // application's current spot. A spot selection also makes the spot
    // current and puts the station page into the right-hand panel.
    static constexpr std::int32_t kAnnotationTypeSpot = 0;
    static constexpr std::int32_t kAnnotationTypeOnsiteReport = 1;
    static constexpr std::int32_t kAnnotationTypeMapPoint = 2;
    void
    mapViewDidAddAnnotationViews(maps::MapView& mapView,
                                 const std::vector<std::shared_ptr<maps::AnnotationView>>& views) override;
    void mapViewDidSelectAnnotationView(maps::MapView& mapView,
                                        const std::shared_ptr<maps::AnnotationView>& view) override;
    void mapViewDidDeselectAnnotationView(maps::MapView& mapView,
                                          const std::shared_ptr<maps::AnnotationView>& view) override;
    void mapViewAnnotationViewCalloutAccessoryControlTapped(maps::MapView& mapView,
                                                            maps::AnnotationView& view,
                                                            ui::Control& control) override;

    // ---- what the screen's other layers fill in ----------------------------------------------
    // The loop player, the legend, the forecast picture and toolbar, the
    // onsite pins, the tap hint and the profile spots live in their own
    // layers; the screen calls them at the points its life cycle needs them.
    // These few steps are the screen's own, so that a screen made for a test
    // may stand in for them.
    virtual void stopRadarAnimator();
    virtual void removeCalloutAnnotation();
    virtual void handleHoldGesture(ui::TapGestureRecognizer& recognizer);
    // The tile layers chosen in the settings.
    virtual std::shared_ptr<maps::Overlay> makeNauticalChartOverlay();
    virtual std::shared_ptr<maps::Overlay> makeSeaSurfaceTemperatureOverlay();
    // A tap on the bare forecast map drops a point there and asks for its
    // forecast; the forecast-point callout then asks for the point's model
    // values.
    void executeNowcast(const maps::Coordinate& coordinate) override;
    void fetchForecastPointData() override;
    void refreshForecastPointCallout() override;
    // An onsite report's pin shows the reported wind as a server-drawn bubble.
    virtual void setOnsitePinImage(maps::AnnotationView& pinView, const OnsiteReportAnnotation& report);
    // The legend follows the mode and the layers shown.
    virtual void updateLegendVisibility();

    // ---- point forecast and nowcast ----------------------------------------------------
    // In the forecast modes a tap on the bare map drops a forecast point (a
    // spot without ids) and selects it; its callout then shows the model's
    // values at the point for the active time step, and the nowcast opens
    // the station page of a tapped place (MapPointForecastLayer).
    //
    // The forecast-point spot for a tapped coordinate, named "(lat,lon)".
    static std::shared_ptr<KRSpot> forecastPointSpot(const maps::Coordinate& coordinate);

    // ---- commands: notifications, side-menu events, token, onsite report, drag -----------
    // "ActionSheetNotification", "AnnotationButtonAction", "ForecastModelID"
    // and "ForecastModelTimeStep" all arrive here.
    void receiveActionSheetNotification(const fnd::Notification& notification);
    void receiveTLTokenSet(const fnd::Notification& notification);
    void onSiteReportAction();
    void didDragMap(ui::PanGestureRecognizer& recognizer);
    // The screen's recognizers leave touches on controls (the callout's
    // buttons) alone, and work together with the map's own gestures.
    bool gestureRecognizerShouldReceiveTouch(const ui::GestureRecognizer& recognizer,
                                             const ui::View& touchView) const;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        const ui::GestureRecognizer& recognizer, const ui::GestureRecognizer& other) const;
    // Screens of other subsystems the commands open. An empty member shows a
    // plain page with the screen's title.
    struct Screens {
        // The onsite-report composer for the user's position.
        std::function<std::shared_ptr<ui::ViewController>(double latitude, double longitude)> onsiteReport;
        // The profile list, told of the screen it reports back to.
        std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<MapSearchViewController>&)>
            profileList;
    };
    static void setScreens(Screens screens);
    static const Screens& screens();

    // ---- search, profile mode, tap hint and saved maps ------------------------------------
    static constexpr long kSearchDialogTag = 100;
    static constexpr long kSaveMapDialogTag = 2;
    void search();
    void searchCurrentLocation();
    void getLocationAndSearch();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    // A text search failed: its transfer, or the server's reply (its region
    // requests' failed transfers go to searchRequestFailed).
    void textSearchFailed();
    void profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) override;
    void profileRequestFailed() override;
    void showHelperInfoWindow() override;
    void placeHelperInfoWindow() override;
    double mapTopUnderLegend() const override;
    double mapBottomUnderBars() const override;
    void hideHelperInfoWindow(bool remember) override;
    void saveMap();
    // Stores the visible map in the active map container and saves that as
    // a new saved map called `name`.
    void saveMapWithName(const std::string& name);
    void showProfileList();
    void favoritesSearchForSpots();
    const std::shared_ptr<ui::View>& helperInfoView() const { return helperInfoView_; }
    const std::shared_ptr<maps::LocationManager>& locationManager() const {
        return positionFinder_.manager();
    }
    // The dialog last opened (search or save map), while it is up.
    std::shared_ptr<ui::AlertView> openDialog() const { return openDialog_.lock(); }
    void cancelOpenDialog() override;
    // The map is itself the screen the shell puts at the centre.
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }

    // ---- the layers ------------------------------------------------------------------------
    // Each layer's own interface, for whoever works with one part of the map
    // (the shell, tests); the screen itself tells them of its life cycle and
    // of each change of mode.
    MapCalloutLayer& calloutLayer() { return *calloutLayer_; }
    const MapCalloutLayer& calloutLayer() const { return *calloutLayer_; }
    MapForecastPictureLayer& forecastLayer() { return *forecastLayer_; }
    const MapForecastPictureLayer& forecastLayer() const { return *forecastLayer_; }
    MapLegendLayer& legendLayer() { return *legendLayer_; }
    const MapLegendLayer& legendLayer() const { return *legendLayer_; }
    MapOnsiteLayer& onsiteLayer() { return *onsiteLayer_; }
    MapPointForecastLayer& pointForecastLayer() { return *pointForecastLayer_; }
    MapProfileLayer& profileLayer() { return *profileLayer_; }
    const MapProfileLayer& profileLayer() const { return *profileLayer_; }
    MapRadarLoopLayer& radarLoopLayer() { return *radarLoopLayer_; }
    const MapRadarLoopLayer& radarLoopLayer() const { return *radarLoopLayer_; }

protected:
    std::shared_ptr<fnd::SettingsSuite> suite() const;

private:
    MapLayerHost& layerHost();
    std::shared_ptr<fnd::SettingsSuite> settings() const override { return suite(); }
    std::shared_ptr<ui::View> loadedView() override;
    std::optional<double> navigationBarHeight() const override;
    std::shared_ptr<MapSearchViewController> self();
    void setRightButtons(bool loading);
    bool isPresentingAnotherScreen() const;
    // The shared banner over the side-menu container; `keepToolbarRoom` in
    // the forecast modes.
    void requestAdBanner(bool keepToolbarRoom);
    bool bannerBelongsElsewhere() const;
    // The removal of the old orientation's banner that a turn queues, run
    // once: from the queue, or at the end of the turn if it has not run yet.
    void removeBannerBeforeTurn();
    bool isRootOfItsNavigation() const;
    // Sets the map's frame around the banner; true when it changed.
    bool fitMapAroundBanner();
    // Runs `move`, which moves the map for the callout or not (its answer),
    // as the callout's move rather than the user's.
    void moveForCallout(const std::function<bool()>& move);
    void keepCalloutInView();
    void keepCalloutInSightWhole();
    void sendScreenView(const std::string& format);
    void restoreRegion();
    void centreActivityIndicator();
    void sendRegionRequest(bool nowcast);
    // Replies to the region requests already sent no longer apply.
    void dropRegionReplies();
    void removeSpotAnnotations(bool keepSelected);
    void recordInContainer(const std::function<void(class MapContainerOptions&)>& change);
    // commands
    void registerForCommands();
    void installGestureAnswers(ui::GestureRecognizer& recognizer);
    void centreOnActiveMapContainer(bool logRejectedRegion);
    void fullRefresh();
    void reloadMapContent();
    void removeForecastPictureOverlays();
    void saveCurrentSpotToProfile();
    void saveCurrentSpotOnDevice(const std::shared_ptr<KRSpot>& spot);
    void presentModallyFromScreen(const std::shared_ptr<ui::ViewController>& screen);
    // search and profile mode
    void centreOnFix(const maps::Location& fix);
    void logLocationError(const maps::LocationError& error);
    void showTextSearchFailure();
    std::shared_ptr<KRProfileRequestDelegate> profileReceiver() override;
    void showNavigationTitle(const std::string& title) override;

    std::shared_ptr<maps::MapView> mapView_;
    std::string mode_;
    bool modeChanged_ = false;
    // Whether the tile layers were laid since the screen first appeared.
    bool layersBuilt_ = false;
    float latitude_ = 0;
    float longitude_ = 0;
    std::int32_t zoomLevel_ = 0;
    bool isVisible_ = false;
    bool bannerRemovalQueued_ = false;
    std::shared_ptr<ui::PanGestureRecognizer> mapPanRecognizer_;
    bool dragInProgress_ = false;
    std::vector<std::shared_ptr<ui::BarButtonItem>> barButtonItemsArray_;
    std::shared_ptr<ui::ActivityIndicatorView> radarActivityIndicator_;
    std::shared_ptr<ui::TapGestureRecognizer> tapRecognizer_;
    std::shared_ptr<WildcardGestureRecognizer> touchTracker_;
    bool updateSpotsOnMapRegionChange_ = false;
    // From a move that shows a new callout whole until its region change.
    bool movingForCallout_ = false;
    // Renewed with every region request sent and every change of mode, and
    // tracking the region's request: the request of an older region or mode
    // is cancelled, so its spots never replace the markers.
    fnd::ReplyScope regionReplies_;
    std::vector<std::shared_ptr<maps::Overlay>> settingOverlays_;
    // The radar and satellite loop.

    // ---- point forecast and nowcast ----
    void watchSelectionAtTouchDown();
    CalloutView& forecastPointCallout() override;
    std::shared_ptr<KRSpotSetRequestDelegate> spotSetReceiver() override;
    // What the map had selected when the present touch went down: the map
    // deselects on a bare tap before the screen's tap handler hears of it.
    bool hadSelectionAtTouchDown_ = false;

    // ---- the layers ------------------------------------------------------------------------------------
    std::unique_ptr<MapOnsiteLayer> onsiteLayer_;
    // Shared so that its toolbar's buttons and chooser may hold it weakly.
    std::shared_ptr<MapForecastPictureLayer> forecastLayer_;
    // Shared so that a nowcast's answer may find it still there.
    std::shared_ptr<MapPointForecastLayer> pointForecastLayer_;
    std::unique_ptr<MapRadarLoopLayer> radarLoopLayer_;
    // Shared so that its close button and pager may hold it weakly.
    std::shared_ptr<MapLegendLayer> legendLayer_;
    // Shared so that its graph replies may find it still there.
    std::shared_ptr<MapCalloutLayer> calloutLayer_;
    std::unique_ptr<MapProfileLayer> profileLayer_;
    // search, profile mode, tap hint and saved maps
    maps::PositionFinder positionFinder_;
    std::shared_ptr<ui::View> helperInfoView_;
    std::shared_ptr<ui::Label> helperInfoLabel_;
    std::weak_ptr<ui::AlertView> openDialog_;
    // Hears the text searches' answers, so that their failures are told
    // apart from the region requests'.
    std::shared_ptr<KRSearchRequestDelegate> textSearchReceiver_;

    std::shared_ptr<maps::AnnotationView>
    onsiteReportPinForAnnotation(maps::MapView& mapView, const std::shared_ptr<maps::Annotation>& annotation);
};
