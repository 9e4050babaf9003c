#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "Classes/map/KRSpotView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/WildcardGestureRecognizer.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotGetSpotSetBySearchRequest.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapZoomRegion.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace map_search_view_controller_region_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

// The same path selects the recorded requests and names where a fault strikes, so both must refer
// to the region request for a test to make sense.
constexpr const char* kRegionPath = "/krengine/rest/spot/getSpotSetByZoomLevel";

// The span is the full width of the box, so half of it counts on each side of the centre, plus a
// slack of 1e-4 degrees for rounding. With a centre latitude of 54 and a latitudeDelta of 4,
// latitudes from 51.9999 to 56.0001 are inside. Longitudes are subtracted plainly, which suits
// boxes that do not cross the 180th meridian.
bool inside(const maps::CoordinateRegion& region, const maps::Coordinate& point) {
    return std::abs(point.latitude - region.center.latitude) <= region.span.latitudeDelta / 2 + 1e-4 &&
           std::abs(point.longitude - region.center.longitude) <= region.span.longitudeDelta / 2 + 1e-4;
}

class MapSearchViewControllerRegionTest : public velmora::test::MapScreenTest {
protected:
    // Counts the spots on the map at the time of the call, whatever region is passed. Giving it a
    // region saved earlier therefore tells how many markers of that old box are still there.
    std::size_t spotsInside(const maps::CoordinateRegion& region) {
        const auto spots = spotsOnMap();
        return static_cast<std::size_t>(std::count_if(spots.begin(), spots.end(), [&](const auto& spot) {
            return inside(region, spot->coordinate());
        }));
    }
};

TEST_F(MapSearchViewControllerRegionTest,
       RegionChangeLoadsTheSpotsOfTheBoxAndReplacesTheMarkersKeepingTheSelected) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    // Kept as a copy, because the map moves on later and the spots must be judged against the box
    // they were requested for.
    const maps::CoordinateRegion first = screen_->map()->region();
    // back() on an empty list would be undefined, so the test stops here when nothing was sent.
    // The last request is the one that belongs to the region now shown.
    ASSERT_GE(regionRequestsSent(), 1u);
    const auto request = server().recordedRequests(kRegionPath).back();
    EXPECT_NEAR(std::stod(request.queryValue("lat_min")),
                first.center.latitude - first.span.latitudeDelta / 2, 1e-6);
    EXPECT_NEAR(std::stod(request.queryValue("lon_max")),
                first.center.longitude + first.span.longitudeDelta / 2, 1e-6);
    EXPECT_EQ(request.queryValue("nowcast"), "0");
    // The zoom goes out as a fraction, not as a whole level, so it is compared with a tolerance.
    EXPECT_NEAR(std::stod(request.queryValue("zoom")),
                MapSearchViewController::zoomScaleToZoomLevelFractional(screen_->map()->zoomScale()), 1e-4);

    const auto firstSpots = spotsOnMap();
    ASSERT_FALSE(firstSpots.empty()) << "the German Bight has stations";
    EXPECT_LE(firstSpots.size(), 20u);
    EXPECT_EQ(spotsInside(first), firstSpots.size());
    // The screen stores the size of the reply under this key; the slow reply test below uses its
    // reappearance as the sign that an answer was handled.
    EXPECT_EQ(app_->userDefaults()->integerForKey("resultCount"),
              static_cast<std::int64_t>(firstSpots.size()));
    EXPECT_EQ(markerViews().size(), firstSpots.size()) << "every spot has its marker";

    // The user has a marker open; the next region keeps it where it is.
    const auto selected = firstSpots.front();
    // The view is held on to so that its identity can be compared after the move: a marker removed
    // and added again could come back with a different view.
    auto selectedView = screen_->map()->viewForAnnotation(selected);
    ASSERT_TRUE(selectedView);
    screen_->calloutLayer().setSelectedAnnotationView(selectedView);
    moveTo(53.45, 6.0);
    const maps::CoordinateRegion second = screen_->map()->region();
    const auto secondSpots = spotsOnMap();
    EXPECT_NE(std::find(secondSpots.begin(), secondSpots.end(), selected), secondSpots.end());
    EXPECT_EQ(screen_->map()->viewForAnnotation(selected), selectedView)
        << "the selected marker is never re-added";
    EXPECT_GT(spotsInside(second), 0u);
    // A selected spot outside the new box is on the map but not in the count, so one is added for
    // it. With 12 spots inside and the selected one outside, 13 are expected; if it lies inside,
    // it is already among the 12.
    EXPECT_EQ(spotsInside(second) + (inside(second, selected->coordinate()) ? 0 : 1), secondSpots.size())
        << "only the selected spot stays from the old region";
    // The reply can carry its own object for the station that is selected. Comparing the ids finds
    // such a twin, which comparing pointers would miss.
    for (const auto& spot : app_->spotArray()) {
        EXPECT_NE(spot->spotID(), selected->spotID()) << "the selected spot's twin is not added again";
    }
    const auto& markers = app_->activeMapContainer()->options()->overlays()->markers();
    ASSERT_TRUE(markers);
    EXPECT_EQ(markers->data(), std::vector<fnd::Value>{1})
        << "a marker kind is listed once however often it loads";
    EXPECT_EQ(markers->loc(), std::vector<fnd::Value>{1});
    EXPECT_EQ(app_->activeMapContainer()->options()->mapMode(), "obs");
}

TEST_F(MapSearchViewControllerRegionTest, TheFirstRegionChangeLoadsNothingAndEveryModeLoadsWhatItShows) {
    // The screen is set up by hand here, because showScreen already leads to a region request and
    // this test needs the very first region change.
    screen_->setMode(MapSearchViewController::kModeWindObs);
    screen_->view();
    auto& map = *screen_->map();
    map.setCenterCoordinate({54.0, 8.0}, 7.0, false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(regionRequestsSent(), 0u) << "the first region change only opens the gate";

    const auto defaults = app_->userDefaults();
    struct Case {
        const char* mode;
        std::int64_t weatherStations;
        std::int64_t virtualStations;
        const char* nowcast; // "" for no request
    };
    // The mode decides before the two settings do: with both at 1, wind_obs and nowcast still
    // load, while customize loads only when exactly one of them is set. In customize, virtual
    // stations alone ask for nowcast 0 and weather stations alone for nowcast 1.
    const Case cases[] = {
        {"wind_obs", 1, 1, "0"},  {"nowcast", 1, 1, "1"},  {"customize", 0, 1, "0"},
        {"customize", 1, 0, "1"}, {"customize", 1, 1, ""}, {"radar", 0, 0, ""},
        {"sst", 0, 0, ""},        {"onsite", 0, 0, ""},    {"wind_forecast", 0, 0, ""},
        {"profiles", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.weatherStations) +
                     std::to_string(c.virtualStations));
        screen_->setMode(c.mode);
        defaults->setObject("weather_stations", c.weatherStations);
        defaults->setObject("virtual_stations", c.virtualStations);
        server().clearRecordedRequests();
        // The map stays where it is between the cases, so a request can equal an earlier one.
        // Without clearing the cache it could be answered from there and never reach the server's
        // record.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        // The delegate method is called directly, which stands for a region change without moving
        // the map.
        screen_->mapViewRegionDidChangeAnimated(map, false);
        ASSERT_TRUE(settle());
        const auto requests = server().recordedRequests(kRegionPath);
        if (std::string(c.nowcast).empty()) {
            EXPECT_TRUE(requests.empty());
            // For profiles only the absence of a request is checked here, not what remains on the
            // map.
            if (std::string(c.mode) != "profiles") {
                EXPECT_TRUE(spotsOnMap().empty()) << "a mode without spot markers takes them off";
            }
        } else {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests.front().queryValue("nowcast"), c.nowcast);
        }
    }
}

TEST_F(MapSearchViewControllerRegionTest, AFingerOnTheMapHoldsLoadingUntilItLifts) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    server().clearRecordedRequests();
    const auto defaults = app_->userDefaults();
    // The touches are sent to the window, so the point in the map is converted to window
    // coordinates first.
    const gfx::Point middle = screen_->map()->convertPointToView({160, 250}, nullptr);
    window_->touchDown(middle);
    window_->touchMoved({middle.x + 30, middle.y + 10});
    window_->touchMoved({middle.x + 60, middle.y + 20});
    EXPECT_EQ(defaults->stringForKey("mapMoving"), "1");
    ASSERT_TRUE(settle());
    EXPECT_EQ(regionRequestsSent(), 0u) << "the region changed under the finger and loaded nothing";

    window_->touchUp({middle.x + 60, middle.y + 20});
    EXPECT_EQ(defaults->stringForKey("mapMoving"), "0");
    ASSERT_TRUE(settle());
    // Counted only after the lift has settled, so a request caused by the lift itself does not
    // blur the check that the next move sends exactly one more.
    const std::size_t afterLift = regionRequestsSent();
    moveTo(53.8, 7.5);
    EXPECT_EQ(regionRequestsSent(), afterLift + 1) << "with the finger up the next region loads";
}

TEST_F(MapSearchViewControllerRegionTest, ASlowReplyForAnEarlierRegionDoesNotReplaceNewerMarkers) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    // With times at 1 only the next region reply is held; the one for the second move passes
    // freely and can overtake it.
    server().injectFault(kRegionPath, standin::Fault{.held = true, .times = 1});
    // The Gulf of Lion first, answered late; then back to the North Sea.
    const std::size_t sent = regionRequestsSent();
    // The move is written out step by step because the test has to stop while this reply is still
    // outstanding. Running the loop, advancing the clock by 0.05 and running it again lets the
    // request go out.
    screen_->map()->setCenterCoordinate({43.2, 4.8}, false);
    fnd::MainLoop::main().runPending();
    advance(0.05);
    fnd::MainLoop::main().runPending();
    // A request the next region overtakes before it went out is never sent:
    // this one is at the server, its answer held back until the newer one
    // has landed.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }));
    ASSERT_EQ(regionRequestsSent(), sent + 1);
    const maps::CoordinateRegion earlier = screen_->map()->region();
    const auto defaults = app_->userDefaults();
    // Removing the key turns its return into a signal. The earlier reply is still held at the
    // server, so only the newer one can write it again.
    defaults->removeObjectForKey("resultCount");
    screen_->map()->setCenterCoordinate({53.45, 6.0}, false);
    fnd::MainLoop::main().runPending();
    advance(0.05);
    const maps::CoordinateRegion newer = screen_->map()->region();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return defaults->objectForKey("resultCount").has_value(); }))
        << "the newer region's answer came";
    fnd::MainLoop::main().runPending();
    // The order is the point of the test: the old reply is let go only once the newer one has been
    // handled, so it arrives last.
    server().releaseHeldReplies();
    ASSERT_TRUE(settle());
    // One request from showing the screen, one for the Gulf of Lion and one for the North Sea.
    ASSERT_EQ(regionRequestsSent(), 3u);
    // The two centres lie about ten degrees of latitude apart, so a spot in the earlier box can
    // only have come from the late reply.
    EXPECT_EQ(spotsInside(earlier), 0u);
    EXPECT_GT(spotsInside(newer), 0u);
    EXPECT_EQ(spotsInside(newer), spotsOnMap().size());
}

// A reply still on its way when the user picks another mode belongs to the
// mode left: it puts no station markers on a map that shows none, and it
// does not become the favourites.
TEST_F(MapSearchViewControllerRegionTest, ASpotReplyForTheModeLeftIsDropped) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    ASSERT_FALSE(spotsOnMap().empty());
    const char* modes[] = {MapSearchViewController::kModeRadar, MapSearchViewController::kModeSst,
                           MapSearchViewController::kModeOnsite, MapSearchViewController::kModeWindForecast,
                           MapSearchViewController::kModeProfiles};
    double latitude = 53.8;
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        // Each pass moves to another latitude, from 53.85 up to 54.1, so that the map really
        // changes its region and asks again.
        latitude += 0.05;
        // Every pass starts from the observation mode with markers present; otherwise the empty
        // map at the end would prove nothing.
        applyMode(MapSearchViewController::kModeWindObs);
        ASSERT_TRUE(settle());
        ASSERT_FALSE(spotsOnMap().empty());
        server().injectFault(kRegionPath, standin::Fault{.held = true, .times = 1});
        const std::size_t sent = regionRequestsSent();
        screen_->map()->setCenterCoordinate({latitude, 7.6}, false);
        fnd::MainLoop::main().runPending();
        advance(0.05);
        fnd::MainLoop::main().runPending();
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }))
            << "the observation map asks for the new region";
        ASSERT_EQ(regionRequestsSent(), sent + 1);

        // The mode changes while the reply is still held, so the reply is handled under a mode
        // that did not ask for it.
        applyMode(mode);
        server().releaseHeldReplies();
        ASSERT_TRUE(settle());
        EXPECT_TRUE(spotsOnMap().empty());
        EXPECT_TRUE(app_->favoritesArray().empty()) << "the guest has no favourites";
        server().clearFaults();
    }
}

// A drag reports every step of the finger; the settings file is written
// when the finger goes down and when it lifts, not at each step.
TEST_F(MapSearchViewControllerRegionTest, ADragWritesTheSettingsOnlyWhenTheFingerGoesDownAndLifts) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    const auto defaults = app_->userDefaults();
    // A new suite is opened on the same file each time, so the answer reflects what has been
    // written out and not what the app's own defaults hold in memory.
    const auto probeOnDisk = [&] {
        return fnd::SettingsSuite(defaults->filePath()).objectForKey("dragProbe").has_value();
    };
    const gfx::Point middle = screen_->map()->convertPointToView({160, 250}, nullptr);
    // The finger goes down before the probe is set, because that touch writes the file itself and
    // would carry the probe to disk too early.
    window_->touchDown(middle);
    ASSERT_EQ(defaults->stringForKey("mapMoving"), "1");
    // Held in memory only: the next write of the file takes it along.
    defaults->setObject("dragProbe", 1);
    // The fifth step ends at 50 and 20 points from the start, just where the finger lifts, so the
    // lift adds no movement of its own.
    for (int step = 1; step <= 5; ++step) {
        window_->touchMoved({middle.x + 10 * step, middle.y + 4 * step});
    }
    EXPECT_EQ(defaults->stringForKey("mapMoving"), "1");
    EXPECT_FALSE(probeOnDisk()) << "a step of the finger rewrote the settings";
    window_->touchUp({middle.x + 50, middle.y + 20});
    EXPECT_EQ(defaults->stringForKey("mapMoving"), "0");
    // Checked before settle, so a write that came only later from the main loop would not pass.
    EXPECT_TRUE(probeOnDisk()) << "the lift is written at once";
    ASSERT_TRUE(settle());
}

TEST_F(MapSearchViewControllerRegionTest, AnErrorReplyKeepsTheMarkers) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    const auto before = spotsOnMap();
    ASSERT_FALSE(before.empty());
    // Two kinds of failure are tried in turn: an answer whose body cannot be read, and then a
    // connection that drops without an answer. Each fault is used up by one request.
    standin::Fault malformed;
    malformed.malformedBody = true;
    malformed.times = 1;
    server().injectFault(kRegionPath, malformed);
    moveTo(54.25, 8.05);
    // The spots themselves are compared, not just their number, so a different set of the same
    // size would fail.
    EXPECT_EQ(spotsOnMap(), before);
    standin::Fault failing;
    failing.dropConnection = true;
    failing.times = 1;
    server().injectFault(kRegionPath, failing);
    moveTo(54.3, 8.1);
    EXPECT_EQ(spotsOnMap(), before);
}

// The German Bight at zoom 7 with the live markers of the stand-in, as a
// picture: sea and land where they are, and arrows with numbers on them.
TEST_F(MapSearchViewControllerRegionTest, NorthSeaCoastAtZoomSevenRendersLandSeaAndMarkers) {
    maps::BaseMapTiles::shared().clearMemory();
    showScreen(MapSearchViewController::kModeWindObs, 54.2, 8.0, 7);
    const auto& map = screen_->map();
    // The colours below are read from the picture, so the tiles must have arrived before it is
    // rendered.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
    map->layoutIfNeeded();
    const auto markers = markerViews();
    ASSERT_FALSE(markers.empty());
    std::size_t arrows = 0;
    std::size_t numbers = 0;
    for (const auto& marker : markers) {
        arrows += marker->symbolImageName().find("arrow") != std::string::npos ? 1 : 0;
        // A label counts only when it is both visible and has text, since either alone shows no
        // number.
        numbers += !marker->windSpeedLabel()->isHidden() && !marker->windSpeedLabel()->text().empty() ? 1 : 0;
    }
    EXPECT_GT(arrows, 0u);
    EXPECT_GT(numbers, 0u);

    // Rendered at two pixels per point, which is why points are doubled below before pixels are
    // read: the point 160, 100 is the pixel 320, 200.
    auto image = ui::Renderer(2).render(*screen_->view());
    ASSERT_TRUE(image);
    // The picture is written for a person to look at; the checks use the image in memory.
    image->writePng(std::filesystem::temp_directory_path() / "velmora-map-screen-north-sea.png");
    struct Case {
        const char* name;
        maps::Coordinate place;
        gfx::Color color;
    };
    const Case cases[] = {
        {"open sea west of Heligoland", {54.3, 7.4}, maps::BaseMapStyle::sea()},
        {"off the East Frisian islands", {53.9, 7.6}, maps::BaseMapStyle::sea()},
        {"East Frisia", {53.45, 7.7}, maps::BaseMapStyle::land()},
        {"Land Wursten", {53.45, 8.6}, maps::BaseMapStyle::land()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gfx::Point point = map->convertCoordinateToPoint(c.place, screen_->view().get());
        const int x = static_cast<int>(point.x * 2);
        const int y = static_cast<int>(point.y * 2);
        // A marker may stand on the point; the base map shows around it.
        bool found = false;
        // Looks along one row up to 40 pixels, or 20 points, to either side in steps of 4 and
        // stops at the first pixel of the expected colour.
        for (int dx = -40; dx <= 40 && !found; dx += 4) {
            found = pixelIs(*image, x + dx, y, c.color);
        }
        EXPECT_TRUE(found) << describePixel(*image, x, y);
    }
    // Each marker's symbol is drawn over the base map: its centre is neither
    // sea nor land.
    std::size_t drawn = 0;
    for (const auto& marker : markers) {
        // The point 15, 15 is in the marker's own coordinates and is converted to the screen's
        // view, whose picture is being read.
        const gfx::Point centre = marker->convertPointToView({15, 15}, screen_->view().get());
        const int x = static_cast<int>(centre.x * 2);
        const int y = static_cast<int>(centre.y * 2);
        drawn += !pixelIs(*image, x, y, maps::BaseMapStyle::sea(), 6) &&
                         !pixelIs(*image, x, y, maps::BaseMapStyle::land(), 6)
                     ? 1
                     : 0;
    }
    // At least half must show, without fractions: of 9 markers 5 are enough, as 10 is not less
    // than 9, but 4 are not.
    EXPECT_GE(drawn * 2, markers.size()) << "most markers show over the map";
}

} // namespace map_search_view_controller_region_test

namespace map_search_view_controller_region_test {

// The map's text search answers through the same handler as the region
// requests, told apart by its page of one: it moves the map to the place
// found, at a level by how exactly the place was found.
TEST_F(MapSearchViewControllerRegionTest, ATextSearchCentresTheMapByTheAccuracyOfItsResult) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    const auto& catalog = server().service<standin::SpotService>()->catalog();
    // The name and place come from the server's own catalog, so the search is sure to name a
    // region the server knows.
    const standin::Region& region = catalog.regions().front();
    struct Case {
        const char* name;
        std::string text;
        std::optional<maps::Coordinate> centre; // none: the whole world
        int level;
        int screenLevel; // the screen's own level, one above the level centred at
    };
    const Case cases[] = {
        {"a position", "36.0,-5.6", maps::Coordinate{36.0, -5.6}, 12, 13},
        {"a region", region.name, maps::Coordinate{region.latitude, region.longitude}, 5, 6},
        {"nothing found: the map stays", "Qqqxxzz Nowhere", std::nullopt, 0, 0},
    };
    // The cases run on one screen and build on each other: the search that finds nothing must
    // leave the region set by the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const maps::CoordinateRegion before = screen_->map()->region();
        // The request is made directly with the screen as its delegate, so the reply reaches the
        // screen without any typing in a search field.
        KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch(
            c.text, true, std::static_pointer_cast<KRSearchRequestDelegate>(screen_));
        ASSERT_TRUE(settle());
        const auto& map = *screen_->map();
        const maps::CoordinateRegion shown = map.region();
        // The expected box is fitted to the map's shape as the map does with its own region; the
        // raw span for the level would differ from what is shown. Without a centre, the region
        // from before the search is expected.
        const maps::CoordinateRegion expected =
            c.centre ? map.regionThatFits({*c.centre, map.coordinateSpanForZoomLevel(*c.centre, c.level)})
                     : before;
        EXPECT_NEAR(shown.center.latitude, expected.center.latitude, 1e-3);
        EXPECT_NEAR(shown.center.longitude, expected.center.longitude, 1e-3);
        // The tolerance is a thousandth of the span, because the spans differ widely: between
        // levels 5 and 12 the scale changes by a factor of 128.
        EXPECT_NEAR(shown.span.longitudeDelta, expected.span.longitudeDelta,
                    expected.span.longitudeDelta * 1e-3);
        // A screenLevel of 0 marks the case without a result, where no level is set by the search.
        if (c.screenLevel != 0) {
            EXPECT_EQ(MapSearchViewController::zoomScaleToZoomLevel(map.zoomScale()), c.screenLevel);
        }
        // The region is read back from the settings and decoded, and must match the one shown.
        // This also holds when nothing was found, as the region saved earlier is then still the
        // current one.
        const auto saved =
            MapZoomRegion::fromBytes(app_->userDefaults()->dataForKey("savedMapRegion").value_or(""));
        ASSERT_TRUE(saved);
        EXPECT_NEAR(saved->center.longitude, shown.center.longitude, 1e-6) << "the new region is saved";
    }
}

} // namespace map_search_view_controller_region_test
