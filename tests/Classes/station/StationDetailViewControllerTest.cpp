#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/alerts/KRAlertViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/ModelData.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/station/ForecastScreensHost.h"
#include "Classes/station/KRGraphView.h"
#include "Classes/station/MetaDataViewController.h"
#include "Classes/station/ModelDataInfoTableCell.h"
#include "Classes/station/SharedStationPage.h"
#include "Classes/station/StationCellSupport.h"
#include "Classes/station/StationDetailViewController.h"
#include "Classes/station/StationGeneralInfoGraphTableCell.h"
#include "Classes/station/StationGeneralInfoTableCell.h"
#include "Classes/station/TideStationViewController.h"
#include "StationPageTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Image.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "support/app/SignedInTester.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/TrackingService.h"

namespace station_page_test {

using velmora::test::signInTester;
using velmora::test::testersMasterProfile;

// Used both to count the page's spot requests and to choose which replies a fault applies to.
constexpr const char* kSpotListPath = "/krengine/rest/spot/getSpotSetByList";

// The map and the side menu are other screens; the page only asks these of them.
class ModeOnlyMap : public MapSearchScreen {
public:
    explicit ModeOnlyMap(std::string mode) : mode_(std::move(mode)) {}
    std::shared_ptr<ui::View> mapView() override { return nullptr; }
    std::string mode() const override { return mode_; }

private:
    std::string mode_;
};

// Records that the page asked for the nowcast without opening anything; the nowcast test sets the
// count back to 0 for each mode.
class CountingSideMenu : public SideMenuScreen {
public:
    void navigateToNowcast() override { ++nowcastCount; }
    int nowcastCount = 0;
};

// Adds row lookup, a spot request count and side menu events to the shared station page fixture.
class StationDetailPageTest : public velmora::test::StationPageTest {
protected:
    // A table has cells just for rows near the visible area, so a missing cell is scrolled to and
    // looked up again. The result may still be null, which callers assert on, and the table may be
    // left scrolled.
    std::shared_ptr<ui::TableViewCell> cellAt(StationDetailViewController& page, long row) {
        const auto table = page.tableView();
        table->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath({0, row});
        if (!cell) {
            table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
            table->layoutIfNeeded();
            cell = table->cellForRowAtIndexPath({0, row});
        }
        return cell;
    }
    // A running total, so tests save it first and compare against that number afterwards.
    std::size_t spotRequests() { return server().requestCount(kSpotListPath); }
    // Posts the state notification directly, with the event as an int under the container's key,
    // so the page hears a menu event although no side menu container is on screen.
    void postMenuEvent(kit::SideMenuEvent event) {
        fnd::NotificationCenter::defaultCenter().post(
            kit::SideMenuContainer::kStateNotification, nullptr,
            fnd::Value{{kit::SideMenuContainer::kEventTypeKey, static_cast<int>(event)}});
    }
};

// Follows the plain path from map to page: the list's spot is replaced by the server's, then the
// bar buttons, the five rows and the drawn pixels are checked.
TEST_F(StationDetailPageTest, OpensFromTheMapWithTheStationsReadingAndRendersIt) {
    const auto& record = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto page = openFromMap(listSpot(record));
    ASSERT_TRUE(page->spot());
    ASSERT_TRUE(page->spot()->observation()) << "the refresh replaces the list's spot by the server's";
    EXPECT_EQ(page->title(), record.name);
    // The reading's row plus the four rows listed in the table further down.
    EXPECT_EQ(page->numberOfRows(), 5);
    const auto right = page->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right);
    EXPECT_EQ(right->customView(), page->addToProfileAndAlertsButton());
    EXPECT_FALSE(page->navigationItem()->leftBarButtonItem()) << "not modal: no Done";

    const auto top = std::dynamic_pointer_cast<StationGeneralInfoTableCell>(cellAt(*page, 0));
    ASSERT_TRUE(top);
    const auto& observation = *page->spot()->observation();
    ASSERT_TRUE(observation.averageInMPS());
    // Uses the page's own rounding helper, so this checks which value is shown, not how halves are
    // rounded. An empty result would leave nothing to compare.
    const auto rounded = StationCellSupport::roundHalfUp(*observation.averageInMPS());
    ASSERT_TRUE(rounded);
    const std::string average = std::to_string(*rounded);
    EXPECT_EQ(top->label4()->text(), average);
    EXPECT_FALSE(top->label4()->isHidden());
    // The degree sign followed by a closing bracket shows that the wind direction is given in
    // degrees as well.
    EXPECT_NE(top->label1()->text().find("°)"), std::string::npos) << top->label1()->text();
    EXPECT_FALSE(top->label3()->text().empty()) << "the reading's age";

    const std::vector<std::pair<std::string, std::string>> rows{
        {"Wind Graph", "Today"},
        {"Forecast Table", "7 Day - Wind, Waves, Temps, Precip & More"},
        {"Nearby Tide Spots", ""},
        {"Metadata", "Station info"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].first);
        // Row 0 is the reading, so entry 0 is table row 1 and entry 3 is table row 4.
        const auto cell = cellAt(*page, static_cast<long>(i) + 1);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), rows[i].first);
        EXPECT_EQ(cell->detailTextLabel()->text(), rows[i].second);
    }

    // Looking up the lower rows may have scrolled the table, and the pixel check needs the top row
    // back in view.
    page->tableView()->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    window_->layoutIfNeeded();
    const auto shot = renderToPng("station-page-phone");
    ASSERT_TRUE(shot);
    const auto number = top->label4();
    // The label's text could be right while nothing is painted, so the picture itself must hold
    // some bright pixels where the number stands.
    EXPECT_GT(brightPixelsIn(*shot, *number, number->bounds()), 10) << "the wind number is drawn";
    const auto title = ui::Driver(window_).findByText(record.name);
    EXPECT_TRUE(title) << "the title is shown";
}

// In the map's right-hand panel, upright and turned, the page's table ends
// at the foot of the panel, so that its last row can be scrolled to.
TEST_F(StationDetailPageTest, InTheRightHandPanelTheTableEndsAtThePanelsFoot) {
    app_->setCurrentSpot(listSpot(stationWithStatus(1)));
    const auto page = StationDetailViewController::sharedStationPage();
    auto panel = fnd::make<ui::NavigationController>(page);
    // The page is the root of the right-hand panel, the centre is a blank screen and there is no
    // left menu.
    const auto container = kit::SideMenuContainer::containerWithCenterViewController(
        fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>()), nullptr, panel);
    window_ = showWindow(container);
    container->setMenuState(kit::SideMenuState::RightMenuOpen);
    advance(1);
    // The table is measured with the loaded spot's rows in it.
    ASSERT_TRUE(waitForSpot(*page));
    for (const auto orientation :
         {fnd::InterfaceOrientation::Portrait, fnd::InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        window_->layoutIfNeeded();
        const auto& table = page->tableView();
        // Converting to a null view gives window coordinates, so both lower edges are compared on
        // the same scale in either orientation.
        EXPECT_EQ(table->convertRectToView(table->bounds(), nullptr).maxY(), window_->bounds().maxY());
    }
    // Takes the container off the window while the fixture is still up, and gives half a second to
    // whatever its disappearance starts.
    window_->setRootViewController(nullptr);
    advance(0.5);
}

// A late station still shows its last wind number together with its age; a station that is down
// hides the number and shows a picture instead.
TEST_F(StationDetailPageTest, TopRowOfLateAndDownStations) {
    struct Case {
        const char* name;
        int status;
        bool numberShown;
    };
    for (const Case& c :
         {Case{"late", standin::SpotCodes::late, true}, Case{"down", standin::SpotCodes::down, false}}) {
        SCOPED_TRACE(c.name);
        const auto& record = stationWithStatus(c.status);
        const auto page = openFromMap(listSpot(record));
        const auto top = std::dynamic_pointer_cast<StationGeneralInfoTableCell>(cellAt(*page, 0));
        ASSERT_TRUE(top);
        ASSERT_TRUE(page->spot());
        EXPECT_EQ(page->spot()->spotID(), record.id);
        // The status is unsigned in the spot and an int in the case, so the cast keeps the
        // comparison between like types.
        EXPECT_EQ(page->spot()->spotStatus(), static_cast<std::uint64_t>(c.status));
        EXPECT_EQ(top->label4()->isHidden(), !c.numberShown);
        if (c.status == standin::SpotCodes::down) {
            EXPECT_EQ(top->imageName(), "cell_down_standard.png");
            // In a rotation matrix b is the sine of the angle, and the sine of 90 degrees is 1.
            // The tolerance absorbs floating-point error.
            EXPECT_NEAR(top->image()->transform().b, 1.0, 1e-9) << "a quarter turn";
        } else {
            EXPECT_FALSE(top->label3()->text().empty()) << "how old the late reading is";
        }
    }
}

// A point on the forecast map is no station: its values come from the model step handed to the
// page, so showing it must send no spot request.
TEST_F(StationDetailPageTest, ForecastMapPointShowsTheModelStepWithoutRequestOrStar) {
    // With this setting the top row gives the wind in knots, as the expected text shows.
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wind_speed");
    const fnd::Value pointRow{
        {"spot_id", 0}, {"name", "(37.800,-122.450)"}, {"type", -1}, {"lat", 37.8}, {"lon", -122.45}};
    const auto point = KRSpot::initWithSpotData(KRDataRow(pointRow));
    // The wind speed of 12.46 appears twice: with one decimal as 12.5 in the text and as the whole
    // number 12 in the large label.
    const fnd::Value step{{"wind_speed", 12.46},
                          {"wind_dir", 315},
                          {"wind_dir_txt", "NW"},
                          {"model_time_utc", "2015-06-01 18:00:00+0000"},
                          {"model_run_time_utc", "2015-06-01 06:00:00+0000"},
                          {"model_run_name", "06z"}};
    // Another spot stays current: the point must not be replaced by it.
    app_->setCurrentSpot(listSpot(stationWithStatus(standin::SpotCodes::reporting)));
    const auto page = StationDetailViewController::sharedStationPage();
    // Set before the page is shown; this lets the page keep the point although the application's
    // current spot is a different one.
    page->setOverrideActiveSpot(true);
    page->setSpot(point);
    page->setModelData(ModelData::initWithDictionary(KRDataRow(step)));
    page->setModelName("NAM");
    // The step's 18:00 UTC is 11 AM in Los Angeles, which is seven hours behind in June; the date
    // stays Monday 1 June.
    page->setModelTimeZone("America/Los_Angeles");
    // Counted before the page appears, so a request sent on appearing would be noticed.
    const std::size_t before = spotRequests();
    navigation_ = fnd::make<ui::NavigationController>(page);
    window_ = showWindow(navigation_);
    advance(0.5);

    EXPECT_FALSE(page->isWaitingForSpot());
    EXPECT_EQ(spotRequests(), before);
    EXPECT_EQ(page->title(), "(37.800,-122.450)");
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()) << "a map point cannot become a favourite";
    const auto top = std::dynamic_pointer_cast<ModelDataInfoTableCell>(cellAt(*page, 0));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->label1()->text(), "12.5 kts NW");
    EXPECT_EQ(top->label2()->text(), "Mon 01 Jun 11 AM");
    EXPECT_EQ(top->label4()->text(), "12");

    // A pull has nothing to fetch for a map point, so loading must end within the call and leave
    // the same spot object in place.
    page->startLoading();
    EXPECT_FALSE(page->isLoading()) << "refreshed at once";
    EXPECT_EQ(page->spot(), point);
}

// Tapping the top row of a nowcast point switches the map to nowcast, which makes sense just while
// the map is in another mode. Both the offer and its effect are checked in each mode.
TEST_F(StationDetailPageTest, NowcastPointOffersTheNowcastOnlyOutsideNowcastMode) {
    const auto menu = std::make_shared<CountingSideMenu>();
    app_->setLeftSideMenuController(menu);
    int refreshMapPosts = 0;
    // Its value is never used; its address identifies the observer when it is added and removed.
    int observer = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        &observer, "ActionSheetNotification", [&](const fnd::Notification& notification) {
            // The comparison adds 1 for RefreshMap and 0 for other objects posted under the same
            // name.
            refreshMapPosts += notification.object == "RefreshMap";
        });
    const fnd::Value row{{"spot_id", 0},   {"name", "Nowcast point"}, {"type", 100},      {"lat", 37.81},
                         {"lon", -122.47}, {"provider", 3},           {"spot_status", 1}, {"spot_rank", 1.0}};
    for (const std::string mode : {"wind_obs", "nowcast"}) {
        SCOPED_TRACE(mode);
        // Replaced before the page opens, so the page reads this round's mode when it fills its
        // top row.
        app_->setMapSearchViewController(std::make_shared<ModeOnlyMap>(mode));
        menu->nowcastCount = 0;
        refreshMapPosts = 0;
        const auto page = openFromMap(KRSpot::initWithSpotData(KRDataRow(row)));
        const auto top = std::dynamic_pointer_cast<StationGeneralInfoTableCell>(cellAt(*page, 0));
        ASSERT_TRUE(top);
        const bool offers = mode != "nowcast";
        // Comparing two booleans checks both directions: the text must be there in wind_obs mode
        // and must be absent in nowcast mode.
        EXPECT_EQ(top->label2()->text() == "Tap to show Nowcast", offers) << top->label2()->text();
        EXPECT_EQ(top->imageName() == "vs_square", offers);
        // The tap is sent in both modes. In wind_obs it must give one menu call and one map
        // refresh, in nowcast neither.
        ui::Driver(window_).tapRow(page->tableView(), {0, 0});
        EXPECT_EQ(menu->nowcastCount, offers ? 1 : 0);
        EXPECT_EQ(refreshMapPosts, offers ? 1 : 0);
    }
    // The handler refers to local variables of this test, so it must not outlive them.
    fnd::NotificationCenter::defaultCenter().removeObserver(&observer);
}

// One button serves two purposes in turn: it adds the spot to the active profile, and once the
// server reports the spot as a favourite it opens the alert editor.
TEST_F(StationDetailPageTest, StarAddsTheSpotToTheActiveProfileAndBecomesTheAlertButton) {
    // The account and its profile must be in place before the page opens, since the star adds to
    // the active profile.
    signInTester(standin_->session());
    KRAPI::sharedKRAPI()->setActiveProfile(testersMasterProfile());

    // A station far from the account's favourites.
    const auto& record = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto page = openFromMap(listSpot(record));
    ASSERT_TRUE(page->spot());
    ASSERT_FALSE(page->spot()->isFavorite());
    const auto button = page->addToProfileAndAlertsButton();
    EXPECT_EQ(button->accessibilityLabel(), "Add to Favorites");

    ui::Driver driver(window_);
    ASSERT_TRUE(driver.tap(button));
    // Refreshing right after the tap could fetch the spot before the server had stored it, and the
    // star would not change.
    EXPECT_FALSE(page->isWaitingForSpot()) << "the refresh waits for the server to add the spot";
    ASSERT_TRUE(pumpUntil([&] { return page->isWaitingForSpot(); })) << "the star refreshes the page";
    ASSERT_TRUE(waitForSpot(*page));
    // The refresh may have put a new spot object in place, so the favourite flag is read from the
    // page again.
    ASSERT_TRUE(page->spot());
    EXPECT_TRUE(page->spot()->isFavorite()) << "the server keeps the spot in profile 501";
    EXPECT_EQ(button->accessibilityLabel(), "Add Alert");

    // The same button object is tapped again; its label has changed and so must its effect.
    ASSERT_TRUE(driver.tap(button));
    advance(1);
    const auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
    ASSERT_TRUE(presented);
    const auto editor =
        std::dynamic_pointer_cast<KRAlertViewController>(presented->viewControllers().front());
    ASSERT_TRUE(editor) << "the alert editor for a new alert on the spot";
    EXPECT_TRUE(editor->newAlertMode());
    // The editor must hold the very spot object the page shows, not a copy with the same id.
    EXPECT_EQ(editor->spot(), page->spot());
}

// Covers three causes of a refresh, then the lower limit for the timer when the stored lifetime
// setting is unknown.
TEST_F(StationDetailPageTest, RefreshesByPullTimerAndActivation) {
    KRAPI::sharedKRAPI()->saveSettingsValue(2, "auto_refresh"); // 300 seconds
    const auto page = openFromMap(listSpot(stationWithStatus(standin::SpotCodes::reporting)));
    // The opening requests are already in this number, so later comparisons count just the
    // refreshes made here.
    std::size_t requests = spotRequests();

    ui::Driver driver(window_);
    const auto table = page->tableView();
    // The drag works in window coordinates, so the table's bounds are converted first.
    const gfx::Rect onScreen = table->convertRectToView(table->bounds(), nullptr);
    // Starts 40 points below the table's top and pulls 200 points down, which is enough to trigger
    // the refresh.
    driver.drag({onScreen.midX(), onScreen.minY() + 40}, {onScreen.midX(), onScreen.minY() + 240}, 10);
    EXPECT_TRUE(page->isLoading());
    ASSERT_TRUE(page->isWaitingForSpot()) << "pulling down refreshes";
    ASSERT_TRUE(waitForSpot(*page));
    EXPECT_FALSE(page->isLoading()) << "the pull ends with the reply";
    // Expects exactly one more request and moves the baseline along for the timer check.
    EXPECT_EQ(spotRequests(), ++requests);

    // One second short of the 300 the setting gives: nothing may have been sent yet. The next
    // second completes the interval.
    advance(299);
    EXPECT_FALSE(page->isWaitingForSpot());
    EXPECT_EQ(spotRequests(), requests);
    advance(1);
    // The request reaches the server with some delay after the timer fires, so the count is
    // polled, not read once.
    EXPECT_TRUE(pumpUntil([&] { return spotRequests() > requests; })) << "the cache lifetime's timer";
    ASSERT_TRUE(waitForSpot(*page));

    // Stands for the application becoming active again; the page must begin to refresh before the
    // post returns.
    fnd::NotificationCenter::defaultCenter().post("UpdateStationDetailIfApplicable");
    ASSERT_TRUE(page->isWaitingForSpot());
    ASSERT_TRUE(waitForSpot(*page));

    // A lifetime index the settings do not know would give 0 seconds.
    KRAPI::sharedKRAPI()->saveSettingsValue(99, "auto_refresh");
    // The page is opened again after the setting is saved, so its timer is set up with the unknown
    // index.
    const auto again = openFromMap(listSpot(stationWithStatus(standin::SpotCodes::reporting)));
    // The timer and the activation have raised the count since the last baseline.
    requests = spotRequests();
    // Checks both sides of the limit: still quiet one second before the minimum interval, and a
    // request once that last second has passed.
    advance(StationDetailViewController::kMinimumRefreshInterval - 1);
    EXPECT_FALSE(again->isWaitingForSpot());
    EXPECT_EQ(spotRequests(), requests);
    advance(1);
    EXPECT_TRUE(pumpUntil([&] { return spotRequests() > requests; }));
    ASSERT_TRUE(waitForSpot(*again));
}

// The event goes out when the side menu reports that it has opened, and repeated reports during
// the same appearance add nothing.
TEST_F(StationDetailPageTest, SendsTheTrackingEventOncePerAppearanceWithEscapedValues) {
    // The ampersand and equals sign would break a query if sent as they are: the token would end
    // at "tok" and a separate field "en" would appear.
    KRAPI::sharedKRAPI()->saveSettingsValue("tok&en=1", "tl_token");
    KRAPI::sharedKRAPI()->saveSettingsValue("Kite", "primaryActivity");
    const auto& record = stationWithStatus(standin::SpotCodes::reporting);
    const auto page = openFromMap(listSpot(record));
    const auto tracking = server().service<standin::TrackingService>();

    // The will-open event must not count. Of the two did-open events that follow, the second must
    // be ignored.
    postMenuEvent(kit::SideMenuEvent::MenuWillOpen);
    postMenuEvent(kit::SideMenuEvent::MenuDidOpen);
    postMenuEvent(kit::SideMenuEvent::MenuDidOpen);
    ASSERT_TRUE(pumpUntil([&] { return !tracking->events().empty(); }));
    // Leaves time for a wrongly sent second event to arrive, so that the size check below means
    // something.
    advance(1);
    const auto events = tracking->events();
    ASSERT_EQ(events.size(), 1u) << "once per appearance, on the first did-open";
    const auto& fields = events.front().fields;
    EXPECT_EQ(fields.at("tl_token"), "tok&en=1");
    EXPECT_EQ(fields.at("event"), "spotdetail");
    EXPECT_EQ(fields.at("activity"), "Kite");
    EXPECT_EQ(fields.at("spot_id"), std::to_string(record.id));
    EXPECT_EQ(fields.at("fav_spot_id"), "0");
    // The decoded field shows that the value survives the trip; the raw query shows that it was
    // escaped on the way, %26 for the ampersand and %3D for the equals sign.
    EXPECT_NE(events.front().rawQuery.find("tok%26en%3D1"), std::string::npos) << events.front().rawQuery;
}

// When a refresh fails, the page must go on showing what it had, whichever way the reply broke.
TEST_F(StationDetailPageTest, UnreadableOrFailedRepliesKeepTheShownSpot) {
    const auto& record = stationWithStatus(standin::SpotCodes::reporting);
    const auto page = openFromMap(listSpot(record));
    ASSERT_TRUE(page->spot() && page->spot()->observation());
    // Kept as a pointer, so the later comparison demands the same object and not merely an equal
    // spot.
    const auto shown = page->spot();
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    standin::Fault malformed;
    malformed.malformedBody = true;
    standin::Fault serverError;
    serverError.httpStatus = 500;
    standin::Fault dropped;
    dropped.dropConnection = true;
    for (const Case& c : {Case{"malformed body", malformed}, Case{"server error", serverError},
                          Case{"dropped connection", dropped}}) {
        SCOPED_TRACE(c.name);
        // The fault stays in force until it is cleared at the end of the round, so it cannot reach
        // into the next case.
        server().injectFault(kSpotListPath, c.fault);
        page->startLoading();
        ASSERT_TRUE(page->isWaitingForSpot());
        // This wait ends when the page stops waiting, whether or not the reply could be used.
        ASSERT_TRUE(waitForSpot(*page));
        EXPECT_FALSE(page->isLoading()) << "the pull ends";
        EXPECT_EQ(page->spot(), shown);
        EXPECT_EQ(page->title(), record.name);
        const auto top = std::dynamic_pointer_cast<StationGeneralInfoTableCell>(cellAt(*page, 0));
        ASSERT_TRUE(top);
        EXPECT_FALSE(top->label4()->text().empty());
        server().clearFaults();
    }
}

// A page that could not load its spot says so above its rows, whatever
// broke, and Retry loads it once the server answers again.
TEST_F(StationDetailPageTest, ASpotThatCouldNotBeLoadedSaysSoAndRetryLoadsIt) {
    const auto& first = stationWithStatus(standin::SpotCodes::reporting);
    // The last argument leaves out the first station, so that the second case really changes the
    // spot.
    const auto& second = stationWithStatus(standin::SpotCodes::reporting, false, first.id);
    const auto& third = stationWithStatus(standin::SpotCodes::reporting, true);
    // Holds the record by reference, which works because the records belong to the server's data
    // and outlast the loop.
    struct Case {
        const char* name;
        standin::Fault fault;
        // Another station each time: the kept page shows none of it yet.
        const standin::SpotRecord& record;
    };
    const Case cases[] = {
        {"HTTP 500", standin::Fault{.httpStatus = 500}, first},
        {"dropped connection", standin::Fault{.dropConnection = true}, second},
        {"a reply that cannot be read", standin::Fault{.malformedBody = true}, third},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& record = c.record;
        // Set before the page opens, so the very first load fails.
        server().injectFault(kSpotListPath, c.fault);
        // What an address from another application gives: the id alone.
        const auto address = KRSpot::initWithSpotData(KRDataRow(fnd::Value{{"spot_id", record.id}}));
        const auto page = openFromMap(address);
        ui::Driver driver(window_);
        // The wait is over although no spot arrived, so neither the loading display nor its title
        // may remain.
        EXPECT_FALSE(page->isLoading()) << "the loading display ends";
        EXPECT_NE(page->title(), "Loading...");
        ASSERT_TRUE(driver.findByText("The station could not be loaded."));

        // The server has to answer properly before Retry is tapped, or the second load would fail
        // in the same way.
        server().clearFaults();
        ASSERT_TRUE(driver.tapText("Retry"));
        // Read straight after the tap with no time passing, so the title must change before the
        // reply comes.
        EXPECT_EQ(page->title(), "Loading...") << "the page says it loads again";
        ASSERT_TRUE(waitForSpot(*page));
        advance(1);
        EXPECT_EQ(page->title(), record.name);
        // A successful load must also take the message away, not just fill in the rows.
        EXPECT_FALSE(driver.findByText("The station could not be loaded."));
    }
}

// Two requests overlap and the older one is answered last; the page must stay with the newer spot.
TEST_F(StationDetailPageTest, AReplyForAnEarlierSpotIsDropped) {
    const auto& first = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto& second = stationWithStatus(standin::SpotCodes::reporting, false, first.id);
    ASSERT_NE(first.id, second.id);
    const auto page = openFromMap(listSpot(first));
    // Held once: the first request is kept back while the second, for the other station, is
    // answered normally.
    server().injectFault(kSpotListPath, standin::Fault{.held = true, .times = 1});
    page->refresh();
    // The first request must have reached the server before the second is sent, or the hold could
    // catch the wrong one.
    ASSERT_TRUE(pumpUntil([&] { return server().heldReplyCount() == 1; }));
    // The map selects another spot before the first answer arrives.
    app_->setCurrentSpot(listSpot(second));
    page->refresh();
    ASSERT_TRUE(waitForSpot(*page));
    // The old answer is let go after the page already shows the second spot, which is the order
    // that could overwrite it.
    server().releaseHeldReplies();
    // An empty queue means the late reply has been received. Running the pending main loop work
    // then gives it every chance to change the page before the checks.
    ASSERT_TRUE(pumpUntil([] { return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0; }));
    fnd::MainLoop::main().runPending();
    ASSERT_TRUE(page->spot());
    EXPECT_EQ(page->spot()->spotID(), second.id);
    EXPECT_EQ(page->title(), second.name);
}

// The same page object is pushed twice, so its second appearance must load the new current spot
// and not show the first one again.
TEST_F(StationDetailPageTest, PushedFromTheFavouritesListShowsEachNewCurrentSpot) {
    const auto& first = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto& second = stationWithStatus(standin::SpotCodes::reporting, false, first.id);
    auto list = fnd::make<ui::ViewController>();
    list->setTitle("Favorites");
    const auto navigation = showInNavigation(list);
    const auto page = StationDetailViewController::sharedStationPage();
    for (const auto* record : {&first, &second}) {
        SCOPED_TRACE(record->name);
        // The current spot is set before the push, because the page takes it up when it appears.
        app_->setCurrentSpot(listSpot(*record));
        navigation->pushViewController(page, false);
        advance(0.5);
        ASSERT_TRUE(waitForSpot(*page));
        EXPECT_EQ(page->title(), record->name);
        ASSERT_TRUE(page->spot());
        EXPECT_EQ(page->spot()->spotID(), record->id);
        EXPECT_FALSE(page->navigationItem()->leftBarButtonItem()) << "pushed: the back button, no Done";
        ASSERT_TRUE(ui::Driver(window_).tapBackButton());
        // Lets the pop finish; the stack must be back to the list alone before the same page can
        // be pushed again.
        advance(1);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
    }
    EXPECT_EQ(StationDetailViewController::sharedStationPage(), page) << "one kept page";
}

// A screen presented over the page may make another spot current (a spot
// address's page does): uncovered, the page keeps its own spot and makes it
// current again. An opener that takes the page while it is covered shows
// the spot it made current.
TEST_F(StationDetailPageTest, UncoveredThePageKeepsItsOwnSpotUnlessAnOpenerTakesIt) {
    const auto& first = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto& second = stationWithStatus(standin::SpotCodes::reporting, false, first.id);
    const auto page = openFromMap(listSpot(first));
    ASSERT_TRUE(page->spot());
    ASSERT_EQ(page->spot()->spotID(), first.id);

    const auto cover = fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>());
    // Presented over the page, which stays on its navigation underneath.
    navigation_->presentViewController(cover, false);
    // The current spot and its id are stored separately, so both are changed here and both must be
    // put back once the page is uncovered.
    app_->setCurrentSpot(listSpot(second));
    app_->setCurrentSpotId(static_cast<std::int64_t>(second.id));
    // The page comes back by itself, with no opener involved, so its own spot wins over the
    // current one.
    cover->dismissViewController(false);
    advance(0.5);
    ASSERT_TRUE(waitForSpot(*page));
    ASSERT_TRUE(page->spot());
    EXPECT_EQ(page->spot()->spotID(), first.id);
    EXPECT_EQ(page->title(), first.name);
    ASSERT_TRUE(app_->currentSpot());
    EXPECT_EQ(app_->currentSpot()->spotID(), first.id);
    EXPECT_EQ(app_->currentSpotId(), static_cast<std::int64_t>(first.id));

    const auto list = fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>());
    navigation_->presentViewController(list, false);
    app_->setCurrentSpot(listSpot(second));
    // The current spot changes as in the first half, but now the page is taken by an opener. That
    // tells it to follow the current spot, so it must show the second station.
    list->pushViewController(SharedStationPage::takeForShowing(), false);
    advance(0.5);
    ASSERT_TRUE(waitForSpot(*page));
    ASSERT_TRUE(page->spot());
    // Read from the page opened at the start: it is the same object, now standing in the other
    // navigation.
    EXPECT_EQ(page->spot()->spotID(), second.id);
    EXPECT_EQ(page->title(), second.name);
    list->dismissViewController(false);
    advance(0.5);
}

// The right-hand menu starts with the map's Customize form, and opening the page must replace its
// root with the form titled "Options".
TEST_F(StationDetailPageTest, PutsTheEmptyOptionsFormOnTheRightHandMenu) {
    auto options = fnd::make<OptionsMenuViewController>(OptionsMenuBuilder::createCustomizeObservation());
    app_->setRightOptionsMenuController(options);
    const auto& record = stationWithStatus(standin::SpotCodes::reporting);
    openFromMap(listSpot(record));
    ASSERT_TRUE(options->root());
    EXPECT_EQ(options->root()->title(), "Options") << "the map's Customize form has nothing to act on here";
    app_->setRightOptionsMenuController(nullptr);
}

// An address from another application that names a spot the server does
// not know: the page says so, its forecast rows open for the page's own
// spot, and the application's current spot stays the address's, which the
// next refresh asks for again.
TEST_F(StationDetailPageTest, ASpotTheServerDoesNotKnowKeepsTheCurrentSpotForTheNextRefresh) {
    const auto address = KRSpot::initWithSpotData(KRDataRow(fnd::Value{{"spot_id", 12}}));
    // The forecast host keeps a current spot of its own beside the application's, so both are set
    // and both are checked later.
    ForecastScreensHost::current()->setCurrentSpot(address);
    const auto page = openFromMap(address);
    // The page ends without a spot, while the application still holds the address's spot to ask
    // for again.
    EXPECT_FALSE(page->spot());
    EXPECT_EQ(page->title(), "Spot not found");
    // Row 1 is the wind graph and row 2 the forecast table. Each must open without changing either
    // current spot.
    for (const long row : {1L, 2L}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(ui::Driver(window_).tapRow(page->tableView(), {0, row}));
        advance(1);
        ASSERT_TRUE(navigation_->presentedViewController());
        EXPECT_EQ(app_->currentSpot(), address);
        EXPECT_EQ(ForecastScreensHost::current()->currentSpot(), address);
        // Closed before the next row is tapped, so that the page is on top again and can present
        // another screen.
        navigation_->dismissViewController(false);
        advance(1);
    }
    // The page refreshed as it came back on screen; that reply is in.
    ASSERT_TRUE(waitForSpot(*page));
    // Whether the server or a cached reply answers is the transfer layer's
    // choice; the page asks again.
    page->refresh();
    EXPECT_TRUE(page->isWaitingForSpot()) << "the next refresh tries again";
    ASSERT_TRUE(waitForSpot(*page));
    EXPECT_EQ(page->title(), "Spot not found");
    // The host is reached through a static call, so the spot is taken off it and not left for
    // whatever uses the host next.
    ForecastScreensHost::current()->setCurrentSpot(nullptr);
}

// A page that is the root of a presented navigation has no back button, so it needs Done. Its
// information screen and the way back out are tried as well.
TEST_F(StationDetailPageTest, PresentedFromALinkHasDoneAndOpensTheInformationScreen) {
    const auto& record = stationWithStatus(standin::SpotCodes::reporting);
    app_->setCurrentSpot(listSpot(record));
    auto root = fnd::make<ui::ViewController>();
    window_ = showWindow(root);
    // Makes a separate page, not the kept one, as the root of the navigation that is presented.
    const auto page =
        StationDetailViewController::initWithNibName(StationDetailViewController::kInterfaceFileName);
    auto navigation = fnd::make<ui::NavigationController>(page);
    root->presentViewController(navigation, false);
    advance(0.5);
    ASSERT_TRUE(waitForSpot(*page));
    const auto done = page->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(done) << "a presented page can be closed";
    EXPECT_EQ(done->title(), "Done");

    ui::Driver driver(window_);
    // Row 4 is Metadata, the last of the five rows.
    ASSERT_TRUE(driver.tapRow(page->tableView(), {0, 4}));
    advance(1);
    const auto info =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(info);
    const auto screen = std::dynamic_pointer_cast<MetaDataViewController>(info->viewControllers().front());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), record.name);
    // The information screen must take over the page's own graph legend within its longer text.
    EXPECT_NE(screen->metaDataValue().find(page->graphLegendText()), std::string::npos);
    // The information screen covers the page and has to be gone before the page's own Done button
    // is tapped.
    screen->done();
    advance(1);

    ASSERT_TRUE(driver.tapBarButton("Done"));
    advance(1);
    // Done must close the whole presented navigation, so the root has nothing over it any more.
    EXPECT_FALSE(root->presentedViewController());
}

// On a tablet the page has an extra row that opens a second page in dashboard form, whose top row
// loads a graph and a gauge as images from the server.
TEST_F(StationDetailPageTest, TabletDashboardDrawsTheServersGraphAndGauge) {
    // Set before the page is opened, since the number of rows depends on the kind of device.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    const auto& record = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto tabletPage = openFromMap(listSpot(record));
    // The five rows of the phone page plus Dashboard, which comes last at row 5.
    EXPECT_EQ(tabletPage->numberOfRows(), 6);
    const auto dashboardRow = cellAt(*tabletPage, 5);
    ASSERT_TRUE(dashboardRow);
    EXPECT_EQ(dashboardRow->textLabel()->text(), "Dashboard");

    ui::Driver driver(window_);
    ASSERT_TRUE(driver.tapRow(tabletPage->tableView(), {0, 5}));
    advance(1);
    const auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
    ASSERT_TRUE(presented);
    // The dashboard is the same class in another mode, so it loads its spot itself and has to be
    // waited for separately.
    const auto dashboard =
        std::dynamic_pointer_cast<StationDetailViewController>(presented->viewControllers().front());
    ASSERT_TRUE(dashboard && dashboard->isDashboard());
    ASSERT_TRUE(waitForSpot(*dashboard));
    EXPECT_EQ(dashboard->numberOfRows(), 4);
    auto graphCell = std::dynamic_pointer_cast<StationGeneralInfoGraphTableCell>(cellAt(*dashboard, 0));
    ASSERT_TRUE(graphCell);
    ASSERT_TRUE(pumpUntil([&] {
        // The cell is looked up again on every check because the table may replace it when it
        // reloads; the variable ends up holding the cell that has both images.
        graphCell = std::dynamic_pointer_cast<StationGeneralInfoGraphTableCell>(cellAt(*dashboard, 0));
        // Both images must be there and neither may still be loading, so a picture left from an
        // earlier load is not taken for the final one.
        return graphCell && graphCell->chartImage()->image() && graphCell->gaugeImage()->image() &&
               !graphCell->isLoadingGraph() && !graphCell->isLoadingGauge();
    }));
    EXPECT_NE(graphCell->graphUrl().find("graph_height=270"), std::string::npos) << graphCell->graphUrl();
    EXPECT_FALSE(graphCell->labelLine2()->text().empty()) << "the wind under the gauge";
    // The images arrived after the last layout, so the window is laid out again before it is
    // drawn.
    window_->layoutIfNeeded();
    const auto shot = renderToPng("station-dashboard-tablet");
    ASSERT_TRUE(shot);
    const auto scroll = graphCell->graphScrollView();
    // Counted within the scroll view's own bounds, so the visible part of the graph is what must
    // contain bright pixels.
    EXPECT_GT(brightPixelsIn(*shot, *scroll, scroll->bounds()), 200) << "the graph is drawn";
    const auto gauge = graphCell->gaugeImage();
    EXPECT_GT(brightPixelsIn(*shot, *gauge, gauge->bounds()), 100) << "the gauge is drawn";
}

} // namespace station_page_test
