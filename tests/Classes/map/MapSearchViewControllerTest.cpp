#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapZoomRegion.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/MapView.h"
#include "platform/maps/ZoomLevel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace map_search_view_controller_test {

using velmora::test::MapScreenTest;

// Collects the names in the order the navigation item holds them, so a comparison with an expected
// list checks the order of the buttons as well as their presence.
std::vector<std::string> rightButtonNames(MapSearchViewController& screen) {
    std::vector<std::string> names;
    for (const auto& item : screen.navigationItem()->rightBarButtonItems()) {
        names.push_back(item->name());
    }
    return names;
}

// The expected fractional level is log2(scale) + 21, held between 1 and 30. For 320 points over
// 2^28 map points, log2(320) is 8.3219, and 8.3219 - 28 + 21 gives 1.3219. The whole level is the
// nearest integer: 14.585 becomes 15, while 11.3219 becomes 11.
TEST(MapScreenZoomLevelTest, ScreenLevelsFromTheZoomScale) {
    struct Case {
        const char* name;
        double scale;
        std::int32_t level;
        float fractional;
    };
    // This is 2^28, the width of the world in map points, so dividing a view's width in points by
    // it gives the scale at which the whole world just fits.
    const double world = 268435456.0;
    const Case cases[] = {
        {"320 points showing the world", 320 / world, 1, 1.3219f},
        {"320 points showing 262,144 map points", 320 / 262144.0, 11, 11.3219f},
        {"768 points showing 65,536 map points", 768 / 65536.0, 15, 14.585f},
        {"scale 1", 1.0, 21, 21.0f},
        {"scale 2^-19.7 never gives level 0", std::exp2(-19.7), 1, 1.3f},
        {"far beyond the world: level 1", 1e-12, 1, 1.0f},
        {"the deepest zoom of the map", 512.0, 30, 30.0f},
        {"a map without visible width is held at the deepest level", INFINITY, 30, 30.0f},
        {"a map without width", 0.0, 1, 1.0f},
        {"nonsense", NAN, 1, 1.0f},
    };
    // Zero, infinity and NaN go through the same two calls as ordinary scales. Neither function
    // may return an infinite or NaN level: infinity ends at 30, zero and NaN at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MapSearchViewController::zoomScaleToZoomLevel(c.scale), c.level);
        EXPECT_NEAR(MapSearchViewController::zoomScaleToZoomLevelFractional(c.scale), c.fractional, 1e-3);
    }
}

// Adds nothing of its own: screen_, app_, navigation_, showScreen and settle are inherited from
// MapScreenTest. The separate name groups these tests in the results.
class MapSearchViewControllerTest : public MapScreenTest {};

TEST_F(MapSearchViewControllerTest, RequestedCentreWinsOverTheSavedRegionAtTheDateLineAndNearThePoles) {
    // The screen is shown once and then reused for each case, so the region left by one case is
    // what the next request has to override.
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto& map = screen_->map();
    struct Case {
        const char* name;
        maps::Coordinate centre;
        int level;
        // The level the map's own operation is asked for in the comparison below. It differs from
        // the requested level in the last case alone, where 30 is shown as 28.
        int shownLevel;
    };
    const Case cases[] = {
        {"North Sea, level 7", {54.2, 8.0}, 7, 7},
        {"on the date line, level 11", {-17.5, 180.0}, 11, 11},
        {"near the north pole, level 5", {80.0, -40.0}, 5, 5},
        {"level 20", {36.0, -5.6}, 20, 20},
        {"level 30 is centred at 28", {36.0, -5.6}, 30, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen keeps its requested centre as floats, so 54.2 is already slightly off before
        // it reaches the map. That is why the centre is compared within 1e-3 and not exactly.
        screen_->setLatitude(static_cast<float>(c.centre.latitude));
        screen_->setLongitude(static_cast<float>(c.centre.longitude));
        screen_->setZoomLevel(c.level);
        screen_->refreshMapRegionFromDisk();
        const maps::CoordinateRegion shown = map->region();
        // Longitudes 180 and -180 are the same meridian. The remainder by 360 turns their
        // difference of 360 into 0, so the date line case passes whichever sign the map reports.
        EXPECT_NEAR(std::abs(std::remainder(shown.center.longitude - c.centre.longitude, 360.0)), 0, 1e-3);
        EXPECT_NEAR(shown.center.latitude, c.centre.latitude, 1e-3);
        // What the map's own zoom-level operation shows for that centre.
        map->setCenterCoordinate({0, 0}, false);
        // The centre is narrowed to float here too, so that both regions start from the same
        // numbers and their spans can be compared as equal doubles. The move to {0, 0} just before
        // makes sure the expected region comes from this call and is not simply the one still on
        // display.
        map->setCenterCoordinate(
            {static_cast<float>(c.centre.latitude), static_cast<float>(c.centre.longitude)},
            static_cast<double>(c.shownLevel), false);
        const maps::CoordinateRegion expected = map->region();
        EXPECT_DOUBLE_EQ(shown.span.latitudeDelta, expected.span.latitudeDelta);
        EXPECT_DOUBLE_EQ(shown.span.longitudeDelta, expected.span.longitudeDelta);
    }
}

TEST_F(MapSearchViewControllerTest, SavedRegionIsWrittenAsFourDoublesAndRestoredWhenNoCentreIsRequested) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto& map = screen_->map();
    // Centring on a point does three things that the checks below follow: it moves the map, drops
    // the requested centre and zoom, and writes the new region to the user defaults.
    screen_->setMapCenterPoint({53.5, 7.25});
    EXPECT_EQ(screen_->latitude(), 0.0f) << "centring on a point clears the requested centre";
    EXPECT_EQ(screen_->zoomLevel(), 0);
    const auto bytes = app_->userDefaults()->dataForKey("savedMapRegion");
    ASSERT_TRUE(bytes);
    // Four doubles of eight bytes each, with no header: centre latitude, centre longitude,
    // latitude span, longitude span. Changing the order or the size makes records that are already
    // stored unreadable.
    ASSERT_EQ(bytes->size(), 32u);
    double fields[4];
    // The record comes as a byte string, which need not be aligned for doubles, so it is copied
    // out and not read through a cast pointer.
    std::memcpy(fields, bytes->data(), sizeof fields);
    const maps::CoordinateRegion saved = map->region();
    EXPECT_DOUBLE_EQ(fields[0], saved.center.latitude);
    EXPECT_DOUBLE_EQ(fields[1], saved.center.longitude);
    EXPECT_DOUBLE_EQ(fields[2], saved.span.latitudeDelta);
    EXPECT_DOUBLE_EQ(fields[3], saved.span.longitudeDelta);
    // The search term carries the same centre as text with six decimals each, in the form
    // "53.500000,7.250000". It is built from the map's region after the move, not from the point
    // passed in.
    EXPECT_EQ(app_->userDefaults()->stringForKey("leadSearchTerm").value_or(""),
              fnd::format("%f,%f", saved.center.latitude, saved.center.longitude));

    // Elsewhere, then back to what was saved; a requested centre with a zero
    // counts as none, and a record of the wrong length is ignored.
    map->setCenterCoordinate({40.0, -3.0}, false);
    // Longitude 4 and level 9 are set, yet latitude 0 makes the whole request void. The map must
    // therefore return to 53.5, 7.25 and not go to 0, 4.
    screen_->setLatitude(0);
    screen_->setLongitude(4.0f);
    screen_->setZoomLevel(9);
    screen_->refreshMapRegionFromDisk();
    EXPECT_NEAR(map->region().center.latitude, 53.5, 1e-6);
    EXPECT_NEAR(map->region().center.longitude, 7.25, 1e-6);

    // One byte short of the 32 that a record needs. The latitude is still 0 from above, so no
    // request can step in, and the map has to stay where the next line puts it.
    app_->userDefaults()->setData("savedMapRegion", bytes->substr(0, 31));
    map->setCenterCoordinate({40.0, -3.0}, false);
    screen_->refreshMapRegionFromDisk();
    EXPECT_NEAR(map->region().center.latitude, 40.0, 1e-6);
}

TEST_F(MapSearchViewControllerTest, ModesOfferTheirBarButtons) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    // The five buttons of a map at rest, with refresh last. That last place is the one the spinner
    // takes over while the map loads.
    const std::vector<std::string> atRest{"nav_button_gears", "chat", "star", "magnify", "refresh_ico"};
    struct Case {
        const char* mode;
        std::vector<std::string> buttons;
        bool menuButton;
    };
    const Case cases[] = {
        {MapSearchViewController::kModeWindObs, atRest, true},
        {MapSearchViewController::kModeNowcast, atRest, true},
        {MapSearchViewController::kModeCustomize, atRest, true},
        {MapSearchViewController::kModeRadar, atRest, true},
        {MapSearchViewController::kModeSatellite, atRest, true},
        {MapSearchViewController::kModeSst, atRest, true},
        {MapSearchViewController::kModeOnsite, atRest, true},
        // The centre screen, as the menu shows the favourites map: no screen
        // to go back to, so the menu button.
        {MapSearchViewController::kModeProfiles, {"nav_button_gears", "chat"}, true},
        {MapSearchViewController::kModeWindForecast, atRest, true},
        {MapSearchViewController::kModeWindForecastCustom, atRest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is applied by calling viewDidAppear directly, so the buttons can be checked
        // without a side menu opening and closing.
        screen_->setMode(c.mode);
        screen_->viewDidAppear(false);
        EXPECT_EQ(rightButtonNames(*screen_), c.buttons);
        EXPECT_EQ(static_cast<bool>(screen_->navigationItem()->leftBarButtonItem()), c.menuButton);
        // The screen's own list of items keeps eight entries in each mode, although five or two of
        // them are on the right of the bar. Choosing a mode's buttons must not add to or shrink
        // this list.
        ASSERT_EQ(screen_->barButtonItemsArray().size(), 8u);
    }
    screen_->setMode(MapSearchViewController::kModeWindObs);
    screen_->viewDidAppear(false);
    // Stands in for the map's callback at the start of a region change. No end of the change is
    // reported here, so the spinner is still in place when the names are read.
    screen_->mapViewRegionWillChangeAnimated(*screen_->map(), false);
    EXPECT_EQ(rightButtonNames(*screen_),
              (std::vector<std::string>{"nav_button_gears", "chat", "star", "magnify", "spinner"}))
        << "the spinner takes the refresh button's place while the map loads";

    // Pushed over the favourites list, the favourites map leaves the place to
    // the back button.
    auto pushed = fnd::make<MapSearchViewController>();
    // The same mode as the profiles row above, which expects a menu button. What differs is the
    // place in the navigation stack: this screen has another one beneath it.
    pushed->setMode(MapSearchViewController::kModeProfiles);
    screen_->navigationController()->pushViewController(pushed, false);
    ASSERT_TRUE(settle());
    pushed->viewDidAppear(false);
    EXPECT_FALSE(pushed->navigationItem()->leftBarButtonItem());
    screen_->navigationController()->popViewController(false);
    ASSERT_TRUE(settle());
}

TEST_F(MapSearchViewControllerTest, AModeChangeWaitsForTheMenuToCloseAndClearsTheCurrentSpotAtOnce) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    // The spot is an empty object, since its identity is what matters: the checks ask whether the
    // app still holds this pointer.
    auto spot = std::make_shared<KRSpot>();
    app_->setCurrentSpot(spot);
    screen_->setMode(MapSearchViewController::kModeWindObs);
    EXPECT_FALSE(screen_->modeChanged());
    EXPECT_EQ(app_->currentSpot(), spot) << "the same mode keeps the current spot";

    // Two effects come at different times. The current spot is dropped inside setMode, while the
    // map and the buttons keep the old mode until the menu has closed.
    screen_->setMode(MapSearchViewController::kModeProfiles);
    EXPECT_TRUE(screen_->modeChanged());
    EXPECT_FALSE(app_->currentSpot());
    EXPECT_FALSE(screen_->map()->isHidden()) << "nothing changes on screen before the menu closes";

    auto& centre = fnd::NotificationCenter::defaultCenter();
    // The event type travels as an integer in the notification's value. An opening menu uses the
    // same notification name, so the screen has to look at the type and leave the change pending
    // here.
    centre.post(kit::SideMenuContainer::kStateNotification, nullptr,
                fnd::Value{{"eventType", static_cast<int>(kit::SideMenuEvent::MenuDidOpen)}});
    EXPECT_TRUE(screen_->modeChanged());
    centre.post(kit::SideMenuContainer::kStateNotification, nullptr,
                fnd::Value{{"eventType", static_cast<int>(kit::SideMenuEvent::MenuDidClose)}});
    EXPECT_FALSE(screen_->modeChanged());
    EXPECT_TRUE(screen_->map()->isHidden()) << "the favourites map waits for the profile's spots";
    EXPECT_EQ(rightButtonNames(*screen_), (std::vector<std::string>{"nav_button_gears", "chat"}));
}

TEST_F(MapSearchViewControllerTest, TheFirstModeIsNoPendingChangeSoAPanelClosingKeepsTheSelection) {
    // Set before the screen is on display, and from no mode at all. If this counted as a change,
    // the next menu or panel to close would apply it and could clear the user's selection.
    screen_->setMode(MapSearchViewController::kModeWindObs);
    EXPECT_FALSE(screen_->modeChanged()) << "the screen is built in its first mode";
    screen_->setLatitude(54.2f);
    screen_->setLongitude(8.0f);
    screen_->setZoomLevel(7);
    navigation_ = showInNavigation(screen_);
    ASSERT_TRUE(settle());
    const auto& map = screen_->map();
    std::shared_ptr<maps::Annotation> spot;
    // The map may hold annotations of other kinds, so the first one that is a KRSpot is taken. It
    // stays held through the shared pointer while the selection is checked.
    for (const auto& annotation : map->annotations()) {
        if (std::dynamic_pointer_cast<KRSpot>(annotation)) {
            spot = annotation;
            break;
        }
    }
    ASSERT_TRUE(spot) << "the stand-in answers the region with stations";
    map->selectAnnotation(spot, false);
    ASSERT_TRUE(settle());
    ASSERT_EQ(map->selectedAnnotations().size(), 1u);

    // The right-hand panel closing over the map: the marker stays selected.
    fnd::NotificationCenter::defaultCenter().post(
        kit::SideMenuContainer::kStateNotification, nullptr,
        fnd::Value{{"eventType", static_cast<int>(kit::SideMenuEvent::MenuDidClose)}});
    // Settling before the check gives work queued by the notification the chance to run, so a
    // deselection that comes late would be noticed as well.
    ASSERT_TRUE(settle());
    EXPECT_EQ(map->selectedAnnotations().size(), 1u);

    screen_->setMode(MapSearchViewController::kModeNowcast);
    EXPECT_TRUE(screen_->modeChanged()) << "a later mode waits for the menu to close";
}

// Customize turns the current mode into stored layer settings, switches to a custom mode and opens
// its form. Modes other than the wind forecast lead to "customize"; the two forecast modes lead to
// the custom forecast map.
TEST_F(MapSearchViewControllerTest, CustomizeStartsFromWhatTheModeShows) {
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto defaults = app_->userDefaults();
    struct Case {
        const char* mode;
        const char* resultMode;
        std::vector<std::int64_t> layers; // weather, virtual, onsite, sst, radar
        // Customize marks a change, then sets its mode: the mode the screen
        // already has is no change.
        bool modeChanged = true;
    };
    // The values are what gets stored, not a plain "shown" flag: the sst and radar rows hold 0 for
    // their own layer, while onsite_reports is 1 in the onsite row and 0 in the others. The
    // customize row follows satellite and expects the same five values that row left.
    const Case cases[] = {
        {"wind_obs", "customize", {0, 1, 0, 1, 1}},  {"nowcast", "customize", {1, 0, 0, 1, 1}},
        {"onsite", "customize", {1, 1, 1, 1, 1}},    {"profiles", "customize", {0, 0, 0, 1, 1}},
        {"sst", "customize", {1, 1, 0, 0, 1}},       {"radar", "customize", {1, 1, 0, 1, 0}},
        {"satellite", "customize", {1, 1, 0, 1, 1}}, {"customize", "customize", {1, 1, 0, 1, 1}, false},
    };
    const char* keys[] = {"weather_stations", "virtual_stations", "onsite_reports", "sst_layer",
                          "radar_layer"};
    bool dialogChecked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Rows run on one screen, so the pending flag carries over. Satellite leaves it true, and
        // the customize row still ends with false, because setting the mode already held takes the
        // mark back.
        screen_->setMode(c.mode);
        screen_->customize();
        EXPECT_EQ(screen_->mode(), c.resultMode);
        EXPECT_EQ(screen_->modeChanged(), c.modeChanged);
        EXPECT_EQ(defaults->integerForKey("customize_mode"), 1);
        EXPECT_EQ(defaults->integerForKey("activeMenuId"), 8);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(defaults->integerForKey(keys[i]), c.layers[i]) << keys[i];
        }
        // The form is examined in the first pass alone. The later passes check the stored settings
        // and the mode.
        if (!dialogChecked) {
            const auto dialog =
                std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
            ASSERT_TRUE(dialog) << "the Customize form opens over the map";
            const auto options =
                std::dynamic_pointer_cast<OptionsMenuViewController>(dialog->topViewController());
            ASSERT_TRUE(options);
            EXPECT_EQ(options->mode(), 0);
            dialogChecked = true;
        }
    }
    // The forecast map has its own branch, with customize_mode 2 and menu entry 10 instead of 1
    // and 8, and it also resets the two model settings.
    screen_->setMode(MapSearchViewController::kModeWindForecast);
    screen_->customize();
    EXPECT_EQ(screen_->mode(), MapSearchViewController::kModeWindForecastCustom);
    EXPECT_TRUE(screen_->modeChanged());
    EXPECT_EQ(defaults->integerForKey("customize_mode"), 2);
    EXPECT_EQ(defaults->integerForKey("activeMenuId"), 10) << "the side menu marks the forecast map";
    EXPECT_EQ(defaults->integerForKey("active_model_setting"), -1);
    EXPECT_EQ(defaults->integerForKey("active_model_parameter_setting"), 1);
    // The flag is cleared by hand, as if the change had been applied, so the check after the
    // second call shows that customizing an already custom forecast leaves no change pending.
    screen_->setModeChanged(false);
    screen_->customize();
    EXPECT_EQ(screen_->mode(), MapSearchViewController::kModeWindForecastCustom);
    EXPECT_FALSE(screen_->modeChanged());
}

} // namespace map_search_view_controller_test
