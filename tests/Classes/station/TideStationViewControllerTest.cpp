#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/TideScreensHost.h"
#include "Classes/station/TideStationGraphViewController.h"
#include "Classes/station/TideStationViewController.h"
#include "TideScreenTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace tide_station_list_test {

// Builds a spot from the same kind of data row the server sends, with no request; 10 is the type
// the search itself asks for. Only id, name and distance vary, which are what the ordering tests
// need.
std::shared_ptr<KRSpot> tideSpot(std::uint64_t id, const std::string& name, double distance) {
    const fnd::Value row{{"spot_id", id},    {"name", name},  {"type", 10},      {"distance", distance},
                         {"spot_rank", 1.0}, {"provider", 1}, {"spot_status", 1}};
    return KRSpot::initWithSpotData(KRDataRow(row));
}

class TideStationListTest : public velmora::test::TideScreenTest {
protected:
    // A window whose root screen presents the list, as the station page does.
    std::shared_ptr<TideStationViewController> openList(double latitude, double longitude,
                                                        bool overSideMenu = false) {
        // The presenter is kept as a member so that a test can ask it later whether the list is
        // still presented.
        presenter = fnd::make<ui::ViewController>();
        window_ = showWindow(presenter);
        navigation =
            TideStationViewController::presentNearbyTides(*presenter, latitude, longitude, overSideMenu);
        // One second lets the presentation finish before the test touches the list.
        advance(1);
        // The cast is unchecked and relies on the list being the first controller of the stack
        // that presentNearbyTides returns.
        return std::static_pointer_cast<TideStationViewController>(navigation->viewControllers().front());
    }
    std::vector<std::string> rowTexts(ui::TableView& table) {
        std::vector<std::string> texts;
        for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = table.cellForRowAtIndexPath({0, row});
            // The table has cells only for rows in view, so a missing one is scrolled to the top
            // and laid out before it is asked for again. The scroll position is not restored
            // afterwards.
            if (!cell) {
                table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
                table.layoutIfNeeded();
                cell = table.cellForRowAtIndexPath({0, row});
            }
            // A row without a detail label, such as the one for an empty result, gives its main
            // text alone, with no separator.
            const auto detail = cell->detailTextLabel();
            texts.push_back(cell->textLabel()->text() + (detail ? " | " + detail->text() : ""));
        }
        return texts;
    }

    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(TideStationListTest, ListsTheStationsNearACoastNearestFirstInKilometres) {
    // Zero selects kilometres; the setting is saved before the list opens so that its rows are
    // written in that unit.
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "units_distance");
    const auto stations = tideStationsNear(37.8, -122.45, 80);
    ASSERT_GE(stations.size(), 2u);
    const standin::SpotRecord& home = *stations.front();

    // Opening at a station's own position fixes the first row: it must be that station at 0 km.
    const auto list = openList(home.latitude(), home.longitude());
    EXPECT_EQ(navigation->className(), "NavigationController");
    EXPECT_EQ(list->title(), "Nearby Tides");
    EXPECT_EQ(kit::ProgressHUD::state().status, "Searching");
    ASSERT_TRUE(waitWhileBusy());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());

    const auto tides = TideScreensHost::current()->tidesArray();
    ASSERT_GE(tides.size(), 2u);
    EXPECT_EQ(tides.front()->spotID(), home.id) << "the station at the position comes first";
    for (std::size_t i = 1; i < tides.size(); ++i) {
        // Equal distances are allowed, because ties are settled by name.
        EXPECT_LE(tides[i - 1]->distanceInKM(), tides[i]->distanceInKM());
        EXPECT_EQ(tides[i]->type(), KRSpot::TideStation);
    }
    // What the user reads: the name over the distance from the position.
    auto table = list->tableView();
    table->layoutIfNeeded();
    const auto texts = rowTexts(*table);
    ASSERT_EQ(texts.size(), tides.size());
    EXPECT_EQ(texts[0], home.name + " | Distance: 0 km");
    // The second station is looked up again in the catalog and its distance computed apart from
    // the app, so a wrong value in the reply's handling would show.
    const auto* second = server().service<standin::SpotService>()->catalog().find(tides[1]->spotID());
    ASSERT_NE(second, nullptr);
    const double km = standin::GeoMath::distanceKm(home.latitude(), home.longitude(), second->latitude(),
                                                   second->longitude());
    char expected[64];
    // The distance is rounded to a whole number, not cut: 12.6 reads as 13.
    std::snprintf(expected, sizeof expected, " | Distance: %.0f km", km);
    EXPECT_EQ(texts[1], second->name + expected);

    const auto query = server().recordedRequests("/krengine/rest/spot/getSpotSetByLatLon");
    // Exactly one request must have gone out for the whole search.
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].queryValue("spot_types"), "10");
    EXPECT_EQ(query[0].queryValue("search_dist"), "50");
}

TEST_F(TideStationListTest, SortsByDistanceThenNameAndShowsTheUsersUnit) {
    const auto list = TideStationViewController::init();
    struct Case {
        const char* name;
        int unit;
        std::vector<std::string> expected;
    };
    // Both 5 km spots tie, and "alpha" precedes "Beta" only because case is ignored; by character
    // code the capital would come first. In miles 5 km is 3.1 and reads 3, and 16.1 km is 10.0 and
    // reads 10.
    const std::vector<Case> cases = {
        {"kilometres",
         0,
         {"alpha Bay | Distance: 5 km", "Beta Point | Distance: 5 km", "Cove | Distance: 16 km"}},
        {"miles", 1, {"alpha Bay | Distance: 3 mi", "Beta Point | Distance: 3 mi", "Cove | Distance: 10 mi"}},
    };
    window_ = showWindow(fnd::make<ui::NavigationController>(list));
    waitWhileBusy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRAPI::sharedKRAPI()->saveSettingsValue(c.unit, "units_distance");
        // The spots go in with the farthest first, so the expected order cannot come from the
        // input. Setting them again for each unit also has the rows written anew.
        list->setSpotSet(
            {tideSpot(3, "Cove", 16.1), tideSpot(2, "Beta Point", 5), tideSpot(1, "alpha Bay", 5)});
        list->tableView()->layoutIfNeeded();
        EXPECT_EQ(rowTexts(*list->tableView()), c.expected);
    }
    // Names at one distance compare as the spot lists compare them: letter
    // by letter with case folded, accented capitals included.
    list->setSpotSet({tideSpot(5, "\u00c9tang Zeta", 5), tideSpot(6, "\u00e9tang Alpha", 5)});
    list->tableView()->layoutIfNeeded();
    // Compared without folding, the capital accented letter has the lower code and Zeta would come
    // first; folded, the first words are equal and Alpha decides. The unit is still miles from the
    // last case, hence 3 mi.
    EXPECT_EQ(rowTexts(*list->tableView()), (std::vector<std::string>{"\u00e9tang Alpha | Distance: 3 mi",
                                                                      "\u00c9tang Zeta | Distance: 3 mi"}));
}

TEST_F(TideStationListTest, APositionWithoutStationsShowsTheEmptyRowWhichLeadsNowhere) {
    const auto list = openList(-82.0, 40.0, true);
    // The flag passed to openList picks the navigation class; the default, without it, gives the
    // plain one.
    EXPECT_EQ(navigation->className(), "RotatingNavigationController")
        << "over the side menu, from the wind list";
    ASSERT_TRUE(waitWhileBusy());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    auto table = list->tableView();
    table->layoutIfNeeded();
    EXPECT_EQ(rowTexts(*table), std::vector<std::string>{"No nearby tide stations."});
    ui::Driver driver(window_);
    // Passes whether the driver refuses the tap or the tap lands without effect; the size check
    // after the wait catches a push that comes late.
    EXPECT_FALSE(driver.tapRow(table, {0, 0}) && navigation->viewControllers().size() > 1);
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// The request refuses a position off the globe without asking the server;
// the list says so instead of searching for ever.
TEST_F(TideStationListTest, ARefusedCoordinateEndsTheSearchWithTheFailureShown) {
    // An earlier result is put into the shared host first, to show that a refused search does not
    // wipe it.
    TideScreensHost::current()->setTidesArray({tideSpot(9, "Earlier Result", 2)});
    // A latitude of 95 lies beyond the pole's 90, while the longitude is valid, so the latitude
    // alone causes the refusal.
    const auto list = openList(95.0, 10.0);
    ASSERT_TRUE(waitWhileBusy());
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Error);
    EXPECT_EQ(kit::ProgressHUD::state().status, "Search failed");
    // The message stays for a time that depends on its text, so the test asks for that duration
    // and goes one second past it.
    advance(kit::ProgressHUD::displayDurationForStatus("Search failed") + 1);
    EXPECT_FALSE(kit::ProgressHUD::isVisible()) << "the overlay goes";
    EXPECT_EQ(server().requestCount("/krengine/rest/spot/getSpotSetByLatLon"), 0u);
    list->tableView()->layoutIfNeeded();
    EXPECT_EQ(rowTexts(*list->tableView()), std::vector<std::string>{"Earlier Result | Distance: 2 km"})
        << "the previous result stays (an absent unit reads as km)";
}

// "No nearby tide stations." only when the server said so: not while it is
// asked, and not when the answer never came, which says so and offers Retry.
TEST_F(TideStationListTest, AFailedSearchSaysSoInsteadOfNoStationsAndRetryLoadsThem) {
    constexpr const char* kSearchPath = "/krengine/rest/spot/getSpotSetByLatLon";
    const auto stations = tideStationsNear(37.8, -122.45, 80);
    ASSERT_FALSE(stations.empty());
    const standin::SpotRecord& home = *stations.front();
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    // Each fault is held, so the searching state can be seen before the failure arrives, and
    // applies once, so that Retry gets a good answer. The last body is well-formed JSON with no
    // rows, and still counts as a failure, not as "no stations".
    const std::vector<Case> cases{
        {"HTTP 500", standin::Fault{.held = true, .httpStatus = 500, .times = 1}},
        {"malformed body", standin::Fault{.held = true, .malformedBody = true, .times = 1}},
        {"dropped connection", standin::Fault{.held = true, .dropConnection = true, .times = 1}},
        {"no status",
         standin::Fault{.held = true, .setBody = R"({"data_names": [], "data_values": []})", .times = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host outlives the list, so the stations loaded by the previous case's Retry have to
        // be emptied by hand.
        TideScreensHost::current()->setTidesArray({});
        // The last case's good reply would answer without a request.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().injectFault(kSearchPath, c.fault);
        const auto list = openList(home.latitude(), home.longitude());
        EXPECT_EQ(kit::ProgressHUD::state().status, "Searching");
        list->tableView()->layoutIfNeeded();
        // One row with no text means that nothing is known yet; the sentence about no stations
        // would be a claim the server has not made.
        EXPECT_EQ(rowTexts(*list->tableView()), std::vector<std::string>{""}) << "while searching";

        ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
        ASSERT_TRUE(waitWhileBusy());
        // Goes past the overlay's own failure message, so that what is checked next is what the
        // list keeps showing.
        advance(kit::ProgressHUD::displayDurationForStatus("Search failed") + 1);
        list->tableView()->layoutIfNeeded();
        ui::Driver driver(window_);
        EXPECT_EQ(rowTexts(*list->tableView()), std::vector<std::string>{""});
        ASSERT_TRUE(driver.findByText("Tide stations could not be loaded."));

        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(waitWhileBusy());
        // The retry must fill the shared host and also take the failure text off the list.
        EXPECT_FALSE(TideScreensHost::current()->tidesArray().empty());
        list->tableView()->layoutIfNeeded();
        EXPECT_FALSE(driver.findByText("Tide stations could not be loaded."));
        // The list is dismissed before the next case presents a new one.
        list->dismissViewController(false);
        advance(1);
    }
}

TEST_F(TideStationListTest, ChoosingAStationOpensItsTidePageAndDoneCloses) {
    const auto stations = tideStationsNear(37.8, -122.45, 80);
    ASSERT_FALSE(stations.empty());
    const auto list = openList(stations.front()->latitude(), stations.front()->longitude());
    ASSERT_TRUE(waitWhileBusy());
    ui::Driver driver(window_);
    ASSERT_TRUE(driver.tapRow(list->tableView(), {0, 0}));
    advance(1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const auto page =
        std::dynamic_pointer_cast<TideStationGraphViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->stationName(), stations.front()->name);
    EXPECT_EQ(page->stationId(), static_cast<std::int64_t>(stations.front()->id));
    EXPECT_EQ(page->interfaceFileName(), "TideStationGraphViewController");
    // The tapped row must not stay selected once its page is open.
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    // Both replies of the opened page are awaited before going back, so that leaving it does not
    // mix with its loading.
    waitWhileBusy();
    waitForDownloads();

    // Back comes first, because Done is expected on the list's bar and not on the station's page.
    ASSERT_TRUE(driver.tapBackButton());
    advance(1);
    ASSERT_TRUE(driver.tapBarButton("Done"));
    advance(1);
    // Done has to close the whole presented stack, not just its top screen.
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(TideStationListTest, ATabletInLandscapeWithAdsNarrowsTheTable) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    const auto list = openList(-82.0, 40.0);
    waitWhileBusy();
    // Appearing is signalled by hand here and after the rotation, so the frame is read after the
    // list has had its chance to fit the table to the screen.
    list->viewDidAppear(false);
    const double screenWidth = fnd::Device::orientedScreenSize().width;
    // The 160 points are the same side column that the tide page leaves free on a tablet held
    // sideways.
    EXPECT_EQ(list->tableView()->frame().size.width, screenWidth - 160);
    EXPECT_EQ(list->tableView()->contentInset(), gfx::EdgeInsets{});

    KRAPI::sharedKRAPI()->saveSettingsValue("false", "hasAds");
    ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::Portrait));
    list->viewDidAppear(false);
    // The width is read from the device again, since the rotation has swapped the screen's sides.
    EXPECT_EQ(list->tableView()->frame().size.width, fnd::Device::orientedScreenSize().width);
    EXPECT_EQ(list->tableView()->contentInset().bottom, 100);
}

TEST_F(TideStationListTest, TheRenderedListShowsNamesAndDistancesOnTheTiledBackground) {
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "units_distance");
    const auto stations = tideStationsNear(37.8, -122.45, 80);
    ASSERT_FALSE(stations.empty());
    openList(stations.front()->latitude(), stations.front()->longitude());
    ASSERT_TRUE(waitWhileBusy());
    ui::Driver driver(window_);
    const auto name = driver.findByText(stations.front()->name);
    ASSERT_TRUE(name);
    EXPECT_TRUE(driver.isVisible(*name));
    EXPECT_TRUE(driver.findByText("Distance: 0 km"));
    // Scale 1 makes points and pixels the same, so the row's rectangle can be walked pixel by
    // pixel.
    const auto shot = driver.screenshot(1);
    ASSERT_TRUE(shot);
    // White text over the dark tiled row: the row (as the driver finds it by
    // its text) holds near-white pixels, and its right part is dark.
    const gfx::Rect area = driver.visibleRect(*name);
    int white = 0;
    // Only the left half is scanned, where the name stands. All three channels must exceed 0.8, so
    // a coloured pixel does not count as text.
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(area.origin.y + area.size.height);
         ++y) {
        for (int x = static_cast<int>(area.origin.x);
             x < static_cast<int>(area.origin.x + area.size.width / 2); ++x) {
            const gfx::Color pixel = shot->colorAtPixel(x, y);
            white += pixel.red() > 0.8 && pixel.green() > 0.8 && pixel.blue() > 0.8 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 50);
    // Sampled 60 pixels in from the right edge at half height, away from the text.
    const int darkX = static_cast<int>(area.origin.x + area.size.width) - 60;
    const int darkY = static_cast<int>(area.origin.y + area.size.height / 2);
    const gfx::Color background = shot->colorAtPixel(darkX, darkY);
    // The three channels are added up, so 0.6 allows an average of 0.2 each, which leaves room for
    // the pattern of the tiles.
    EXPECT_LT(background.red() + background.green() + background.blue(), 0.6)
        << velmora::test::describePixel(*shot, darkX, darkY);
    driver.saveScreenshot(::testing::TempDir() + "tide-list.png");
}

} // namespace tide_station_list_test
