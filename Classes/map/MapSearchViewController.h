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
namespace gfx {
class Image;
class ImageContext;
} // namespace gfx
namespace kit {
class PopoverController;
class SideMenuContainer;
} // namespace kit
namespace maps {
class MapView;
class Overlay;
struct Coordinate;
} // namespace maps
namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class Label;
class PanGestureRecognizer;
class TableView;
class TableViewCell;
class TapGestureRecognizer;
class Toolbar;
class View;
struct IndexPath;
} // namespace ui
class ImageMapOverlay;
class KRSpot;
class Model;
class ModelRun;
class ModelSet;
class OverlayImage;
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
// layers) and MapSearchViewControllerAnnotations.cpp (views for
// annotations).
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

    // ---- what the screen's other layers fill in ----------------------------------------------
    // The loop player, the legend, the forecast picture and toolbar, the
    // onsite pins, the tap hint and the profile spots live in their own
    // layers; the screen calls them at the points its life cycle needs them.
    virtual void stopRadarAnimator() {}
    virtual void tearDownRadarLoop() {}
    virtual void loadLoopFrames([[maybe_unused]] bool satellite) {}
    virtual void refreshLegendView() {}
    virtual void hideLegendView() {}
    virtual void createForecastToolbar();
    virtual void removeForecastToolbar();
    virtual void adjustToolbarAndMetaLabel();
    virtual void getOnSiteReports() {}
    virtual void removeOnsiteReportAnnotations() {}
    // The open callout follows the selected spot's fresh data.
    virtual void refreshSelectedSpotCallout([[maybe_unused]] const std::shared_ptr<KRSpot>& spot) {}
    virtual void showHelperInfoWindow() {}
    virtual void hideHelperInfoWindow([[maybe_unused]] bool remember) {}
    virtual void reloadProfileData() {}
    virtual void getAvailableModels();
    virtual void addForecastMapToView();
    virtual void removeCalloutAnnotation() {}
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

    // ---- forecast map and its toolbar --------------------------------------------------------
    // In the forecast modes the map shows the server's picture of one model,
    // parameter and time step over exactly the visible map; a toolbar along
    // the bottom steps through the time steps and a label names the model and
    // its run (MapSearchViewControllerForecast.cpp).
    //
    // The time-step list of the active model, one "yyyy-MM-dd HH:mm:ssZZZ" per
    // step in the area's zone, and the day of each step ("ddMMyyyy"); returns
    // the label of each step ("EEE d MMM h a z (+N hrs)"). Empty when the runs
    // give no step.
    std::vector<std::string> calcTimeStepsFromModelRuns(const std::vector<std::shared_ptr<ModelRun>>& runs,
                                                        const std::string& timeZone, std::int32_t modelId);
    // The name of the run that holds step `index`, or "".
    std::string modelRunFromModelIndex(std::int32_t index);
    // The model the forecast modes show: -1 outside "wind_forecast_custom",
    // else the stored id (0 or absent read as -1, written back with
    // `writeBack`).
    std::int32_t activeModelId(bool writeBack);
    // The first model of the area's set with that id; none without one.
    std::shared_ptr<Model> activeModel(std::int32_t modelId) const;
    const std::vector<std::string>& validModelTimeSteps() const { return _validModelTimeSteps; }
    const std::vector<std::string>& validModelMetaLabels() const { return _validModelMetaLabels; }
    std::int32_t currentModelTimeStep() const { return _currentModelTimeStep; }
    const std::shared_ptr<gfx::Image>& tempForecastMapImage() const { return tempForecastMapImage_; }
    void setTempForecastMapImage(std::shared_ptr<gfx::Image> image) {
        tempForecastMapImage_ = std::move(image);
    }
    const std::shared_ptr<OverlayImage>& forecastOverlayImage() const { return overlayImage; }
    const std::shared_ptr<ImageMapOverlay>& forecastMapOverlay() const { return imageMapOverlay; }
    // How many model or picture fetches of any screen are still away.
    static int forecastFetchesInFlight();

    // The toolbar: a square transparent canvas of 44 points at the screen's
    // scale, and the white arrow drawn on it, pointing left.
    std::unique_ptr<gfx::ImageContext> createContext();
    std::shared_ptr<gfx::Image> createBackArrowImageRef();
    void decrementTimeStep();
    void incrementTimeStep();
    // Opens the chooser of time steps in a popover pointing at `sender`.
    void showAvailableTimeSteps(ui::BarButtonItem& sender);
    // The chooser's table.
    long numberOfSectionsInTableView(ui::TableView& tableView);
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section);
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath);
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
    const std::shared_ptr<ui::Toolbar>& forecastToolBar() const { return _forecastToolBar; }
    const std::shared_ptr<ui::Label>& metaLabel() const { return _metaLabel; }
    const std::shared_ptr<ui::BarButtonItem>& timeStepButton() const { return _timeStepButton; }
    const std::shared_ptr<ui::BarButtonItem>& backArrowButton() const { return backButton; }
    const std::shared_ptr<ui::BarButtonItem>& forwardArrowButton() const { return forwardButton; }
    const std::shared_ptr<kit::PopoverController>& popoverControllerTime() const {
        return _popoverControllerTime;
    }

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

    // ---- forecast map and its toolbar ----
    void applyAvailableModels(std::uint64_t generation, const std::shared_ptr<ModelSet>& modelSet,
                              const std::string& failure);
    void applyActiveModel(const Model& model, const std::string& timeZone);
    void placeForecastMap(std::uint64_t generation, std::shared_ptr<gfx::Image> picture);
    void removeForecastMapOverlays();
    void refreshForecastLabelAndButton();
    void enableTimeStepArrows();
    std::int32_t storedTimeStepPosition() const;
    std::vector<std::string> timeStepLabelsOfActiveModel();
    std::vector<std::string> _validModelTimeSteps;
    std::vector<std::string> _validModelMetaLabels;
    std::int32_t _currentModelTimeStep = 0;
    std::shared_ptr<OverlayImage> overlayImage;
    std::shared_ptr<ImageMapOverlay> imageMapOverlay;
    std::shared_ptr<gfx::Image> tempForecastMapImage_;
    // Loads overlap as the map moves; only the newest region's models and
    // picture are applied.
    std::uint64_t forecastModelsGeneration_ = 0;
    std::uint64_t forecastMapGeneration_ = 0;
    std::shared_ptr<ui::Toolbar> _forecastToolBar;
    std::shared_ptr<ui::Label> _metaLabel;
    std::shared_ptr<ui::BarButtonItem> _timeStepButton;
    std::shared_ptr<ui::BarButtonItem> backButton;
    std::shared_ptr<ui::BarButtonItem> forwardButton;
    std::shared_ptr<kit::PopoverController> _popoverControllerTime;
};
