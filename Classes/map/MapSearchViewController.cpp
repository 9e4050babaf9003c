/*
 * Runs the map screen: it holds the current mode, builds the navigation bar for it, fits the map
 * around the advertising banner and keeps the map's region between appearances. The drawing and
 * loading for each mode is left to layer objects, which reach back to the screen through
 * MapLayerHost. setMode only records a mode and whether a change is pending; applyModeChange, or
 * viewDidAppear the first time, makes it visible. Layout starts from the map's frame, and the
 * legend, the toolbar and an open callout are then placed against it. Moves made to show a callout
 * pass through moveForCallout, which marks them in movingForCallout_ so that they can be told from
 * the user's.
 */
#include "Classes/map/MapSearchViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "Classes/map/ImageAnimatorViewController.h"
#include "Classes/map/OnsiteReportAnnotation.h"
#include "Classes/map/WildcardGestureRecognizer.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapZoomRegion.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/kit/SpinnerView.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/InvalidRegionError.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapType.h"
#include "platform/maps/MapView.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Toolbar.h"

namespace {

constexpr const char* kSavedMapRegionKey = "savedMapRegion";
constexpr const char* kMapTypeKey = "map_type";
constexpr const char* kShouldCenterOnLocationKey = "should_center_on_location";
constexpr const char* kCustomizeModeKey = "customize_mode";
constexpr const char* kActiveMenuIdKey = "activeMenuId";
constexpr std::int64_t kObservationMapMenuId = 8;
constexpr std::int64_t kForecastMapMenuId = 10;
constexpr double kMapScreenZoomFitPadding = 30;
// Widens the fitted span by a tenth: pins 2 degrees apart get 2.2 degrees, a twentieth of the
// original span spare on each side.
constexpr double kMapScreenZoomFitStretch = 1.1;
constexpr int kMapCenterPointZoomLevel = 8;

// The images of the eight right-hand buttons, in their order; the last is
// the spinner's place and has none.
constexpr const char* kBarButtonImages[] = {"magnify", "locateme",         "containers_button", "star",
                                            "chat",    "nav_button_gears", "refresh_ico"};
// Also the number of image buttons, so a complete barButtonItemsArray_ holds kSpinnerButtonIndex +
// 1 = 8 items.
constexpr int kSpinnerButtonIndex = 7;

void postActionSheetNotification(const char* object) {
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", object);
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// forecastLayer_ must be declared before pointForecastLayer_, and that before calloutLayer_,
// because each is dereferenced to build the next. The layers get the host while the screen is
// still under construction, so their constructors must not call it.
MapSearchViewController::MapSearchViewController(fnd::Passkey key)
    : ui::ViewController(key), onsiteLayer_(std::make_unique<MapOnsiteLayer>(layerHost())),
      forecastLayer_(std::make_shared<MapForecastPictureLayer>(layerHost())),
      pointForecastLayer_(std::make_shared<MapPointForecastLayer>(layerHost(), *forecastLayer_)),
      radarLoopLayer_(std::make_unique<MapRadarLoopLayer>(layerHost())),
      legendLayer_(std::make_shared<MapLegendLayer>(layerHost())),
      calloutLayer_(std::make_shared<MapCalloutLayer>(layerHost(), *pointForecastLayer_)),
      profileLayer_(std::make_unique<MapProfileLayer>(layerHost())) {}

MapLayerHost& MapSearchViewController::layerHost() {
    return *this;
}

MapSearchViewController::~MapSearchViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

// loadView builds the view in code and does not read the name given here.
std::shared_ptr<MapSearchViewController>
MapSearchViewController::initWithNibName(const std::string& nibName) {
    auto screen = fnd::make<MapSearchViewController>();
    screen->setInterfaceFileName(nibName);
    return screen;
}

std::string MapSearchViewController::className() const {
    return "MapSearchViewController";
}

// Works only once a shared_ptr owns the screen, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<MapSearchViewController> MapSearchViewController::self() {
    return std::static_pointer_cast<MapSearchViewController>(shared_from_this());
}

std::shared_ptr<fnd::SettingsSuite> MapSearchViewController::suite() const {
    return KRAPI::userDefaults();
}

// ---- the mode table ---------------------------------------------------------------------

bool MapSearchViewController::isForecastMode(const std::string& mode) {
    return mode == kModeWindForecast || mode == kModeWindForecastCustom;
}

// The numbers index kBarButtonImages: {5, 4, 3, 0, 6} is gears, chat, star, magnify, refresh.
// While loading, the last gives way to the spinner at 7, so the other buttons keep their places.
// Indexes 1 and 2 are built but belong to none of these sets, and "profiles" has the same two
// buttons whether loading or not.
std::vector<int> MapSearchViewController::rightButtonIndexes(const std::string& mode, bool loading) {
    if (mode == kModeProfiles) {
        return {5, 4};
    }
    return loading ? std::vector<int>{5, 4, 3, 0, kSpinnerButtonIndex} : std::vector<int>{5, 4, 3, 0, 6};
}

MapSearchViewController::CustomizeSettings
MapSearchViewController::customizeSettingsForMode(const std::string& mode) {
    // Each row: what the screen shows now becomes the starting point of the form.
    struct Row {
        const char* mode;
        CustomizeSettings settings;
    };
    static const Row rows[] = {
        {kModeWindObs, {1, 0, 1, 0, 1, 1}},   {kModeNowcast, {1, 1, 0, 0, 1, 1}},
        {kModeOnsite, {1, 1, 1, 1, 1, 1}},    {kModeProfiles, {1, 0, 0, 0, 1, 1}},
        {kModeSst, {1, 1, 1, 0, 0, 1}},       {kModeRadar, {1, 1, 1, 0, 1, 0}},
        {kModeSatellite, {1, 1, 1, 0, 1, 1}},
    };
    for (const Row& row : rows) {
        if (mode == row.mode) {
            return row.settings;
        }
    }
    // A mode without a row, which includes both forecast modes, decides only which form opens: 2
    // for the forecast form, 1 for the observation form. The layer settings are not given values
    // here.
    CustomizeSettings unchanged;
    unchanged.customizeMode = isForecastMode(mode) ? 2 : 1;
    return unchanged;
}

// ---- MapSearchScreen --------------------------------------------------------------------

std::shared_ptr<ui::View> MapSearchViewController::mapView() {
    return viewIfLoaded();
}

// Records the mode without drawing anything. The caller or a later applyModeChange has to bring
// the screen into line with it.
void MapSearchViewController::setMode(const std::string& mode) {
    if (mode != mode_) {
        // The first mode is the one the screen is built in when it first
        // appears: nothing of an earlier mode waits to be undone. Left
        // pending, it would wait for any later close of a side menu, the
        // right-hand panel's too, and reset the map under the user's
        // selection then.
        modeChanged_ = !mode_.empty();
        // The current spot was chosen in the mode being left, so it does not carry over.
        if (const auto app = AppDelegate::sharedDelegate()) {
            app->setCurrentSpot(nullptr);
        }
        dropRegionReplies();
    } else {
        // Setting the mode the screen already has also withdraws a change still pending.
        modeChanged_ = false;
    }
    mode_ = mode;
}

std::shared_ptr<kit::SideMenuContainer> MapSearchViewController::menuContainerViewController() const {
    return kit::SideMenuContainer::containerOf(*this);
}

void MapSearchViewController::refreshMapRegionFromDisk() {
    restoreRegion();
}

void MapSearchViewController::restoreRegion() {
    if (!mapView_) {
        return;
    }
    // A position set on the screen itself comes before the saved region. It counts only when all
    // three values are non-zero; zero is how setMapCenterPoint marks them as unset.
    if (latitude_ != 0 && longitude_ != 0 && zoomLevel_ != 0) {
        try {
            mapView_->setCenterCoordinate({latitude_, longitude_}, static_cast<double>(zoomLevel_), false);
        } catch (const maps::InvalidRegionError& error) {
            // A region the map refuses is logged and goes no further, so the screen still appears.
            fnd::Log::info(fnd::format("exception: %@", error.what()));
        }
        return;
    }
    const auto bytes = suite()->dataForKey(kSavedMapRegionKey);
    if (!bytes) {
        return;
    }
    // Without saved bytes, or with bytes that do not yield a region, the map is left where it
    // stands.
    const auto region = MapZoomRegion::fromBytes(*bytes);
    if (!region) {
        return;
    }
    try {
        mapView_->setRegion(*region, false);
    } catch (const maps::InvalidRegionError& error) {
        fnd::Log::info(fnd::format("exception: %@", error.what()));
    }
}

// ---- bars -------------------------------------------------------------------------------

void MapSearchViewController::preconfigBarButtons() {
    using Action = void (MapSearchViewController::*)();
    // Parallel to kBarButtonImages: the entry at an index is what the button with that image does.
    // A new button needs a place in both tables and a new kSpinnerButtonIndex, and the numbers in
    // rightButtonIndexes must follow.
    static const Action actions[] = {
        &MapSearchViewController::search,                //
        &MapSearchViewController::searchCurrentLocation, //
        &MapSearchViewController::showLayers,            //
        &MapSearchViewController::saveMap,               //
        &MapSearchViewController::onSiteReportAction,    //
        &MapSearchViewController::customize,             //
        &MapSearchViewController::refreshMap,            //
    };
    barButtonItemsArray_.clear();
    // The screen owns the items and the items own their actions. A strong pointer in an action
    // would close that circle and keep the screen alive for good.
    const std::weak_ptr<MapSearchViewController> weak = self();
    for (int index = 0; index < kSpinnerButtonIndex; ++index) {
        auto item = ui::BarButtonItem::withImage(gfx::Image::named(kBarButtonImages[index]),
                                                 ui::BarButtonItemStyle::Plain);
        item->setAccessibilityLabel(kBarButtonImages[index]);
        if (const Action action = actions[index]) {
            item->setAction([weak, action](ui::BarButtonItem&) {
                if (auto screen = weak.lock()) {
                    ((*screen).*action)();
                }
            });
        }
        barButtonItemsArray_.push_back(std::move(item));
    }
    auto holder = fnd::make<ui::View>(gfx::Rect(0, 0, 31, 21));
    auto spinner = fnd::make<kit::SpinnerView>(gfx::Rect(10, 0, 21, 21));
    spinner->setColor(gfx::Color::whiteColor());
    spinner->startAnimating();
    holder->addSubview(spinner);
    auto spinnerItem = ui::BarButtonItem::withCustomView(holder);
    spinnerItem->setAccessibilityLabel("spinner");
    // Has to be added last, since it is found by its position, kSpinnerButtonIndex.
    barButtonItemsArray_.push_back(std::move(spinnerItem));
}

// Gives an empty list until preconfigBarButtons has filled the array, which keeps the indexes in
// range. kModeWindObs serves here for every mode but "profiles", as rightButtonIndexes treats
// those alike.
std::vector<std::shared_ptr<ui::BarButtonItem>> MapSearchViewController::initialNavBarButtonsSet() const {
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    if (barButtonItemsArray_.size() == kSpinnerButtonIndex + 1) {
        for (int index : rightButtonIndexes(kModeWindObs, false)) {
            items.push_back(barButtonItemsArray_[index]);
        }
    }
    return items;
}

std::vector<std::shared_ptr<ui::BarButtonItem>> MapSearchViewController::spiningNavBarButtonsSet() const {
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    if (barButtonItemsArray_.size() == kSpinnerButtonIndex + 1) {
        for (int index : rightButtonIndexes(kModeWindObs, true)) {
            items.push_back(barButtonItemsArray_[index]);
        }
    }
    return items;
}

void MapSearchViewController::setRightButtons(bool loading) {
    // After this the array holds its eight items, so the indexes used below are in range.
    if (barButtonItemsArray_.empty()) {
        preconfigBarButtons();
    }
    // "profiles" keeps its two buttons; the sets at rest and loading are the
    // other modes'.
    if (mode_ == kModeProfiles) {
        std::vector<std::shared_ptr<ui::BarButtonItem>> items;
        for (int index : rightButtonIndexes(mode_, loading)) {
            items.push_back(barButtonItemsArray_[index]);
        }
        navigationItem()->setRightBarButtonItems(std::move(items));
        return;
    }
    navigationItem()->setRightBarButtonItems(loading ? spiningNavBarButtonsSet() : initialNavBarButtonsSet());
}

// The path carries one %@, which the fixed name below fills. Without a tracker nothing is sent.
void MapSearchViewController::sendScreenView(const std::string& format) {
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format(format, "velmora"));
    }
}

// Runs at each appearance as well as at each change of mode, so everything in it must bear
// repeating. It reads mode_, which therefore has to be set beforehand.
void MapSearchViewController::configureUIForMode() {
    preconfigBarButtons();
    // Wipes the title of the previous mode. Only "profiles" puts a name in its place here.
    navigationItem()->setTitle(" ");
    setRightButtons(false);
    if (mode_ == kModeProfiles) {
        sendScreenView("/%@/favorities_map");
        // The name of the profile already at hand is shown at once, and reload then asks for the
        // profile again. With no active profile or no name the title stays blank.
        if (const auto profile = KRAPI::sharedKRAPI()->activeProfile(); profile && profile->name()) {
            navigationItem()->setTitle(*profile->name());
        }
        profileLayer_->reload();
    } else if (isForecastMode(mode_)) {
        sendScreenView("/%@/forecast_map");
        forecastLayer_->createToolbar();
        forecastLayer_->adjustToolbarAndMetaLabel();
        setMapOverlays();
    } else {
        sendScreenView("/%@/search_map");
    }
    // Kept apart from the chain above because "profiles" has to lose the forecast toolbar as well.
    if (!isForecastMode(mode_)) {
        forecastLayer_->removeToolbar();
    }
    legendLayer_->refresh();
}

// ---- applying modes and Customize ----------------------------------------------------------

// Nothing of the previous mode stays selected, open or drawn.
void MapSearchViewController::resetForMode() {
    // Selections and the callout go first, while the old mode's content is still on the map. The
    // bars, overlays and layers of the new mode follow.
    if (mapView_) {
        for (const auto& annotation : mapView_->selectedAnnotations()) {
            mapView_->deselectAnnotation(annotation, false);
        }
    }
    removeCalloutAnnotation();
    profileLayer_->hideEmptyNotice();
    hideHelperInfoWindow(false);
    showHelperInfoWindow();
    configureUIForMode();
    setMapOverlays();
    stopRadarAnimator();
    onsiteLayer_->modeDidChange();
    pointForecastLayer_->renew();
}

// Expects mode_ to hold the new mode already. If there is no map yet it returns with modeChanged_
// untouched, so the change stays pending.
void MapSearchViewController::applyModeChange() {
    if (!mapView_) {
        return;
    }
    // Entering "profiles" hides the map, and entering any other mode brings it back.
    mapView_->setHidden(mode_ == kModeProfiles);
    resetForMode();
    postActionSheetNotification("RadarOverlayToggle");
    modeChanged_ = false;
    // The map has not moved, so no callback would come by itself. Calling the handler directly
    // makes the new mode load its content for the region in view.
    mapViewRegionDidChangeAnimated(*mapView_, false);
}

// Turns what the current mode shows into the stored settings, switches to the matching custom mode
// and opens the form for it. The settings must be worked out first, because setMode below replaces
// the mode they are taken from.
void MapSearchViewController::customize() {
    const auto defaults = suite();
    const CustomizeSettings settings = customizeSettingsForMode(mode_);
    defaults->setObject(kCustomizeModeKey, settings.customizeMode);
    const std::pair<const char*, std::optional<std::int64_t>> layers[] = {
        {"weather_stations", settings.weatherStations}, {"virtual_stations", settings.virtualStations},
        {"onsite_reports", settings.onsiteReports},     {"sst_layer", settings.sstLayer},
        {"radar_layer", settings.radarLayer},
    };
    // A setting without a value here is not written, so the user's earlier choice for that layer
    // stands.
    for (const auto& [key, value] : layers) {
        if (value) {
            defaults->setObject(key, *value);
        }
    }
    // Only the plain forecast resets the model and its parameter. Coming from the custom forecast,
    // the user's own choice is kept.
    if (mode_ == kModeWindForecast) {
        defaults->setObject("active_model_setting", -1);
        defaults->setObject("active_model_parameter_setting", 1);
    }
    // The side menu marks the map being customised, and its row of the
    // other map then leads there rather than only closing the menu.
    defaults->setObject(kActiveMenuIdKey,
                        settings.customizeMode > 1 ? kForecastMapMenuId : kObservationMapMenuId);
    defaults->synchronize();

    // Reloaded only after the active menu id is written, because the menu's marked row depends on
    // it.
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->reloadMenuData();
    }

    const auto tracker = kit::Analytics::shared().defaultTracker();
    std::shared_ptr<kit::FormRoot> form;
    if (defaults->integerForKey(kCustomizeModeKey) > 1) {
        form = OptionsMenuBuilder::createCustomizeForecast();
        if (tracker) {
            tracker->sendEvent("Regional Products", "Selected", "custom-fx", -1);
        }
        modeChanged_ = true;
        setMode(kModeWindForecastCustom);
        fnd::NotificationCenter::defaultCenter().post("OptionsMenuNotification",
                                                      "ReloadCustomizeMenu-Forecast");
    } else {
        form = OptionsMenuBuilder::createCustomizeObservation();
        if (tracker) {
            tracker->sendEvent("Regional Products", "Selected", "custom-obs", -1);
        }
        modeChanged_ = true;
        setMode(kModeCustomize);
        fnd::NotificationCenter::defaultCenter().post("OptionsMenuNotification", "ReloadCustomizeMenu-Obs");
    }
    auto options = fnd::make<OptionsMenuViewController>(form);
    options->setMode(0);
    auto dialog = fnd::make<ui::NavigationController>(options);
    if (fnd::Device::isTablet()) {
        dialog->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    }
    if (tracker) {
        tracker->sendEvent("Regional Products", "Selected", "customize", -1);
    }
    // If a dialog is already up, no second one is presented, but the new mode and settings stay in
    // force.
    if (const auto navigation = navigationController();
        navigation && !navigation->presentedViewController()) {
        navigation->presentViewController(dialog, true);
    }
    // The screen is already showing, so no appearance call would follow the change of mode.
    // viewDidAppear is run by hand to rebuild the bars and content behind the dialog.
    if (isViewLoaded()) {
        viewDidAppear(false);
        if (mapView_) {
            mapViewRegionDidChangeAnimated(*mapView_, false);
        }
    }
}

void MapSearchViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu([] {});
    }
}

void MapSearchViewController::showLayers() {
    if (const auto container = menuContainerViewController()) {
        container->toggleRightSideMenu([] {});
    }
}

// Puts the spinner in the refresh button's place, then starts the same work that a move of the map
// would, without moving it.
void MapSearchViewController::refreshMap() {
    setRightButtons(true);
    legendLayer_->refresh();
    if (mapView_) {
        mapViewRegionDidChangeAnimated(*mapView_, false);
    }
}

// Both are checked because a dialog may be presented by the navigation controller, as customize
// does, and not by this screen.
bool MapSearchViewController::isPresentingAnotherScreen() const {
    if (presentedViewController()) {
        return true;
    }
    const auto navigation = navigationController();
    return navigation && navigation->presentedViewController();
}

// A new banner may stand where the old one did not (or another screen's
// banner may have given way to it): the map is fitted to it again.
void MapSearchViewController::requestAdBanner(bool keepToolbarRoom) {
    const auto app = AppDelegate::sharedDelegate();
    const auto container = menuContainerViewController();
    if (app && container) {
        app->dfpGetAdBanner(keepToolbarRoom, container, false);
        // The full layout, which may move the map for an open callout, runs only if the new banner
        // really changed the map's frame.
        if (fitMapAroundBanner()) {
            adjustMapView();
        }
    }
}

// The banner another screen took along (a modal screen hosts its own) has
// no place in this screen's layout; the screen asks for its own before it
// lays the map out around it.
bool MapSearchViewController::bannerBelongsElsewhere() const {
    const auto app = AppDelegate::sharedDelegate();
    const auto banner = app ? app->dfpAdBanner() : nullptr;
    const auto container = menuContainerViewController();
    // False when there is no banner, or when the container's view is not loaded and cannot be
    // compared with it.
    return banner && container && container->isViewLoaded() &&
           !banner->isDescendantOfView(container->view().get());
}

// ---- layout --------------------------------------------------------------------------------

void MapSearchViewController::adjustMapView() {
    if (!mapView_ || !isViewLoaded()) {
        return;
    }
    // The order matters. The indicator, toolbar and legend are placed against the map's frame, so
    // that is settled first. The callout comes last, because the room left for it depends on where
    // the legend and the toolbar ended up.
    fitMapAroundBanner();
    centreActivityIndicator();
    forecastLayer_->adjustToolbarAndMetaLabel();
    legendLayer_->refresh();
    keepCalloutInView();
}

// Answers whether the map's frame changed. Without a banner its size counts as zero and the map
// gets the full bounds.
bool MapSearchViewController::fitMapAroundBanner() {
    if (!mapView_ || !isViewLoaded()) {
        return false;
    }
    const gfx::Rect before = mapView_->frame();
    const auto app = AppDelegate::sharedDelegate();
    const std::shared_ptr<ui::View> banner = app ? app->dfpAdBanner() : nullptr;
    const std::shared_ptr<ui::View> backing = app ? app->dfpAdBannerBackingView() : nullptr;
    const gfx::Size bannerSize = banner ? banner->frame().size : gfx::Size{};
    const gfx::Rect bounds = view()->bounds();
    if (fnd::Device::isTablet()) {
        // In landscape the banner is a column at the right edge: with bounds 1024 wide and a
        // banner 160 wide, the banner starts at x = 864 and the map is 864 wide. In portrait it
        // takes height instead: 1024 high with a banner of 90 leaves the map 934.
        if (fnd::Device::isLandscape(fnd::Device::statusBarOrientation())) {
            // A column that a screen shown over the map holds stands where
            // that screen put it: this view, out of the window, may not even
            // have turned yet.
            const bool ownColumn = !bannerBelongsElsewhere();
            // The backing view is placed by the banner's width, not its own, so that both share
            // one left edge.
            for (const auto& moved : {banner, backing}) {
                if (moved && ownColumn) {
                    gfx::Rect frame = moved->frame();
                    frame.origin.x = bounds.width() - bannerSize.width;
                    moved->setFrame(frame);
                }
            }
            const gfx::Rect frame = mapView_->frame();
            mapView_->setFrame(
                {frame.minX(), frame.minY(), bounds.width() - bannerSize.width, bounds.height()});
        } else {
            const gfx::Rect frame = mapView_->frame();
            mapView_->setFrame(
                {frame.minX(), frame.minY(), bounds.width(), bounds.height() - bannerSize.height});
        }
    } else {
        // Off the tablet the map's origin is also put back to the corner; the tablet branches keep
        // the origin it has.
        mapView_->setFrame({0, 0, bounds.width(), bounds.height() - bannerSize.height});
    }
    return mapView_->frame() != before;
}

// Over the middle of the map as it stands now, beside a banner or the
// tablet's advertising column.
void MapSearchViewController::centreActivityIndicator() {
    if (radarActivityIndicator_ && mapView_) {
        radarActivityIndicator_->setCenter(mapView_->center());
    }
}

// ---- life cycle ----------------------------------------------------------------------------

void MapSearchViewController::loadView() {
    const fnd::ScreenSize screen = fnd::Device::orientedScreenSize();
    auto root = fnd::make<ui::View>(gfx::Rect(0, 0, screen.width, screen.height));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    mapView_ = fnd::make<maps::MapView>(root->bounds());
    mapView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(mapView_);
    // Only a first button: viewDidLoad tints it, and configureUIForMode replaces it with the set
    // for the mode.
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withImage(gfx::Image::named("refresh_ico"), ui::BarButtonItemStyle::Plain));
    setView(root);
}

void MapSearchViewController::viewDidLoad() {
    showHelperInfoWindow();
    view()->setBackgroundColor(gfx::Color::blackColor());
    if (const auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    if (const auto container = menuContainerViewController()) {
        container->setPanMode(kit::SideMenuPanMode::SideMenu);
    }
    legendLayer_->refresh();
    ui::ViewController::viewDidLoad();

    auto& centre = fnd::NotificationCenter::defaultCenter();
    const std::weak_ptr<MapSearchViewController> weak = self();
    // Registered under this, which the destructor uses to remove it. The handler holds the screen
    // weakly, so the registration does not keep it alive.
    centre.addObserver(this, kit::SideMenuContainer::kStateNotification,
                       [weak](const fnd::Notification& note) {
                           if (auto screen = weak.lock()) {
                               screen->menuStateEventOccurred(note);
                           }
                       });
    registerForCommands();

    mapView_->setDelegate(std::static_pointer_cast<maps::MapViewDelegate>(self()));
    if (const auto item = navigationItem()->rightBarButtonItem()) {
        item->setTintColor(gfx::Color::whiteColor());
    }
    mapView_->setRotateEnabled(false);

    touchTracker_ = fnd::make<WildcardGestureRecognizer>();
    mapView_->addGestureRecognizer(touchTracker_);
    watchSelectionAtTouchDown();

    radarActivityIndicator_ =
        fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    gfx::Rect frame = radarActivityIndicator_->frame();
    // The extra 20 each way leaves a dark margin of 10 around the wheel; an indicator 37 wide
    // becomes 57.
    radarActivityIndicator_->setFrame({frame.minX(), frame.minY(), frame.width() + 20, frame.height() + 20});
    radarActivityIndicator_->setBackgroundColor(gfx::Color::withRGB(0, 0, 0, 0.5));
    radarActivityIndicator_->layer().setBorderColor(gfx::Color::blackColor());
    radarActivityIndicator_->layer().setBorderWidth(0.15);
    radarActivityIndicator_->layer().setCornerRadius(10);
    radarActivityIndicator_->layer().setMasksToBounds(true);
    // Centred after the frame has grown, since enlarging it from its top left corner shifts its
    // middle.
    centreActivityIndicator();
    view()->addSubview(radarActivityIndicator_);
    // Left at rest; the radar loop starts it through the host when it loads frames.
    radarActivityIndicator_->stopAnimating();

    tapRecognizer_ = fnd::make<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto screen = weak.lock()) {
            screen->handleHoldGesture(static_cast<ui::TapGestureRecognizer&>(recognizer));
        }
    });
    tapRecognizer_->setNumberOfTapsRequired(1);
    installGestureAnswers(*tapRecognizer_);
    mapView_->addGestureRecognizer(tapRecognizer_);

    KRAPI::sharedKRAPI()->saveSettingsValue("", "active_model_time_step_setting");
    // Last, because the layout touches the map, the indicator and the layers' views set up above.
    adjustMapView();
}

void MapSearchViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    mapView_->setShowsUserLocation(true);
    isVisible_ = true;
    if (const auto navigation = navigationController()) {
        navigation->setToolbarHidden(true);
    }
    const auto type = suite()->integerForKey(kMapTypeKey);
    // 1 is satellite and 2 hybrid; any other stored number falls back to the standard map.
    mapView_->setMapType(type == 1   ? maps::MapType::Satellite
                         : type == 2 ? maps::MapType::Hybrid
                                     : maps::MapType::Standard);
    // Reports are fetched in their own mode, or in the customised map when the setting exists and
    // is at least 1.
    if (mode_ == kModeOnsite) {
        onsiteLayer_->fetchReports();
    } else if (mode_ == kModeCustomize && KRAPI::sharedKRAPI()->settingsValueForKey("onsite_reports") &&
               suite()->integerForKey("onsite_reports") >= 1) {
        onsiteLayer_->fetchReports();
    }
    // Run at each appearance, so a region saved while the screen was away is picked up now.
    restoreRegion();
}

// The favourites map pushed from the favourites list goes back to it; shown
// as the centre screen from the menu it has no screen to go back to and
// keeps the menu button.
bool MapSearchViewController::isRootOfItsNavigation() const {
    // With no navigation controller, or an empty one, there is nothing to go back to, so the
    // answer is true and the menu button is shown.
    const auto navigation = navigationController();
    return !navigation || navigation->viewControllers().empty() ||
           navigation->viewControllers().front().get() == this;
}

// customize also calls this while the screen is already up, so each step must bear running twice.
// layersBuilt_, the test for mapPanRecognizer_ and the check of the appearance state guard the
// steps that must not be repeated.
void MapSearchViewController::viewDidAppear(bool animated) {
    configureUIForMode();
    if (!layersBuilt_) {
        // The first mode is no pending change (see setMode): the screen is
        // built in it here, with the tile layers that its mode and the
        // settings show, as a change of mode lays them.
        layersBuilt_ = true;
        setMapOverlays();
    }
    if (mode_ == kModeProfiles && !isRootOfItsNavigation()) {
        navigationItem()->setLeftBarButtonItem(nullptr);
    } else {
        const auto image = gfx::Image::named("menu_button");
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setBackgroundImage(image, ui::ControlState::Normal);
        // Without the image the button still gets a size of 40 by 30, so it can be tapped.
        button->setFrame({0, 0, image ? image->size().width : 40, image ? image->size().height : 30});
        button->setAccessibilityLabel("menu_button");
        button->addTarget(self(), &MapSearchViewController::showMenu, ui::ControlEvent::TouchUpInside);
        navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
    }
    // viewDidDisappear drops the recogniser, so it is made anew at each real appearance. The test
    // keeps a repeated call from adding a second one.
    if (!mapPanRecognizer_) {
        const std::weak_ptr<MapSearchViewController> weak = self();
        mapPanRecognizer_ = fnd::make<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
            if (auto screen = weak.lock()) {
                screen->didDragMap(static_cast<ui::PanGestureRecognizer&>(recognizer));
            }
        });
        installGestureAnswers(*mapPanRecognizer_);
        mapView_->addGestureRecognizer(mapPanRecognizer_);
    }
    const auto app = AppDelegate::sharedDelegate();
    if (app) {
        app->setRefreshAdTimeStamp(0);
    }
    if (isForecastMode(mode_)) {
        const std::weak_ptr<MapSearchViewController> weakScreen = self();
        // The banner is asked for after a delay, by which time the screen may be gone, hence the
        // weak pointer. The app's time stamp is reset in either case.
        fnd::MainLoop::main().postAfter(1, [weakScreen] {
            if (const auto app = AppDelegate::sharedDelegate()) {
                app->setRefreshAdTimeStamp(0);
            }
            if (const auto screen = weakScreen.lock()) {
                screen->requestAdBanner(true);
            }
        });
    }
    if (mode_ == kModeProfiles) {
        sendScreenView("/%@/favorities_map");
        if (const auto profile = KRAPI::sharedKRAPI()->activeProfile(); profile && profile->name()) {
            navigationItem()->setTitle(*profile->name());
        }
        profileLayer_->reload();
    } else if (mode_ == kModeOnsite) {
        sendScreenView("/%@/onsite_reports/map");
    } else if (isForecastMode(mode_)) {
        sendScreenView("/%@/forecast_map");
    } else {
        sendScreenView("/%@/search_map");
        // Loads the content for the region in view, as the map need not move when the screen
        // appears. "profiles", the onsite mode and the forecast modes do not take this branch.
        mapViewRegionDidChangeAnimated(*mapView_, false);
    }
    if (suite()->integerForKey(kShouldCenterOnLocationKey) == 1) {
        postActionSheetNotification("RefreshCustom");
    }
    if (bannerBelongsElsewhere()) {
        requestAdBanner(isForecastMode(mode_));
    }
    adjustMapView();
    // In a call made by hand the base class has already been told of this appearance and must not
    // be told twice.
    if (appearanceState() != ui::AppearanceState::Appeared) {
        ui::ViewController::viewDidAppear(animated);
    }
}

void MapSearchViewController::viewWillDisappear(bool animated) {
    isVisible_ = false;
    ui::ViewController::viewWillDisappear(animated);
}

void MapSearchViewController::viewDidDisappear(bool animated) {
    // Paired with viewDidAppear, which makes a new recogniser when it finds this pointer empty.
    if (mapPanRecognizer_) {
        mapView_->removeGestureRecognizer(mapPanRecognizer_);
        mapPanRecognizer_.reset();
    }
    ui::ViewController::viewDidDisappear(animated);
}

ui::InterfaceOrientationMask MapSearchViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

void MapSearchViewController::willRotateToInterfaceOrientation(fnd::InterfaceOrientation orientation,
                                                               double duration) {
    // The removal is posted, not done here. The flag is what lets
    // didRotateFromInterfaceOrientation carry it out itself if the posted task has not run by
    // then.
    bannerRemovalQueued_ = true;
    std::weak_ptr<MapSearchViewController> weakSelf = self();
    fnd::MainLoop::main().post([weakSelf] {
        if (const auto screen = weakSelf.lock()) {
            screen->removeBannerBeforeTurn();
        }
    });
    // Hidden for the length of the turn; the refresh after it lays the legend out for the new
    // width.
    legendLayer_->hide();
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
}

// On a device the queued removal runs while the turn animates, before the
// screen hears that the turn has ended and asks for the new banner; a turn
// that ends at once must not let it run after that request.
void MapSearchViewController::removeBannerBeforeTurn() {
    if (!bannerRemovalQueued_) {
        return;
    }
    // Cleared before the removal, so that of the posted task and the end of the turn only the
    // first takes the banner away. The second would otherwise remove the new one.
    bannerRemovalQueued_ = false;
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->removeAdsFromView();
    }
}

void MapSearchViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    removeBannerBeforeTurn();
    if (radarActivityIndicator_) {
        centreActivityIndicator();
    }
    if (isForecastMode(mode_)) {
        forecastLayer_->adjustToolbarAndMetaLabel();
    }
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    // Asked for only after the old banner is gone. This lays the screen out only if the map's
    // frame changed, so adjustMapView is still called below.
    requestAdBanner(isForecastMode(mode_));
    legendLayer_->refresh();
    adjustMapView();
    // The favourites' region was fitted to the map's shape before the turn.
    if (mode_ == kModeProfiles && mapView_ && !mapView_->isHidden()) {
        zoomToFitMapAnnotations(*mapView_);
    }
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
}

// ---- the saved region ----------------------------------------------------------------------

void MapSearchViewController::saveMapRegionToDisk() {
    if (!mapView_) {
        return;
    }
    const maps::CoordinateRegion region = mapView_->region();
    const auto defaults = suite();
    defaults->setData(kSavedMapRegionKey, MapZoomRegion::bytes(region));
    defaults->synchronize();
    if (const auto app = AppDelegate::sharedDelegate()) {
        // The centre is also handed to the app as a search term in the form
        // "39.500000,-104.250000", latitude first.
        app->setLeadSearchTerm(fnd::format("%f,%f", region.center.latitude, region.center.longitude));
    }
}

void MapSearchViewController::zoomToFitMapAnnotations(maps::MapView& mapView) {
    const auto annotations = mapView.annotations();
    if (annotations.empty()) {
        return;
    }
    // The limits start inside out, so the first pin replaces all four. Pins at 40, -106 and 42,
    // -102 give the centre 41, -104 and, once stretched, spans of 2.2 and 4.4 degrees.
    double minLongitude = 180;
    double maxLatitude = -90;
    double maxLongitude = -180;
    double minLatitude = 90;
    for (const auto& annotation : annotations) {
        // The user's own position is among the annotations but must not widen the view; only the
        // pins count.
        if (annotation == mapView.userLocation()) {
            continue;
        }
        const maps::Coordinate c = annotation->coordinate();
        minLongitude = std::min(minLongitude, c.longitude);
        maxLongitude = std::max(maxLongitude, c.longitude);
        minLatitude = std::min(minLatitude, c.latitude);
        maxLatitude = std::max(maxLatitude, c.latitude);
    }
    maps::CoordinateRegion region;
    region.center.latitude = maxLatitude - (maxLatitude - minLatitude) / 2;
    region.center.longitude = minLongitude + (maxLongitude - minLongitude) / 2;
    region.span.latitudeDelta = std::abs(maxLatitude - minLatitude) * kMapScreenZoomFitStretch;
    region.span.longitudeDelta = std::abs(maxLongitude - minLongitude) * kMapScreenZoomFitStretch;
    try {
        const maps::CoordinateRegion fitted = mapView.regionThatFits(region);
        // The region is turned into a rectangle of map points because the padding can be given
        // only with a visible rectangle. Taking the minimum and the absolute difference of the
        // corners yields a valid origin and size whichever way each axis runs.
        const maps::MapPoint northWest =
            maps::mapPointForCoordinate({fitted.center.latitude + fitted.span.latitudeDelta / 2,
                                         fitted.center.longitude - fitted.span.longitudeDelta / 2});
        const maps::MapPoint southEast =
            maps::mapPointForCoordinate({fitted.center.latitude - fitted.span.latitudeDelta / 2,
                                         fitted.center.longitude + fitted.span.longitudeDelta / 2});
        const maps::MapRect rect =
            maps::MapRect::make(std::min(northWest.x, southEast.x), std::min(northWest.y, southEast.y),
                                std::abs(southEast.x - northWest.x), std::abs(southEast.y - northWest.y));
        const double p = kMapScreenZoomFitPadding;
        mapView.setVisibleMapRect(rect, gfx::EdgeInsets{p, p, p, p}, true);
    } catch (const maps::InvalidRegionError& error) {
        fnd::Log::info(fnd::format("exception: %@", error.what()));
        // Leaves before the save, so a fit that failed does not overwrite the saved region.
        return;
    }
    saveMapRegionToDisk();
}

void MapSearchViewController::setMapCenterPoint(const maps::Coordinate& center) {
    if (!mapView_) {
        return;
    }
    try {
        mapView_->setRegion({center, mapView_->coordinateSpanForZoomLevel(center, kMapCenterPointZoomLevel)},
                            false);
    } catch (const maps::InvalidRegionError& error) {
        fnd::Log::info(fnd::format("exception: %@", error.what()));
    }
    // The screen's own position is cleared because restoreRegion prefers it to the saved region.
    // Left in place, it would pull the map back at the next appearance.
    latitude_ = 0;
    longitude_ = 0;
    zoomLevel_ = 0;
    saveMapRegionToDisk();
}

// ---- the layers ----------------------------------------------------------------------------

double MapSearchViewController::mapTopUnderLegend() const {
    // How much of the map's top the legend bar covers, or 0 when the bar is missing, detached or
    // hidden. The bar is measured in the map's coordinates as the two may have different parents:
    // with the map's top at 0 and the bar's foot at 44 the result is 44, and a bar ending above
    // the map gives 0.
    const auto& bar = legendLayer_->bar();
    if (!mapView_ || !bar || !bar->superview() || bar->isHidden()) {
        return 0;
    }
    const gfx::Rect inMap = bar->convertRectToView(bar->bounds(), mapView_.get());
    return std::max(0.0, inMap.maxY() - mapView_->bounds().minY());
}

double MapSearchViewController::mapBottomUnderBars() const {
    if (!mapView_) {
        return 0;
    }
    const double foot = mapView_->bounds().maxY();
    double covered = 0;
    // Keeps the largest cover, not the sum, since the bars may overlap. In a map 600 high, a
    // toolbar starting at 556 covers 44 and player controls starting at 520 cover 80, so the
    // result is 80.
    const auto coverBy = [&](const ui::View& holder, const gfx::Rect& frame) {
        const gfx::Rect inMap = holder.convertRectToView(frame, mapView_.get());
        covered = std::max(covered, foot - inMap.minY());
    };
    if (const auto& toolbar = forecastLayer_->toolbar();
        toolbar && toolbar->superview() && !toolbar->isHidden()) {
        coverBy(*toolbar, toolbar->bounds());
    }
    if (const auto& player = radarLoopLayer_->player(); player && player->superview()) {
        // Only the controls count, not the player itself, which lies over the whole map and would
        // leave no room at all.
        if (const gfx::Rect controls = player->controlsFrame(); !controls.isEmpty()) {
            coverBy(*player, controls);
        }
    }
    return std::max(0.0, covered);
}

void MapSearchViewController::mapViewDidAddAnnotationViews(
    maps::MapView& mapView, const std::vector<std::shared_ptr<maps::AnnotationView>>& views) {
    // The callout layer deals with the new views before it is asked to show a callout among them
    // whole.
    calloutLayer_->mapViewDidAddAnnotationViews(mapView, views);
    moveForCallout([&] { return calloutLayer_->showAddedCalloutWhole(views); });
}

// In a forecast mode a move that shows a callout whole is the callout's, not
// the user's: it asks only for the picture of the map it brings in, not for
// the area's models again. So is the move for an onsite pin's callout: the
// pins it brings into view come with the user's next move. Elsewhere the
// move loads the markers it brings into view, as any move does.
void MapSearchViewController::moveForCallout(const std::function<bool()>& move) {
    const auto& selected = calloutLayer_->selectedAnnotationView();
    bool onsitePin = false;
    if (const auto annotation = selected ? selected->annotation() : nullptr) {
        const maps::Annotation& object = *annotation;
        // Compares the exact type, so an annotation of a class derived from OnsiteReportAnnotation
        // would not count as an onsite pin.
        onsitePin = typeid(object) == typeid(OnsiteReportAnnotation);
    }
    const bool own = isForecastMode(mode_) || onsitePin;
    // A move of its own under way (one this runs within, or one whose
    // did-change is still to come) stays its own.
    const bool underWay = movingForCallout_;
    movingForCallout_ = own || underWay; // the move's will-change comes at once
    const bool moved = move();
    // The mark outlasts this call only if a move really began. If a forecast map already shows the
    // callout whole, move answers false, no did-change will follow to use up the mark, and it goes
    // back to false. Otherwise the user's next move would be taken for the callout's.
    movingForCallout_ = underWay || (own && moved);
}

// A callout still open when the map is laid out again (shown again with its
// region restored, turned, fitted to a new banner, the legend bar's height
// changed) is moved into view as when it opened.
void MapSearchViewController::keepCalloutInView() {
    moveForCallout([this] { return calloutLayer_->showCalloutWhole(); });
}

// After the map went to a place found by a search, a callout still open that
// the map shows in part (under the legend bar, at an edge) shows whole.
void MapSearchViewController::keepCalloutInSightWhole() {
    moveForCallout([this] { return calloutLayer_->showCalloutInSightWhole(); });
}

void MapSearchViewController::mapViewDidSelectAnnotationView(
    maps::MapView& mapView, const std::shared_ptr<maps::AnnotationView>& view) {
    calloutLayer_->mapViewDidSelectAnnotationView(mapView, view);
}

void MapSearchViewController::mapViewDidDeselectAnnotationView(
    maps::MapView& mapView, const std::shared_ptr<maps::AnnotationView>& view) {
    calloutLayer_->mapViewDidDeselectAnnotationView(mapView, view);
}

void MapSearchViewController::mapViewAnnotationViewCalloutAccessoryControlTapped(maps::MapView& mapView,
                                                                                 maps::AnnotationView& view,
                                                                                 ui::Control& control) {
    calloutLayer_->mapViewAnnotationViewCalloutAccessoryControlTapped(mapView, view, control);
}

void MapSearchViewController::removeCalloutAnnotation() {
    calloutLayer_->removeCalloutAnnotation();
}

std::shared_ptr<KRProfileRequestDelegate> MapSearchViewController::profileReceiver() {
    // The pointer returned shares ownership of the screen, so whoever keeps it keeps the screen
    // alive.
    return std::static_pointer_cast<KRProfileRequestDelegate>(self());
}

void MapSearchViewController::showNavigationTitle(const std::string& title) {
    navigationItem()->setTitle(title);
}

std::shared_ptr<KRSpotSetRequestDelegate> MapSearchViewController::spotSetReceiver() {
    return std::static_pointer_cast<KRSpotSetRequestDelegate>(self());
}

void MapSearchViewController::updateLegendVisibility() {
    legendLayer_->updateVisibility();
}

void MapSearchViewController::setOnsitePinImage(maps::AnnotationView& pinView,
                                                const OnsiteReportAnnotation& report) {
    onsiteLayer_->setPinImage(pinView, report);
}

// Also cancels frames still downloading: a loop the screen has left must not
// put a player over the map when its downloads end.
void MapSearchViewController::stopRadarAnimator() {
    radarLoopLayer_->stop();
}

// ---- what the layers ask of the screen ------------------------------------------------------

std::shared_ptr<ui::View> MapSearchViewController::loadedView() {
    // Null until the view is loaded, so a layer that asks early gets no view and does not cause
    // one to be built.
    return isViewLoaded() ? view() : nullptr;
}

// No value means there is no bar to measure, which a caller can tell apart from a bar of height 0.
std::optional<double> MapSearchViewController::navigationBarHeight() const {
    const auto navigation = navigationController();
    if (!navigation || !navigation->navigationBar()) {
        return std::nullopt;
    }
    return navigation->navigationBar()->frame().height();
}
