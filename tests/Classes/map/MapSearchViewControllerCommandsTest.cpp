#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/WildcardGestureRecognizer.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelSet.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/station/StationForecastGraphViewController.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/LocationProvider.h"
#include "platform/maps/MapRect.h"
#include "platform/maps/MapType.h"
#include "platform/maps/MapView.h"
#include "platform/maps/Overlay.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace map_search_view_controller_commands_test {

// The real map screen; the layers other parts of the screen fill in are
// counted here.
class CountingMapScreen : public MapSearchViewController {
public:
    // The key is passed on to the base class, so this screen is made through fnd::make like the
    // real one.
    explicit CountingMapScreen(fnd::Passkey key) : MapSearchViewController(key) {}
    // This and the next three overrides do not call the base class, so the real work behind them
    // does not run and a test can judge the calls by number alone.
    void updateLegendVisibility() override { ++legendUpdates; }
    void stopRadarAnimator() override { ++radarStops; }
    void removeCalloutAnnotation() override { ++calloutRemovals; }
    void handleHoldGesture(ui::TapGestureRecognizer&) override { ++mapTaps; }
    // The counters grow over the life of the screen. A test that runs several cases has to reset
    // them or compare with the value before the step.
    int legendUpdates = 0;
    int radarStops = 0;
    int calloutRemovals = 0;
    int mapTaps = 0;
};

// A forecast picture as far as the commands see it: an overlay that is not
// one of the screen's tile layers.
class PictureOverlay : public maps::Overlay {
public:
    maps::Coordinate coordinate() const override { return {54, 8}; }
    // The tests look for the picture by its pointer, so its place and size play no part in the
    // checks.
    maps::MapRect boundingMapRect() const override { return maps::MapRect::make(0, 0, 1000, 1000); }
};

// An id of 0 stands for a bare map point in the saving tests; a station passes its catalogue id.
std::shared_ptr<KRSpot> makeSpot(std::uint64_t spotId, const std::string& name, double latitude,
                                 double longitude) {
    return KRSpot::initWithSpotData(KRDataRow(fnd::Value{{"spot_id", spotId},
                                                         {"name", name},
                                                         {"type", 1},
                                                         {"lat", latitude},
                                                         {"lon", longitude},
                                                         {"spot_rank", 1},
                                                         {"provider", 1},
                                                         {"spot_status", 1}}));
}

class MapSearchViewControllerCommandsTest : public velmora::test::MapScreenTest {
protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        maps::LocationProvider::shared().reset();
        // The base SetUp has already made and registered a plain map screen. Both pointers now
        // name the same counting screen, and it is registered again so that the delegate does not
        // keep the old one.
        screen_ = counting_ = fnd::make<CountingMapScreen>();
        app_->setMapSearchViewController(screen_);
    }
    void TearDown() override {
        // The base TearDown closes a dialog of the navigation controller. One presented by the
        // container has to be closed here, before the container goes.
        if (container_ && container_->presentedViewController()) {
            container_->dismissViewController(false);
        }
        fnd::MainLoop::main().runPending();
        window_.reset();
        container_.reset();
        // The hooks are static and may hold references to a test's local variables, so they must
        // not outlast the test.
        MapSearchViewController::setScreens({});
        maps::LocationProvider::shared().reset();
        // The second pointer to the screen is dropped first, so that the base class does not leave
        // the screen alive when it releases its own.
        counting_.reset();
        MapScreenTest::TearDown();
    }

    // A signed-in member, whose profile last viewed is 502.
    void signInMember() {
        const std::string token = standin_->session().issueToken();
        ASSERT_TRUE(standin_->session().signIn(token, "tester"));
        KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
        // Level 1 makes a member and 0 a guest. The level sits in the shared KRAPI, so a test that
        // calls this has to set it back to 0 itself.
        KRAPI::sharedKRAPI()->setAccessLevel(1);
        app_->userDefaults()->setObject("lastProfileViewed", 502);
    }

    // The screen inside the side-menu container, as the application shows it.
    void showInContainer(const std::string& mode) {
        screen_->setMode(mode);
        // Clears the pending mark that setMode leaves, so that the first close of the menu does
        // not count as a mode change.
        screen_->setModeChanged(false);
        screen_->setLatitude(54.2f);
        screen_->setLongitude(8.0f);
        screen_->setZoomLevel(7);
        navigation_ = fnd::make<ui::NavigationController>(screen_);
        // The two side menus are plain empty screens. Tests of the right panel or of screens
        // presented over the map need this container, which showScreen does not make.
        container_ = kit::SideMenuContainer::containerWithCenterViewController(
            navigation_, fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>()),
            fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>()));
        window_ = showWindow(container_);
        ASSERT_TRUE(settle());
    }

    void post(const char* name, const fnd::Value& object) {
        fnd::NotificationCenter::defaultCenter().post(name, object);
    }

    void menuEvent(kit::SideMenuEvent event) {
        // The event travels as a number in the third argument, and the object is null.
        fnd::NotificationCenter::defaultCenter().post(kit::SideMenuContainer::kStateNotification, nullptr,
                                                      fnd::Value{{"eventType", static_cast<int>(event)}});
    }

    // Region requests from now on all reach the server, none answered from
    // the request cache, so that the server's count is the screen's.
    void countRegionRequestsFromNow() {
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().clearRecordedRequests();
    }

    bool hasOverlay(const std::shared_ptr<maps::Overlay>& overlay) const {
        const auto& overlays = screen_->map()->overlays();
        // Compares pointers, so an equal-looking overlay that was added separately does not count.
        return std::find(overlays.begin(), overlays.end(), overlay) != overlays.end();
    }

    std::shared_ptr<CountingMapScreen> counting_;
    std::shared_ptr<kit::SideMenuContainer> container_;
};

// All cases run on one screen, so the loop brings it back to the observations mode and clears the
// counters before each. What a case needs beyond that goes into arrange, and its expectations into
// check.
TEST_F(MapSearchViewControllerCommandsTest, EachCommandOfTheOptionsMenuHasItsEffect) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto defaults = app_->userDefaults();
    struct Case {
        const char* name;
        const char* notification;
        fnd::Value object;
        // Runs before the request count starts, so that nothing it causes is taken for an effect
        // of the command.
        std::function<void()> arrange;
        // Receives the number of region requests that reached the server between the command and
        // the end of settling.
        std::function<void(std::uint64_t sent)> check;
    };
    const std::uint64_t none = 0;
    const Case cases[] = {
        {"ToggleLegend updates the legend, later on the main queue", "ActionSheetNotification",
         "ToggleLegend", [] {},
         [&](std::uint64_t sent) {
             EXPECT_EQ(counting_->legendUpdates, 1);
             EXPECT_EQ(sent, none);
         }},
        {"ToggleLegend acts under a name that otherwise means a time step", "ForecastModelTimeStep",
         "ToggleLegend", [] {}, [&](std::uint64_t) { EXPECT_EQ(counting_->legendUpdates, 1); }},
        {"a number is no legend command", "ActionSheetNotification", 3, [] {},
         [&](std::uint64_t sent) {
             EXPECT_EQ(counting_->legendUpdates, 0);
             EXPECT_EQ(sent, none);
         }},
        {"the stations toggles empty the request cache and reload", "ActionSheetNotification",
         "WeatherStationsToggle", [] {},
         [&](std::uint64_t sent) {
             EXPECT_EQ(sent, 1u);
             EXPECT_EQ(regionRequestsSent(), 1u) << "the same region went to the server again";
         }},
        {"the virtual stations toggle too", "ActionSheetNotification", "VirtualStationsToggle", [] {},
         [&](std::uint64_t sent) {
             EXPECT_EQ(sent, 1u);
             EXPECT_EQ(regionRequestsSent(), 1u);
         }},
        {"the radar toggle stops the loop and reloads", "ActionSheetNotification", "RadarOverlayToggle",
         [] {},
         [&](std::uint64_t sent) {
             EXPECT_EQ(counting_->radarStops, 1);
             EXPECT_EQ(sent, 1u);
         }},
        {"the static overlays toggle reinstalls the tile layers", "ActionSheetNotification",
         "StaticOverlaysToggle",
         [&] {
             screen_->setMode(MapSearchViewController::kModeSst);
             // The mode is put in place without a pending change, so the sea-temperature layer
             // below comes from the toggle and not from a mode being applied.
             screen_->setModeChanged(false);
         },
         [&](std::uint64_t) {
             EXPECT_TRUE(app_->activeMapContainer()->options()->overlays()->sst())
                 << "the container records the sea-temperature layer";
         }},
        {"RefreshProfile sets the bars up for the mode", "ActionSheetNotification", "RefreshProfile",
         [&] { screen_->setMode(MapSearchViewController::kModeProfiles); },
         [&](std::uint64_t) {
             std::vector<std::string> names;
             for (const auto& item : screen_->navigationItem()->rightBarButtonItems()) {
                 names.push_back(item->name());
             }
             EXPECT_EQ(names, (std::vector<std::string>{"nav_button_gears", "chat"}));
         }},
        {"List outside profiles mode does nothing", "ActionSheetNotification", "List", [] {},
         [&](std::uint64_t) { EXPECT_EQ(navigation_->viewControllers().size(), 1u); }},
        {"the loop's finished download changes nothing", "ActionSheetNotification",
         "AnimatedRadarFinishedLoading", [] {},
         [&](std::uint64_t sent) {
             EXPECT_EQ(sent, none);
             EXPECT_EQ(counting_->radarStops, 0);
         }},
        {"other objects change nothing", "ActionSheetNotification", "ProfilesRemoveRadar", [] {},
         [&](std::uint64_t sent) { EXPECT_EQ(sent, none); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_->userDefaults()->setObject("mapMoving", fnd::Value("0"));
        screen_->setMode(MapSearchViewController::kModeWindObs);
        screen_->setModeChanged(false);
        // Called by hand because the screen stays on display between the cases. The settling after
        // it keeps its requests out of the count.
        screen_->viewDidAppear(false);
        ASSERT_TRUE(settle());
        // Reset after the settling, since the appearance may itself update the legend or stop the
        // radar.
        counting_->legendUpdates = 0;
        counting_->radarStops = 0;
        c.arrange();
        countRegionRequestsFromNow();
        post(c.notification, c.object);
        // The legend update is queued and the requests are answered in the background, so the
        // checks have to wait for both.
        ASSERT_TRUE(settle());
        c.check(regionRequestsSent());
    }
    (void)defaults;
}

// The setting should_center_on_location works once: a refresh that finds it at 1 uses it up and
// leaves 0, and the next refresh leaves the map where it is. The test sets it again for each
// further round.
TEST_F(MapSearchViewControllerCommandsTest, RefreshMapCentresOnTheSavedMapOnceThenOnlyReloads) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto defaults = app_->userDefaults();
    auto& options = *app_->activeMapContainer()->options();
    options.setLat(36.0f);
    options.setLon(-5.6f);
    options.setZoom(10);
    defaults->setObject("should_center_on_location", 1);
    defaults->setObject("map_type", 1);
    post("ActionSheetNotification", "RefreshMap");
    ASSERT_TRUE(settle());
    auto& map = *screen_->map();
    EXPECT_EQ(map.mapType(), maps::MapType::Satellite);
    const maps::Coordinate centre{36.0, -5.6};
    // The saved zoom of 10 is expected as level 9, one less. The span is fitted to the map in the
    // same way as the screen's, so the two can be compared.
    const maps::CoordinateRegion expected =
        map.regionThatFits({centre, map.coordinateSpanForZoomLevel(centre, 9)});
    // The saved position is stored as float, so -5.6 does not come back exactly; a thousandth of a
    // degree covers that.
    EXPECT_NEAR(map.region().center.latitude, 36.0, 1e-3);
    EXPECT_NEAR(map.region().center.longitude, -5.6, 1e-3);
    // The tolerance is a thousandth of the span itself, so it keeps its meaning at any zoom.
    EXPECT_NEAR(map.region().span.longitudeDelta, expected.span.longitudeDelta,
                expected.span.longitudeDelta * 1e-3);
    EXPECT_EQ(defaults->integerForKey("should_center_on_location"), 0);

    // The saved map's view is also the stored one: a later restore (a mode
    // change applied as the menu closes) comes back to it, not to wherever
    // the user had dragged the map before.
    screen_->setLatitude(0);
    screen_->setLongitude(0);
    screen_->setZoomLevel(0);
    moveTo(50.0, 1.0);
    // The requested centre and zoom were zeroed and the map moved away, so the saved position can
    // come only from the stored region.
    screen_->refreshMapRegionFromDisk();
    // The move back asks for its region's stations; that answer is in before
    // the requests are counted.
    ASSERT_TRUE(settle());
    EXPECT_NEAR(map.region().center.latitude, 36.0, 1e-3);
    EXPECT_NEAR(map.region().center.longitude, -5.6, 1e-3);

    // The second time the map stays and its content is loaded again.
    map.layoutIfNeeded();
    // Taken after the layout, so that a late layout pass is not mistaken for a move by the
    // command.
    const maps::CoordinateRegion before = map.region();
    countRegionRequestsFromNow();
    post("ActionSheetNotification", "RefreshMap");
    ASSERT_TRUE(settle());
    EXPECT_EQ(regionRequestsSent(), 1u);
    // Much tighter than the checks above, because here the map must not move at all.
    EXPECT_NEAR(map.region().center.latitude, before.center.latitude, 1e-9);

    // A saved zoom far beyond the map's range is held to what the map shows;
    // without an active saved map nothing moves.
    options.setZoom(400);
    // The first refresh has put the setting back to 0, so it is raised again to have the new zoom
    // used.
    defaults->setObject("should_center_on_location", 1);
    post("ActionSheetNotification", "RefreshMap");
    ASSERT_TRUE(settle());
    EXPECT_NEAR(map.region().center.latitude, 36.0, 1e-3);
    EXPECT_TRUE(std::isfinite(map.region().span.latitudeDelta));
    app_->setActiveMapContainer(nullptr);
    defaults->setObject("should_center_on_location", 1);
    map.setCenterCoordinate({50.0, 1.0}, false);
    post("ActionSheetNotification", "RefreshMap");
    ASSERT_TRUE(settle());
    EXPECT_NEAR(map.region().center.latitude, 50.0, 1e-6);
    // The request is used up even though there was no saved map to centre on. Otherwise it would
    // take effect later, when a map becomes active.
    EXPECT_EQ(defaults->integerForKey("should_center_on_location"), 0);
}

// The same command is sent in an observations, a nowcast and a forecast mode. The picture survives
// in the forecast mode alone, while the callout is removed and the radar stopped in all three.
TEST_F(MapSearchViewControllerCommandsTest,
       RefreshCustomRefreshesEverythingAndDropsPicturesOutsideForecasts) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    struct Case {
        const char* mode;
        bool pictureStays;
        // Whether the helper view is on display after the command. It is expected in the nowcast
        // and forecast modes.
        bool hint;
    };
    const Case cases[] = {
        {MapSearchViewController::kModeWindObs, false, false},
        {MapSearchViewController::kModeNowcast, false, true},
        {MapSearchViewController::kModeWindForecast, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        screen_->setMode(c.mode);
        screen_->setModeChanged(false);
        const auto picture = std::make_shared<PictureOverlay>();
        screen_->map()->addOverlay(picture);
        // The counters are not reset in this loop, so the values before the command are the base
        // for the comparison.
        const int callouts = counting_->calloutRemovals;
        const int stops = counting_->radarStops;
        countRegionRequestsFromNow();
        post("ActionSheetNotification", "RefreshCustom");
        ASSERT_TRUE(settle());
        EXPECT_EQ(hasOverlay(picture), c.pictureStays);
        EXPECT_EQ(counting_->calloutRemovals, callouts + 1);
        // At least one stop is asked for, not exactly one, because the refresh may stop the radar
        // on more than one path.
        EXPECT_GE(counting_->radarStops, stops + 1);
        // The helper view can exist without being shown, so it also has to have a superview.
        EXPECT_EQ(static_cast<bool>(screen_->helperInfoView() && screen_->helperInfoView()->superview()),
                  c.hint);
        // For the forecast mode nothing is claimed about region requests, in either direction.
        if (!MapSearchViewController::isForecastMode(c.mode)) {
            EXPECT_GT(regionRequestsSent(), 0u) << "the map content is loaded again";
        }
        // A picture that stayed would still be on the map in the next round. Where the command has
        // already dropped it, this call changes nothing.
        screen_->map()->removeOverlay(picture);
    }
}

// The posted model id is looked up in the current set, with the first model as the fallback, and
// the setting keeps the id as it was posted. A time step is an index into the list of steps, and
// the setting keeps the text of the step.
TEST_F(MapSearchViewControllerCommandsTest, ForecastModelAndTimeStepCommandsStoreTheChoiceAndReload) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto defaults = app_->userDefaults();
    auto modelSet = std::make_shared<ModelSet>();
    std::vector<std::shared_ptr<Model>> models;
    for (int id : {3, 7}) {
        auto model = std::make_shared<Model>();
        model->setModel_id(id);
        models.push_back(model);
    }
    modelSet->setModels(models);
    app_->setCurrentModelSet(modelSet);

    struct Case {
        const char* name;
        // A value and not a number, since one case sends the id as text.
        fnd::Value id;
        int currentModel;
    };
    // With models 3 and 7, the id 99 finds no match and gives the first model, 3. The text "7" is
    // matched as the number 7.
    const Case cases[] = {
        {"a model of the set", 7, 7},
        {"a model the set lacks: the first", 99, 3},
        {"the id as a text", "7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        countRegionRequestsFromNow();
        post("ForecastModelID", c.id);
        ASSERT_TRUE(settle());
        // The setting holds what was posted and not the model that was chosen: after 99 it says 99
        // while the current model is 3.
        EXPECT_EQ(defaults->objectForKey("active_model_setting").value_or(nullptr), c.id);
        ASSERT_TRUE(app_->currentModel());
        EXPECT_EQ(app_->currentModel()->model_id(), c.currentModel);
        EXPECT_GT(regionRequestsSent(), 0u);
    }
    // With an empty set the fallback has no first model to take, so the model set on the next
    // line, with id 7, has to stay.
    app_->setCurrentModelSet(std::make_shared<ModelSet>());
    app_->setCurrentModel(models[1]);
    post("ForecastModelID", 3);
    EXPECT_EQ(app_->currentModel(), models[1]) << "a set without models sets none";

    // Two steps, so the valid indexes are 0 and 1.
    screen_->forecastLayer().setModelTimeSteps({"2026-12-15 06:00:00+0000", "2026-12-15 09:00:00+0000"}, 0);
    const auto step = [&] {
        return fnd::textValue(
                   KRAPI::sharedKRAPI()->settingsValueForKey("active_model_time_step_setting").value_or(""))
            .value_or("");
    };
    // Moves to the second step first. A bad value that was read as 0 would then show itself by
    // bringing back the step of 06:00.
    post("ForecastModelTimeStep", 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(step(), "2026-12-15 09:00:00+0000");
    // 2 is one past the end, -1 lies before the start, 0.5 is no whole index, and "0" is text.
    // Unlike a model id, an index sent as text is not converted.
    for (const fnd::Value& outside : {fnd::Value(2), fnd::Value(-1), fnd::Value(0.5), fnd::Value("0")}) {
        SCOPED_TRACE(outside.dump());
        post("ForecastModelTimeStep", outside);
        EXPECT_EQ(step(), "2026-12-15 09:00:00+0000");
    }
}

// Opening and closing the menu both drop a picture when the mode is no forecast. The part after
// the table shows that closing also applies a pending mode, while opening leaves it pending.
TEST_F(MapSearchViewControllerCommandsTest,
       SideMenuEventsApplyTheModeOnCloseAndDropPicturesOutsideForecasts) {
    showInContainer(MapSearchViewController::kModeWindObs);
    struct Case {
        const char* name;
        const char* mode;
        kit::SideMenuEvent event;
        bool pictureStays;
    };
    const Case cases[] = {
        {"opening, observations", MapSearchViewController::kModeWindObs, kit::SideMenuEvent::MenuDidOpen,
         false},
        {"will open, observations", MapSearchViewController::kModeWindObs, kit::SideMenuEvent::MenuWillOpen,
         false},
        {"closing, radar", MapSearchViewController::kModeRadar, kit::SideMenuEvent::MenuDidClose, false},
        {"opening, forecast", MapSearchViewController::kModeWindForecast, kit::SideMenuEvent::MenuDidOpen,
         true},
        {"closing, forecast", MapSearchViewController::kModeWindForecastCustom,
         kit::SideMenuEvent::MenuDidClose, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_->setMode(c.mode);
        // No mode is pending in the table, so the fate of the picture does not depend on a mode
        // being applied.
        screen_->setModeChanged(false);
        const auto picture = std::make_shared<PictureOverlay>();
        screen_->map()->addOverlay(picture);
        menuEvent(c.event);
        // Read before the screen settles: the picture has to go while the event is being handled,
        // not in later work.
        EXPECT_EQ(hasOverlay(picture), c.pictureStays);
        screen_->map()->removeOverlay(picture);
        ASSERT_TRUE(settle());
    }

    // A pending mode waits for the close; a close without one in "profiles"
    // still loads the profile's spots.
    screen_->setMode(MapSearchViewController::kModeProfiles);
    // Choosing the profiles mode has left it pending, and the opening must not use that up.
    menuEvent(kit::SideMenuEvent::MenuDidOpen);
    EXPECT_TRUE(screen_->modeChanged());
    menuEvent(kit::SideMenuEvent::MenuDidClose);
    EXPECT_FALSE(screen_->modeChanged());
    ASSERT_TRUE(settle());
    // The first close has loaded the spots too, so its messages are cleared and a "Loading..."
    // found below belongs to the second close.
    kit::ProgressHUD::clearHistory();
    countRegionRequestsFromNow();
    menuEvent(kit::SideMenuEvent::MenuDidClose);
    bool loading = false;
    // The history is searched and not the current state, because a later message may already have
    // replaced the loading one.
    for (const auto& record : kit::ProgressHUD::history()) {
        loading = loading || record.status == "Loading...";
    }
    EXPECT_TRUE(loading) << "the profile's spots are loaded again";
    ASSERT_TRUE(settle());
    EXPECT_EQ(regionRequestsSent(), 0u) << "the screen is not set up again";
}

// A forecast screen shown over the map hosts the banner itself; when it
// closes, the map lies above the map's own banner again, not under it.
TEST_F(MapSearchViewControllerCommandsTest, TheMapFitsAboveTheBannerAgainWhenAForecastScreenCloses) {
    showInContainer(MapSearchViewController::kModeWindObs);
    // The delegate is told of the container for this test and let go of it at the end, before the
    // fixture releases the container.
    app_->setContainerViewController(container_);
    const auto station = server().service<standin::SpotService>()->catalog().spots().front();
    app_->setCurrentSpot(makeSpot(station.id, station.name, station.latitude(), station.longitude()));
    // Asks for the banner anew at each call, since it may have been replaced; without a banner the
    // map gets the full height.
    const auto mapHeightLeft = [&] {
        const auto banner = app_->dfpAdBanner();
        return screen_->view()->bounds().height() - (banner ? banner->frame().height() : 0);
    };
    // With the stamp at 0, the refresh below brings a banner, as the assertions after it confirm.
    app_->setRefreshAdTimeStamp(0);
    screen_->refreshMap();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app_->dfpAdBanner());
    EXPECT_GT(app_->dfpAdBanner()->frame().height(), 0);
    EXPECT_DOUBLE_EQ(screen_->map()->frame().height(), mapHeightLeft());

    // The graph and the table of the forecast are each opened and closed, and the map has to fit
    // again after both.
    for (const char* button : {"button4", "button2"}) {
        SCOPED_TRACE(button);
        post("AnnotationButtonAction", button);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(container_->presentedViewController());
        container_->dismissViewController(false);
        ASSERT_TRUE(settle());
        // Gives the timed work that follows the dismissal a second to run; the settling after it
        // handles what that work has started.
        advance(1);
        ASSERT_TRUE(settle());
        const auto banner = app_->dfpAdBanner();
        ASSERT_TRUE(banner);
        // The banner must hang in the container's view tree again and not in the forecast screen
        // that was closed.
        EXPECT_TRUE(banner->isDescendantOfView(container_->view().get()));
        EXPECT_DOUBLE_EQ(screen_->map()->frame().height(), mapHeightLeft());
        EXPECT_GT(app_->dfpAdBanner()->frame().height(), 0);
    }
    app_->removeAdsFromView();
    app_->setContainerViewController(nullptr);
}

// The map takes its old banner away as the device turns and asks for the
// new one once it has turned: on a tablet the column sideways and the strip
// upright, each time, with the map beside or above it.
TEST_F(MapSearchViewControllerCommandsTest, TheBannerComesBackAfterEachTurn) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    showInContainer(MapSearchViewController::kModeWindObs);
    app_->setContainerViewController(container_);
    app_->setRefreshAdTimeStamp(0);
    screen_->refreshMap();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app_->dfpAdBanner());
    // Sideways comes twice, so that the column is checked both as the first change and after a
    // return from upright.
    for (const bool landscape : {true, false, true}) {
        SCOPED_TRACE(landscape ? "sideways" : "upright");
        ASSERT_TRUE(ui::Application::shared().rotateTo(landscape ? fnd::InterfaceOrientation::LandscapeLeft
                                                                  : fnd::InterfaceOrientation::Portrait));
        ASSERT_TRUE(settle());
        const auto banner = app_->dfpAdBanner();
        ASSERT_TRUE(banner) << "the banner is back";
        // A banner object may exist without being on display, so it also has to belong to a
        // window.
        ASSERT_TRUE(banner->window());
        const gfx::Rect map = screen_->map()->frame();
        const gfx::Rect view = screen_->view()->bounds();
        // Sideways the banner is a column 160 wide and the map loses that much width; upright it
        // is a strip 90 high and the map loses height instead. In a view 1000 wide, the map would
        // be 840.
        if (landscape) {
            EXPECT_EQ(banner->frame().width(), 160);
            EXPECT_DOUBLE_EQ(map.width(), view.width() - 160);
        } else {
            EXPECT_EQ(banner->frame().height(), 90);
            EXPECT_DOUBLE_EQ(map.height(), view.height() - 90);
        }
    }
    app_->removeAdsFromView();
    app_->setContainerViewController(nullptr);
}

// The four buttons of a callout act on the delegate's current spot, so the test sets that spot
// before posting. button1 opens the right panel, button2 the forecast table, button4 the graph,
// and button3 saves the spot, which is tried as a guest and as a member.
TEST_F(MapSearchViewControllerCommandsTest, CalloutButtonsOpenThePanelTheForecastScreensAndSaveTheSpot) {
    showInContainer(MapSearchViewController::kModeWindObs);
    const auto& station = server().service<standin::SpotService>()->catalog().spots().front();
    app_->setCurrentSpot(makeSpot(station.id, station.name, station.latitude(), station.longitude()));

    post("AnnotationButtonAction", "button1");
    ASSERT_TRUE(settle());
    // The menu needs time to slide, so its state is read a second later.
    advance(1);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::RightMenuOpen);
    container_->setMenuState(kit::SideMenuState::Closed);
    advance(1);

    struct Screen {
        const char* button;
        // Tells whether the screen on top of the presented navigation controller has the expected
        // class.
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> is;
    };
    const Screen screens[] = {
        {"button2",
         [](const auto& top) {
             return std::dynamic_pointer_cast<StationForecastTableViewController>(top) != nullptr;
         }},
        {"button4",
         [](const auto& top) {
             return std::dynamic_pointer_cast<StationForecastGraphViewController>(top) != nullptr;
         }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.button);
        post("AnnotationButtonAction", s.button);
        // The forecast screen comes wrapped in a navigation controller and is already there when
        // the post returns, with no wait in between.
        const auto presented =
            std::dynamic_pointer_cast<ui::NavigationController>(container_->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_TRUE(s.is(presented->topViewController()));
        container_->dismissViewController(false);
        ASSERT_TRUE(settle());
    }

    // Saving: a guest's station goes to the favourites kept on the device,
    // a member's to the viewed profile by its id, a map point by its
    // position.
    const auto saveAndWait = [&] {
        // An earlier success left in the history would end the wait below at once, before the new
        // save had an answer.
        kit::ProgressHUD::clearHistory();
        server().clearRecordedRequests();
        post("AnnotationButtonAction", "button3");
        // Success and error both end the wait, so an unexpected failure shows up as a wrong text
        // and not as a timeout.
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([] {
            for (const auto& record : kit::ProgressHUD::history()) {
                if (record.display == kit::ProgressHUDDisplay::Success ||
                    record.display == kit::ProgressHUDDisplay::Error) {
                    return true;
                }
            }
            return false;
        }));
        return kit::ProgressHUD::state().status;
    };
    EXPECT_EQ(saveAndWait(), "Spot saved to active profile.");
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/addSpotToProfile").empty());
    // Read back from storage and not from the active profile, which shows that the station was
    // really kept.
    const auto kept = KRAPIProfileLocalSpots::load();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->spotID(), station.id);
    ASSERT_TRUE(KRAPI::sharedKRAPI()->activeProfile());
    EXPECT_EQ(KRAPI::sharedKRAPI()->activeProfile()->profileID(), KRProfile::kLocalProfileID);
    // A guest's point has no station the device's favourites could show.
    app_->setCurrentSpot(makeSpot(0, "point", 36.01234, -5.6));
    EXPECT_EQ(saveAndWait(), "Unable to save spot to active profile.");
    // Still the one station from before: the refused point was not added.
    EXPECT_EQ(KRAPIProfileLocalSpots::load().size(), 1u);
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/addSpotToProfile").empty());
    app_->setCurrentSpot(makeSpot(station.id, station.name, station.latitude(), station.longitude()));

    signInMember();
    // The guard also runs when an assertion ends the test early, so the member level cannot reach
    // the next test.
    fnd::ScopeGuard guestAgain([] { KRAPI::sharedKRAPI()->setAccessLevel(0); });
    EXPECT_EQ(saveAndWait(), "Spot saved to active profile.");
    auto sent = server().recordedRequests("/krengine/rest/profile/addSpotToProfile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("spot_id"), std::to_string(station.id));
    EXPECT_EQ(sent[0].queryValue("profile_id"), "502");

    app_->setCurrentSpot(makeSpot(0, "point", 36.01234, -5.6));
    EXPECT_EQ(saveAndWait(), "Spot saved to active profile.");
    sent = server().recordedRequests("/krengine/rest/profile/addSpotToProfile");
    // One request and not two, because saveAndWait clears the records before each save.
    ASSERT_EQ(sent.size(), 1u);
    // A point is named by its position with four decimals: 36.01234 becomes 36.0123 and -5.6
    // becomes -5.6000. The name takes the place of the spot_id, which must be absent.
    EXPECT_EQ(sent[0].queryValue("name"), "(36.0123,-5.6000)");
    EXPECT_FALSE(sent[0].hasQuery("spot_id"));
}

// A quick double tap on Save Spot saves the spot once; once the server has
// answered, the profile holds the spot and the next tap sends nothing.
TEST_F(MapSearchViewControllerCommandsTest, ADoubleTapOnSaveSpotSavesTheSpotOnce) {
    showInContainer(MapSearchViewController::kModeWindObs);
    const auto& station = server().service<standin::SpotService>()->catalog().spots().front();
    app_->setCurrentSpot(makeSpot(station.id, station.name, station.latitude(), station.longitude()));
    signInMember();
    fnd::ScopeGuard guestAgain([] { KRAPI::sharedKRAPI()->setAccessLevel(0); });
    const auto saves = [&] {
        return server().recordedRequests("/krengine/rest/profile/addSpotToProfile").size();
    };
    // Looks through the whole history, so the history has to be cleared before each wait.
    const auto answered = [] {
        const auto& history = kit::ProgressHUD::history();
        return std::any_of(history.begin(), history.end(), [](const auto& record) {
            return record.display == kit::ProgressHUDDisplay::Success;
        });
    };

    kit::ProgressHUD::clearHistory();
    server().clearRecordedRequests();
    post("AnnotationButtonAction", "button3");
    // The main loop does not run between the two posts, so the second arrives before any answer
    // can have been handled.
    post("AnnotationButtonAction", "button3");
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(answered));
    // Gives a second request, if one had been sent, the time to reach the server before the count.
    ASSERT_TRUE(settle());
    EXPECT_EQ(saves(), 1u) << "the second tap came before the answer";

    // The messages are cleared but the server's records are not, so a count that stays at 1 below
    // means that this tap sent nothing.
    kit::ProgressHUD::clearHistory();
    post("AnnotationButtonAction", "button3");
    // The tap is still answered with a success message, although no request goes out.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(answered));
    ASSERT_TRUE(settle());
    EXPECT_EQ(saves(), 1u) << "a tap after the answer saves the held spot again";
}

// The command is posted twice without a wait. The stack then holds the map and two lists, and the
// lists must be different objects.
TEST_F(MapSearchViewControllerCommandsTest, ProfilesModeListPushesANewFavouritesListEachTime) {
    showScreen(MapSearchViewController::kModeProfiles, 54.2, 8.0, 7);
    post("ActionSheetNotification", "List");
    post("ActionSheetNotification", "List");
    const auto& screens = navigation_->viewControllers();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ListFavoritesViewController>(screens[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ListFavoritesViewController>(screens[2]));
    EXPECT_NE(screens[1], screens[2]);
    ASSERT_TRUE(settle());
}

// The same notification is posted with the map on display and again after it has been told to
// disappear. The first gives one region request, the second none.
TEST_F(MapSearchViewControllerCommandsTest, TheTokenReloadsOnlyAVisibleMap) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    countRegionRequestsFromNow();
    post("TLTokenSet", "token");
    ASSERT_TRUE(settle());
    EXPECT_EQ(regionRequestsSent(), 1u);
    // Called by hand; the screen stays in its window, so it is this call that makes the map count
    // as hidden.
    screen_->viewWillDisappear(false);
    // Clears the request cache as well, so a count of 0 means that nothing was asked for and not
    // that the cache answered.
    countRegionRequestsFromNow();
    post("TLTokenSet", "token");
    ASSERT_TRUE(settle());
    EXPECT_EQ(regionRequestsSent(), 0u);
}

// The button is used first without a hook, which gives a plain page, and then with one that
// returns its own composer. The second run also checks the position handed over and the emptied
// drafts.
TEST_F(MapSearchViewControllerCommandsTest, TheOnsiteButtonStartsAFreshReportAtTheUsersPosition) {
    maps::Location fix;
    fix.coordinate = {54.123, 8.456};
    fix.horizontalAccuracy = 10;
    maps::LocationProvider::shared().deliverLocation(fix);
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    // The position reaches the map through the main loop, so the test waits for it before it
    // starts a report that needs one.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] { return screen_->map()->userLocation()->location().has_value(); }));
    const auto defaults = app_->userDefaults();
    // Two of the six drafts get text from an earlier report, so that the clearing has something to
    // remove.
    defaults->setObject("tempOnSiteReportAvgString", "12");
    defaults->setObject("tempOnSiteReportSkyString", "clear");

    // Until the composer is wired, a plain page with its title.
    screen_->onSiteReportAction();
    auto presented =
        std::dynamic_pointer_cast<RotatingNavigationController>(navigation_->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController()->title(), "Onsite Report");
    navigation_->dismissViewController(false);
    ASSERT_TRUE(settle());

    // Stays empty unless the hook runs, so a hook that was never called is told apart from one
    // called with zeros.
    std::optional<std::pair<double, double>> asked;
    auto composer = fnd::make<ui::ViewController>();
    MapSearchViewController::Screens screens;
    // The hook refers to local variables of this test; TearDown removes it again.
    screens.onsiteReport = [&](double latitude, double longitude) {
        asked = {latitude, longitude};
        return composer;
    };
    MapSearchViewController::setScreens(screens);
    // This time the report starts from the real bar button, which also checks that the button is
    // wired to the action.
    EXPECT_TRUE(ui::Driver(window_).tapBarButton("chat"));
    presented =
        std::dynamic_pointer_cast<RotatingNavigationController>(navigation_->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController(), composer);
    ASSERT_TRUE(asked);
    // The position passes through float on its way. Near 54 a float can be off by about 2e-6, so a
    // comparison with the plain 54.123 would fail.
    EXPECT_DOUBLE_EQ(asked->first, static_cast<float>(54.123));
    EXPECT_DOUBLE_EQ(asked->second, static_cast<float>(8.456));
    for (const char* key : {"tempOnSiteReportAvgString", "tempOnSiteReportGustString",
                            "tempOnSiteReportDirectionString", "tempOnSiteReportTemperatureString",
                            "tempOnSiteReportSkyString", "tempOnSiteReportDescriptionString"}) {
        SCOPED_TRACE(key);
        // The draft must be present and empty. A missing key would give no string at all and would
        // not match.
        EXPECT_EQ(defaults->stringForKey(key), std::optional<std::string>(""));
    }
}

// Covers the touches on the map: a cancelled drag, a completed drag, a tap on a button lying on
// the map and a tap on the bare map. The order matters, since the completed drag has to clear the
// state that the cancelled one leaves.
TEST_F(MapSearchViewControllerCommandsTest, DragsAreTrackedAndButtonsOnTheMapKeepTheirTouches) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto& map = screen_->map();
    // Touches are given in window coordinates, so the map's middle is converted first.
    const gfx::Point middle =
        map->convertPointToView({map->bounds().width() / 2, map->bounds().height() / 2}, nullptr);
    // Any stored region is removed, so that one found later must come from the drag.
    app_->userDefaults()->removeObjectForKey("savedMapRegion");

    // A drag that is cancelled stays in progress until the next drag ends.
    window_->touchDown(middle);
    window_->touchMoved({middle.x + 30, middle.y});
    window_->touchMoved({middle.x + 60, middle.y});
    EXPECT_TRUE(screen_->dragInProgress());
    window_->cancelTouch();
    EXPECT_TRUE(screen_->dragInProgress());
    // Cancelling does not count as the end of a drag, so no region may be saved yet.
    EXPECT_FALSE(app_->userDefaults()->dataForKey("savedMapRegion"));
    ui::Driver(window_).drag(middle, {middle.x - 60, middle.y + 20});
    EXPECT_FALSE(screen_->dragInProgress());
    EXPECT_TRUE(app_->userDefaults()->dataForKey("savedMapRegion")) << "the region is saved when a drag ends";
    ASSERT_TRUE(settle());

    // A button on the map takes its own touch; the bare map is the screen's.
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({20, 200, 60, 40});
    int pressed = 0;
    button->addTarget([&pressed](ui::Control&) { ++pressed; }, ui::ControlEvent::TouchUpInside);
    map->addSubview(button);
    // The pan recognizer must turn down a touch that begins on a button and accept one on the map
    // itself.
    EXPECT_FALSE(screen_->gestureRecognizerShouldReceiveTouch(*screen_->mapPanRecognizer(), *button));
    EXPECT_TRUE(screen_->gestureRecognizerShouldReceiveTouch(*screen_->mapPanRecognizer(), *map));
    // The tracker has to work alongside the pan; if one shut the other out, drags would move the
    // map unseen or not at all.
    EXPECT_TRUE(screen_->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        *screen_->mapPanRecognizer(), *screen_->touchTracker()));
    ui::Driver driver(window_);
    EXPECT_TRUE(driver.tap(button));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(counting_->mapTaps, 0) << "a button's tap starts no point forecast";
    // Keeps the two taps apart in time, so that they are not taken for a double tap.
    advance(1);
    // The button covers 20 to 80 across and 200 to 240 down, so the point (200, 300) lies on the
    // bare map.
    EXPECT_TRUE(driver.tapPoint(map->convertPointToView({200, 300}, nullptr)));
    // A single tap may be reported with a delay, so time passes before the count is read.
    advance(1);
    EXPECT_EQ(counting_->mapTaps, 1);
}

} // namespace map_search_view_controller_commands_test
