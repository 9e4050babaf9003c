// What steers the map screen from outside: the options menu's and the
// callouts' commands, the forecast choosers, the side menu's state events,
// the session token, the onsite-report button, the drag tracker and the
// answers of the screen's gesture recognizers.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/controls/SpotSaveReport.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileAddSpotToProfileRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelSet.h"
#include "Classes/server/ProfileSpotLookup.h"
#include "Classes/server/SaveInFlight.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/station/StationForecastGraphViewController.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/InvalidRegionError.h"
#include "platform/maps/MapType.h"
#include "platform/maps/MapView.h"
#include "platform/maps/Overlay.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace {

constexpr const char* kCommandShouldCenterKey = "should_center_on_location";
constexpr const char* kCommandMapTypeKey = "map_type";
// The screen's zoom level (the region requests', the saved maps') is one
// above the map view's for the same view.
constexpr double kCommandScreenLevelsAboveMapView = 1;

// The composer's draft texts, emptied so that each report starts fresh.
constexpr const char* kCommandOnsiteDraftKeys[] = {
    "tempOnSiteReportAvgString",         "tempOnSiteReportGustString", "tempOnSiteReportDirectionString",
    "tempOnSiteReportTemperatureString", "tempOnSiteReportSkyString",  "tempOnSiteReportDescriptionString",
};

MapSearchViewController::Screens& commandScreens() {
    static MapSearchViewController::Screens screens;
    return screens;
}

std::optional<std::string> commandText(const fnd::Value& object) {
    if (object.is_string()) {
        return object.get<std::string>();
    }
    return std::nullopt;
}

// The event type as an integer; a missing or unreadable one reads as 0.
int commandEventType(const fnd::Value& info) {
    if (!info.is_object() || !info.contains(kit::SideMenuContainer::kEventTypeKey)) {
        return 0;
    }
    const fnd::Value& event = info[kit::SideMenuContainer::kEventTypeKey];
    if (event.is_number()) {
        return event.get<int>();
    }
    if (event.is_string()) {
        try {
            return std::stoi(event.get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

maps::MapType commandMapType(std::int64_t code) {
    return code == 1 ? maps::MapType::Satellite : code == 2 ? maps::MapType::Hybrid : maps::MapType::Standard;
}

// Blocking, off the main thread: a station by its spot id, a place without
// one by its position, named after it. Whether the server filed it.
bool sendSpotToProfile(const KRSpot& spot, std::int64_t profileId) {
    std::shared_ptr<Status> status;
    try {
        const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        if (spot.spotID() != 0) {
            status = client->addSpotToProfile(static_cast<std::int64_t>(spot.spotID()), profileId);
        } else {
            const maps::Coordinate coordinate = spot.coordinate();
            const std::string name = fnd::format("(%.4f,%.4f)", coordinate.latitude, coordinate.longitude);
            status = client->addSpotToProfileByLatLon(coordinate.latitude, coordinate.longitude, name,
                                                      static_cast<std::int32_t>(profileId));
        }
    } catch (const std::exception& error) {
        fnd::Log::error(fnd::format("Saving the spot failed: %@", error.what()));
    }
    return status && status->statusCode() == 0;
}

} // namespace

// ---- hooks to other subsystems' screens -------------------------------------------------------

void MapSearchViewController::setScreens(Screens screens) {
    commandScreens() = std::move(screens);
}

const MapSearchViewController::Screens& MapSearchViewController::screens() {
    return commandScreens();
}

void MapSearchViewController::registerForCommands() {
    auto& centre = fnd::NotificationCenter::defaultCenter();
    const std::weak_ptr<MapSearchViewController> weak = self();
    const auto hub = [weak](const fnd::Notification& note) {
        if (auto screen = weak.lock()) {
            screen->receiveActionSheetNotification(note);
        }
    };
    for (const char* name :
         {"ActionSheetNotification", "ForecastModelID", "ForecastModelTimeStep", "AnnotationButtonAction"}) {
        centre.addObserver(this, name, hub);
    }
    centre.addObserver(this, "TLTokenSet", [weak](const fnd::Notification& note) {
        if (auto screen = weak.lock()) {
            screen->receiveTLTokenSet(note);
        }
    });
}

// ---- the command hub --------------------------------------------------------------------------

void MapSearchViewController::reloadMapContent() {
    if (mapView_) {
        mapViewRegionDidChangeAnimated(*mapView_, false);
    }
}

void MapSearchViewController::receiveActionSheetNotification(const fnd::Notification& notification) {
    const std::optional<std::string> command = commandText(notification.object);
    if (command == "ToggleLegend") {
        const std::weak_ptr<MapSearchViewController> weak = self();
        fnd::MainLoop::main().post([weak] {
            if (auto screen = weak.lock()) {
                screen->updateLegendVisibility();
            }
        });
    }

    if (notification.name == "AnnotationButtonAction") {
        if (command == "button1") {
            calloutLayer_->toggleStationPanel();
        } else if (command == "button2") {
            presentModallyFromScreen(StationForecastTableViewController::init());
        } else if (command == "button3") {
            saveCurrentSpotToProfile();
        } else if (command == "button4") {
            presentModallyFromScreen(StationForecastGraphViewController::init());
        }
    } else if (notification.name == "ActionSheetNotification") {
        if (!command) {
            return;
        }
        if (*command == "List") {
            if (mode_ == kModeProfiles) {
                if (const auto navigation = navigationController()) {
                    navigation->pushViewController(ListFavoritesViewController::init(), false);
                }
            }
        } else if (*command == "RefreshMap") {
            if (mapView_) {
                mapView_->setMapType(commandMapType(suite()->integerForKey(kCommandMapTypeKey)));
            }
            if (suite()->integerForKey(kCommandShouldCenterKey) == 1) {
                centreOnActiveMapContainer(false);
                suite()->setObject(kCommandShouldCenterKey, 0);
                suite()->synchronize();
            } else {
                reloadMapContent();
            }
            setMapOverlays();
        } else if (*command == "RefreshProfile") {
            configureUIForMode();
        } else if (*command == "VirtualStationsToggle" || *command == "WeatherStationsToggle") {
            KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
            reloadMapContent();
        } else if (*command == "StaticOverlaysToggle" || *command == "SSTOverlayToggle") {
            viewDidAppear(false);
            setMapOverlays();
        } else if (*command == "RadarOverlayToggle") {
            stopRadarAnimator();
            reloadMapContent();
        } else if (*command == "RefreshCustom") {
            fullRefresh();
        }
    } else if (notification.name == "ForecastModelID") {
        const fnd::Value& modelId = notification.object;
        suite()->setObject("active_model_setting", modelId);
        suite()->synchronize();
        const auto app = AppDelegate::sharedDelegate();
        if (app && app->currentModelSet() && !app->currentModelSet()->models().empty()) {
            const auto& models = app->currentModelSet()->models();
            const std::int64_t wanted = fnd::integerValue(modelId);
            const auto found = std::find_if(models.begin(), models.end(), [wanted](const auto& model) {
                return model && model->model_id() == wanted;
            });
            app->setCurrentModel(found != models.end() ? *found : models.front());
        }
        viewDidAppear(false);
        reloadMapContent();
        calloutLayer_->refreshForecastPointCallout();
    } else if (notification.name == "ForecastModelTimeStep") {
        if (!notification.object.is_number()) {
            return;
        }
        const double index = notification.object.get<double>();
        if (index < 0 || index >= static_cast<double>(forecastLayer_->validModelTimeSteps().size()) ||
            index != std::floor(index)) {
            fnd::Log::info(fnd::format("time step %@ is not one of the %@ valid steps",
                                       notification.object.dump(),
                                       static_cast<std::int64_t>(forecastLayer_->validModelTimeSteps().size())));
            return;
        }
        KRAPI::sharedKRAPI()->saveSettingsValue(forecastLayer_->validModelTimeSteps()[static_cast<std::size_t>(index)],
                                                "active_model_time_step_setting");
        viewDidAppear(false);
        reloadMapContent();
        calloutLayer_->refreshForecastPointCallout();
    }
}

// The options' zoom is the screen's level, as a save stores it (see
// recordViewInActiveMapContainer); the map's zoom-level operations count
// one lower.
void MapSearchViewController::centreOnActiveMapContainer(bool logRejectedRegion) {
    const auto app = AppDelegate::sharedDelegate();
    if (!mapView_ || !app || !app->activeMapContainer() || !app->activeMapContainer()->options()) {
        fnd::Log::info("There is no active map view to centre on.");
        return;
    }
    const MapContainerOptions& options = *app->activeMapContainer()->options();
    const maps::Coordinate centre{static_cast<float>(options.lat()), static_cast<float>(options.lon())};
    // A stored zoom outside the map's range would make a span the map
    // cannot show.
    const double zoom =
        std::clamp(static_cast<double>(options.zoom()) - kCommandScreenLevelsAboveMapView, 0.0, 28.0);
    try {
        mapView_->setRegion({centre, mapView_->coordinateSpanForZoomLevel(centre, zoom)}, false);
        // The saved map's view becomes the one to come back to when the
        // screen appears again (the saved map may be centred before the
        // screen is back in the middle): the stored region, not wherever
        // the user last dragged, nor the place an address asked for before.
        saveMapRegionToDisk();
        latitude_ = 0;
        longitude_ = 0;
        zoomLevel_ = 0;
    } catch (const maps::InvalidRegionError& error) {
        if (logRejectedRegion) {
            fnd::Log::info(fnd::format("Exception: %@", error.what()));
        } else {
            fnd::Log::info(fnd::format("The saved map's region was rejected: %@", error.what()));
        }
    }
}

void MapSearchViewController::removeForecastPictureOverlays() {
    if (!mapView_) {
        return;
    }
    // The map carries the tile layers the screen keeps and the forecast
    // picture; whatever is not a tile layer is a picture.
    std::vector<std::shared_ptr<maps::Overlay>> pictures;
    for (const auto& overlay : mapView_->overlays()) {
        if (std::find(settingOverlays_.begin(), settingOverlays_.end(), overlay) == settingOverlays_.end()) {
            pictures.push_back(overlay);
        }
    }
    mapView_->removeOverlays(pictures);
}

void MapSearchViewController::fullRefresh() {
    resetForMode();
    if (!isForecastMode(mode_)) {
        removeForecastPictureOverlays();
    }
    if (mapView_) {
        mapView_->setMapType(commandMapType(suite()->integerForKey(kCommandMapTypeKey)));
    }
    if (suite()->integerForKey(kCommandShouldCenterKey) == 1) {
        centreOnActiveMapContainer(true);
        suite()->setObject(kCommandShouldCenterKey, 0);
        suite()->synchronize();
    }
    setMapOverlays();
    reloadMapContent();
}

void MapSearchViewController::presentModallyFromScreen(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) {
        return;
    }
    presentViewController(fnd::make<ui::NavigationController>(screen), true);
}

// The server call runs off the main thread; the spot and the profile are
// taken here, so that a later selection cannot change what is saved. A
// second tap before the answer (a quick double tap) would add the spot
// twice.
void MapSearchViewController::saveCurrentSpotToProfile() {
    const auto app = AppDelegate::sharedDelegate();
    const std::shared_ptr<KRSpot> spot = app ? app->currentSpot() : nullptr;
    const auto save = spot ? SaveInFlight::begin(SaveInFlight::spotKey(*spot)) : nullptr;
    if (spot && !save) {
        return;
    }
    fnd::MainLoop::main().post([] { kit::ProgressHUD::show(); });
    if (!spot) {
        fnd::MainLoop::main().post([] { SpotSaveReport::show(false); });
        return;
    }
    if (KRAPI::sharedKRAPI()->accessLevel() == 0) {
        saveCurrentSpotOnDevice(spot);
        return;
    }
    const std::int64_t profileId = suite()->integerForKey("lastProfileViewed");
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High).async([spot, profileId, save] {
        // What the profile holds already is not filed again.
        const bool saved =
            ProfileSpotLookup::holds(profileId, *spot).value_or(false) || sendSpotToProfile(*spot, profileId);
        fnd::MainLoop::main().post([saved, save] {
            save->end();
            SpotSaveReport::show(saved);
        });
    });
}

// A guest's favourites are the local profile's, kept on the device as the
// station page's star keeps them; the server holds profiles for accounts
// only. A map point has no station to come back to there.
void MapSearchViewController::saveCurrentSpotOnDevice(const std::shared_ptr<KRSpot>& spot) {
    if (spot->spotID() == 0 && spot->type() != KRSpot::UserDefinedSpot) {
        fnd::MainLoop::main().post([] { SpotSaveReport::show(false); });
        return;
    }
    auto profile = KRAPI::sharedKRAPI()->activeProfile();
    if (!profile || profile->profileID() != KRProfile::kLocalProfileID) {
        profile = KRProfile::initLocalProfile();
    }
    KRAPIProfileAddSpotToProfileRequest::requestWithSpot(spot, profile);
    fnd::MainLoop::main().post([] { SpotSaveReport::show(true); });
}

// ---- side menu, token, onsite report -------------------------------------------------------------

void MapSearchViewController::menuStateEventOccurred(const fnd::Notification& notification) {
    const int event = commandEventType(notification.userInfo);
    const bool modeChanging = modeChanged_;
    if (event == static_cast<int>(kit::SideMenuEvent::MenuWillOpen) ||
        event == static_cast<int>(kit::SideMenuEvent::MenuDidOpen)) {
        // A move of its own, like the callout's when it opens: on the
        // forecast map a move of the user's would take the point away, and
        // with it the panel of its station page.
        moveForCallout([this] { return calloutLayer_->keepCalloutBesideRightPanel(); });
    }
    if (event == static_cast<int>(kit::SideMenuEvent::MenuDidOpen)) {
        if (const auto app = AppDelegate::sharedDelegate()) {
            app->setRefreshAdTimeStamp(0);
        }
    } else if (event == static_cast<int>(kit::SideMenuEvent::MenuDidClose)) {
        if (modeChanged_) {
            applyModeChange();
        }
        if (mode_ == kModeProfiles) {
            profileLayer_->reload();
            if (const auto& selected = calloutLayer_->selectedAnnotationView()) {
                if (const auto spot = std::dynamic_pointer_cast<KRSpot>(selected->annotation())) {
                    KRAPISpotGetSpotSetByListRequest::requestWithSpotList(
                        {spot}, std::static_pointer_cast<KRSpotSetRequestDelegate>(self()));
                }
            }
        }
    }
    if (!isForecastMode(mode_)) {
        removeForecastPictureOverlays();
    }
    const bool toolbarRoom =
        isForecastMode(mode_) && event != static_cast<int>(kit::SideMenuEvent::MenuDidOpen);
    const auto& callout = calloutLayer_->calloutAnnotation();
    if (modeChanging || !mapView_ || !callout || !mapView_->viewForAnnotation(callout)) {
        requestAdBanner(toolbarRoom);
        return;
    }
    // The tablet's column leaves the map held sideways while the right-hand
    // panel is open, and comes back as it closes: the map's new width is no
    // move of the user's either, which would take a forecast point, and with
    // it its panel, off the map.
    moveForCallout([this, toolbarRoom] {
        const gfx::Rect frame = mapView_->frame();
        const maps::MapRect shown = mapView_->visibleMapRect();
        requestAdBanner(toolbarRoom);
        return mapView_->frame() != frame || mapView_->visibleMapRect() != shown;
    });
}

void MapSearchViewController::receiveTLTokenSet([[maybe_unused]] const fnd::Notification& notification) {
    if (isVisible_) {
        reloadMapContent();
    }
}

void MapSearchViewController::onSiteReportAction() {
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendEvent("onsite_report", "map_button_tapped", "", -1);
    }
    const auto defaults = suite();
    for (const char* key : kCommandOnsiteDraftKeys) {
        defaults->setObject(key, std::string());
    }
    defaults->synchronize();

    maps::Coordinate position;
    if (mapView_ && mapView_->userLocation()) {
        position = mapView_->userLocation()->coordinate();
    }
    const double latitude = static_cast<float>(position.latitude);
    const double longitude = static_cast<float>(position.longitude);
    const auto& factory = commandScreens().onsiteReport;
    auto composer = factory
                        ? factory(latitude, longitude)
                        : PlaceholderScreen::make(fnd::LocalizedStrings::localizedString("Onsite Report"));
    if (!composer) {
        return;
    }
    auto holder = RotatingNavigationController::initWithRootViewController(composer);
    if (fnd::Device::isTablet()) {
        holder->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    }
    if (const auto navigation = navigationController()) {
        navigation->presentViewController(holder, true);
    } else {
        presentViewController(holder, true);
    }
}

// ---- dragging and the recognizers' answers ---------------------------------------------------

void MapSearchViewController::didDragMap(ui::PanGestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case ui::GestureState::Began:
    case ui::GestureState::Changed:
        dragInProgress_ = true;
        break;
    case ui::GestureState::Ended:
        dragInProgress_ = false;
        saveMapRegionToDisk();
        break;
    default:
        break;
    }
}

bool MapSearchViewController::gestureRecognizerShouldReceiveTouch(
    [[maybe_unused]] const ui::GestureRecognizer& recognizer, const ui::View& touchView) const {
    return dynamic_cast<const ui::Control*>(&touchView) == nullptr;
}

// This platform's recognizers all watch a touch together; the map's own
// gestures keep working beside the screen's.
bool MapSearchViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    [[maybe_unused]] const ui::GestureRecognizer& recognizer,
    [[maybe_unused]] const ui::GestureRecognizer& other) const {
    return true;
}

void MapSearchViewController::installGestureAnswers(ui::GestureRecognizer& recognizer) {
    const std::weak_ptr<MapSearchViewController> weak = self();
    recognizer.setTouchFilter([weak](const ui::GestureRecognizer& asking, const ui::View& touchView) {
        const auto screen = weak.lock();
        return !screen || screen->gestureRecognizerShouldReceiveTouch(asking, touchView);
    });
}
