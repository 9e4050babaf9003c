#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRAPISpotSearchRequest.h"
#include "Classes/shell/MapSearchScreen.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace fnd {
class SettingsSuite;
struct Notification;
} // namespace fnd
namespace kit {
class SideMenuContainer;
}
namespace maps {
class MapView;
class Overlay;
struct Coordinate;
} // namespace maps
namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class PanGestureRecognizer;
class TapGestureRecognizer;
class View;
} // namespace ui
class CalloutMapAnnotation;
class CalloutView;
class KRAPIGraphGetGraphRequest;
class KRAPIGraphGetGraphRequestDelegate;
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
// holds that loading back until it lifts. Replies are told apart by
// generation: a reply to an older region never replaces newer markers.
//
// Its operations are grouped in files of their own:
// MapSearchViewController.cpp (modes, bars, life cycle, saved region),
// MapSearchViewControllerRegion.cpp (region changes, spot replies, tile
// layers), MapSearchViewControllerAnnotations.cpp (views for annotations)
// and MapSearchViewControllerSelection.cpp (selection, callouts, the
// callout's graph and the station panel).
//
// Main thread only.
class MapSearchViewController : public ui::ViewController,
                                public MapSearchScreen,
                                public maps::MapViewDelegate,
                                public KRSearchRequestDelegate,
                                public KRSpotSetRequestDelegate {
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
    std::optional<CenterAndZoom> currentCenterAndZoom() const override;

    // ---- the map and the screen's parts -----------------------------------------------
    const std::shared_ptr<maps::MapView>& map() const { return mapView_; }
    bool isVisible() const { return isVisible_; }
    bool dragInProgress() const { return dragInProgress_; }
    const std::vector<std::shared_ptr<ui::BarButtonItem>>& barButtonItemsArray() const {
        return barButtonItemsArray_;
    }
    std::vector<std::shared_ptr<ui::BarButtonItem>> initialNavBarButtonsSet() const;
    std::vector<std::shared_ptr<ui::BarButtonItem>> spiningNavBarButtonsSet() const;
    const std::shared_ptr<ui::ActivityIndicatorView>& radarActivityIndicator() const {
        return radarActivityIndicator_;
    }
    const std::shared_ptr<ui::View>& emptyProfileView() const { return emptyProfileView_; }
    const std::shared_ptr<ui::PanGestureRecognizer>& mapPanRecognizer() const { return mapPanRecognizer_; }
    const std::shared_ptr<WildcardGestureRecognizer>& touchTracker() const { return touchTracker_; }
    // The marker whose callout is open; its annotation stays across reloads.
    const std::shared_ptr<maps::AnnotationView>& selectedAnnotationView() const {
        return selectedAnnotationView_;
    }
    void setSelectedAnnotationView(std::shared_ptr<maps::AnnotationView> view) {
        selectedAnnotationView_ = std::move(view);
    }
    // The side-menu container around the screen's navigation controller.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;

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
    void preconfigBarButtons();
    // Applies a pending mode change in full (the side menu has closed).
    void applyModeChange();
    void customize();
    void adjustMapView();
    void refreshMap();
    void showMenu();
    void showLayers();
    void saveMapRegionToDisk();
    void zoomToFitMapAnnotations(maps::MapView& mapView);
    void setMapCenterPoint(const maps::Coordinate& center);
    // The side-menu container's state events: a close applies a pending mode.
    void menuStateEventOccurred(const fnd::Notification& notification);

    // ---- region changes and spot sets -------------------------------------------------
    static std::int32_t zoomScaleToZoomLevel(double zoomScale);
    static float zoomScaleToZoomLevelFractional(double zoomScale);
    void mapViewRegionWillChangeAnimated(maps::MapView& mapView, bool animated) override;
    void mapViewRegionDidChangeAnimated(maps::MapView& mapView, bool animated) override;
    void setSpotSet(const SpotList& spots);
    void searchRequestSucceeded(KRAPISpotSearchRequest& request) override;
    void searchRequestFailed() override;
    void spotSetRequestSucceeded(KRAPISpotRequest& request) override;
    void spotSetRequestFailed() override {}
    void setMapOverlays();
    void hideEmptyProfileView();
    // How many region requests were sent; a reply of an older one is dropped.
    std::uint64_t regionRequestGeneration() const { return regionRequestGeneration_; }

    // ---- annotation views ----------------------------------------------------------------
    std::shared_ptr<maps::AnnotationView>
    mapViewViewForAnnotation(maps::MapView& mapView,
                             const std::shared_ptr<maps::Annotation>& annotation) override;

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
    // The two answers of the station callout's graph request. Replies that
    // belong to a callout since closed or moved on never reach them.
    void graphRequestSucceeded(KRAPIGraphGetGraphRequest& request);
    void graphRequestFailed();
    const std::shared_ptr<CalloutMapAnnotation>& calloutAnnotation() const { return calloutAnnotation_; }
    void setCalloutAnnotation(std::shared_ptr<CalloutMapAnnotation> annotation) {
        calloutAnnotation_ = std::move(annotation);
    }
    std::int32_t annotationType() const { return annotationType_; }
    void setAnnotationType(std::int32_t type) { annotationType_ = type; }
    const std::string& formattedReportText() const { return formattedReportText_; }
    const std::shared_ptr<CalloutView>& calloutView() const { return calloutView_; }
    const std::shared_ptr<CalloutView>& calloutView1() const { return calloutView1_; }
    const std::shared_ptr<CalloutView>& calloutView2() const { return calloutView2_; }
    // Counts the callouts opened and closed; a graph reply of an earlier one
    // is dropped.
    std::uint64_t calloutGeneration() const { return calloutGeneration_; }

    // ---- what the screen's other layers fill in ----------------------------------------------
    // The loop player, the legend, the forecast picture and toolbar, the
    // onsite pins, the tap hint and the profile spots live in their own
    // layers; the screen calls them at the points its life cycle needs them.
    virtual void stopRadarAnimator() {}
    virtual void tearDownRadarLoop() {}
    virtual void loadLoopFrames([[maybe_unused]] bool satellite) {}
    virtual void refreshLegendView() {}
    virtual void hideLegendView() {}
    virtual void createForecastToolbar() {}
    virtual void removeForecastToolbar() {}
    virtual void adjustToolbarAndMetaLabel() {}
    virtual void getOnSiteReports() {}
    virtual void removeOnsiteReportAnnotations() {}
    // The open callout follows the selected spot's fresh data.
    virtual void refreshSelectedSpotCallout(const std::shared_ptr<KRSpot>& spot);
    virtual void showHelperInfoWindow() {}
    virtual void hideHelperInfoWindow([[maybe_unused]] bool remember) {}
    virtual void reloadProfileData() {}
    virtual void getAvailableModels() {}
    virtual void addForecastMapToView() {}
    virtual void removeCalloutAnnotation();
    virtual void didDragMap([[maybe_unused]] ui::PanGestureRecognizer& recognizer) {}
    virtual void handleHoldGesture([[maybe_unused]] ui::TapGestureRecognizer& recognizer) {}
    // The tile layers chosen in the settings; none until those layers exist.
    virtual std::shared_ptr<maps::Overlay> makeNauticalChartOverlay() { return nullptr; }
    virtual std::shared_ptr<maps::Overlay> makeSeaSurfaceTemperatureOverlay() { return nullptr; }
    // A tap on the bare forecast map drops a point there and asks for its
    // forecast; the forecast-point callout then asks for the point's model
    // values.
    virtual void executeNowcast([[maybe_unused]] const maps::Coordinate& coordinate) {}
    virtual void fetchForecastPointData() {}
    // An onsite report's pin shows the reported wind as a server-drawn bubble.
    virtual void setOnsitePinImage([[maybe_unused]] maps::AnnotationView& pinView,
                                   [[maybe_unused]] const OnsiteReportAnnotation& report) {}
    // The legend follows the mode and the layers shown.
    virtual void updateLegendVisibility() {}

protected:
    std::shared_ptr<fnd::SettingsSuite> suite() const;

private:
    std::shared_ptr<MapSearchViewController> self();
    void setRightButtons(bool loading);
    bool isPresentingAnotherScreen() const;
    // The shared banner over the side-menu container; `keepToolbarRoom` in
    // the forecast modes.
    void requestAdBanner(bool keepToolbarRoom);
    void sendScreenView(const std::string& format);
    void restoreRegion();
    void centreActivityIndicator();
    void sendRegionRequest(bool nowcast);
    void removeSpotAnnotations(bool keepSelected);
    void recordInContainer(const std::function<void(class MapContainerOptions&)>& change);
    void showEmptyProfileView();

    std::shared_ptr<maps::MapView> mapView_;
    std::string mode_;
    bool modeChanged_ = false;
    float latitude_ = 0;
    float longitude_ = 0;
    std::int32_t zoomLevel_ = 0;
    bool isVisible_ = false;
    std::shared_ptr<ui::PanGestureRecognizer> mapPanRecognizer_;
    bool dragInProgress_ = false;
    std::vector<std::shared_ptr<ui::BarButtonItem>> barButtonItemsArray_;
    std::shared_ptr<ui::ActivityIndicatorView> radarActivityIndicator_;
    std::shared_ptr<ui::View> emptyProfileView_;
    std::shared_ptr<ui::TapGestureRecognizer> tapRecognizer_;
    std::shared_ptr<WildcardGestureRecognizer> touchTracker_;
    std::shared_ptr<maps::AnnotationView> selectedAnnotationView_;
    bool updateSpotsOnMapRegionChange_ = false;
    std::uint64_t regionRequestGeneration_ = 0;
    std::weak_ptr<KRAPISpotSearchRequest> latestRegionRequest_;
    std::vector<std::shared_ptr<maps::Overlay>> settingOverlays_;

    // ---- selection and callouts ------------------------------------------------------------
    std::shared_ptr<maps::AnnotationView>
    calloutContainerForAnnotation(maps::MapView& mapView,
                                  const std::shared_ptr<maps::Annotation>& annotation);
    std::shared_ptr<maps::AnnotationView>
    onsiteReportPinForAnnotation(maps::MapView& mapView, const std::shared_ptr<maps::Annotation>& annotation);
    void placeCalloutAnnotation(const maps::AnnotationView& selected);
    void fillStationCallout(CalloutView& content);
    void queueCalloutGraphRequest();
    void beginCalloutGeneration();
    void showStationPageInRightPanel();
    void retrieveForecastAt(const maps::Coordinate& coordinate);
    std::shared_ptr<CalloutMapAnnotation> calloutAnnotation_;
    std::int32_t annotationType_ = kAnnotationTypeSpot;
    std::string formattedReportText_;
    std::shared_ptr<CalloutView> calloutView_;
    std::shared_ptr<CalloutView> calloutView1_;
    std::shared_ptr<CalloutView> calloutView2_;
    std::uint64_t calloutGeneration_ = 0;
    // Receives the graph replies of the present callout; replaced with each
    // new callout so that replies of earlier ones find no receiver.
    std::shared_ptr<KRAPIGraphGetGraphRequestDelegate> calloutGraphReceiver_;
};
