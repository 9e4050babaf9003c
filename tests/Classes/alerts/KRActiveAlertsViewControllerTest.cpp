#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AlertScreenTestSupport.h"
#include "Classes/alerts/AlertsMenuTableViewController.h"
#include "Classes/alerts/KRActiveAlertsViewController.h"
#include "Classes/alerts/KRAlertStatCell.h"
#include "Classes/alerts/KRAlertTableCell.h"
#include "Classes/alerts/KRWindroseView.h"
#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Server.h"

namespace alert_lists_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

constexpr const char* kGetAlertsPath = "/krengine/rest/alert/getAlerts";
constexpr const char* kActiveSpotsPath = "/krengine/rest/spot/getSpotSetByActiveAlerts";
constexpr const char* kAlertDevicesPath = "/krengine/rest/alert/getAlertDevices";

class KRActiveAlertsViewControllerTest : public velmora::test::AlertScreenTest {
protected:
    void SetUp() override {
        AlertScreenTest::SetUp();
        // The tests compare labels with fixed English texts such as "Every 2 hrs", so the language
        // must not depend on the machine that runs them.
        fnd::Locale::setCurrentForTests("en_US");
    }
    void TearDown() override {
        fnd::Locale::setCurrentForTests("");
        AlertScreenTest::TearDown();
    }
    // Returns the list once its first load has ended, whether that load succeeded or failed. A
    // test that has to look at the list while it loads cannot use this and must show the
    // controller itself.
    std::shared_ptr<KRActiveAlertsViewController> showList(bool allAlerts) {
        auto list = KRActiveAlertsViewController::init();
        // The mode decides which request the load sends, so it has to be set before the list goes
        // on screen.
        list->setAllAlertsMode(allAlerts);
        navigation_ = showInNavigation(list);
        advance(0.5);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a
        // timeout the caller therefore still gets a list, one that is loading.
        EXPECT_TRUE(waitFor([&] { return !list->isLoading(); }));
        advance(1);
        window_->layoutIfNeeded();
        return list;
    }
    // Scrolls without animation and lays the table out before asking, so that the row is on screen
    // and has its cell. This moves the table, so a cell fetched earlier may have scrolled away.
    std::shared_ptr<ui::TableViewCell> cellAt(KRActiveAlertsViewController& list, const ui::IndexPath& path) {
        const auto table = list.tableView();
        table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        return table->cellForRowAtIndexPath(path);
    }
};

// Sideways on a tablet the menu leaves the advertising column its room, its
// rows' disclosure marks beside the column; upright it takes the whole
// width again.
TEST_F(KRActiveAlertsViewControllerTest, TheMenuLeavesTheAdvertisingColumnItsRoomSideways) {
    // Set before the menu is created, so that the menu is built and laid out for a tablet from the
    // start.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    auto menu = AlertsMenuTableViewController::init();
    navigation_ = showInNavigation(menu);
    advance(0.5);
    // The third pass turns back to sideways, so the width has to shrink again after it has grown,
    // not just be right on first showing.
    for (const bool landscape : {true, false, true}) {
        SCOPED_TRACE(landscape ? "sideways" : "upright");
        ASSERT_TRUE(ui::Application::shared().rotateTo(landscape ? fnd::InterfaceOrientation::LandscapeLeft
                                                                  : fnd::InterfaceOrientation::Portrait));
        window_->layoutIfNeeded();
        const double screenWidth = window_->bounds().width();
        // The column takes 160 of the width. A window 1024 wide leaves the menu 864 sideways,
        // while upright the menu gets the full width.
        const double room = landscape ? screenWidth - 160 : screenWidth;
        EXPECT_EQ(menu->tableView()->frame().width(), room);
        const auto cell = menu->tableView()->cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(cell);
        // Converting to a null view gives window coordinates, the same ones `room` is measured in.
        // The cell's right edge is checked as well as the table's, because a cell could reach
        // beyond its table.
        const gfx::Rect row = cell->convertRectToView(cell->bounds(), nullptr);
        EXPECT_LE(row.maxX(), room);
    }
}

// Nobody signs in here, so both modes must reach their empty message without asking the server.
TEST_F(KRActiveAlertsViewControllerTest, TheMenuOpensTheListInEitherMode) {
    auto menu = AlertsMenuTableViewController::init();
    navigation_ = showInNavigation(menu);
    advance(0.5);
    window_->layoutIfNeeded();
    EXPECT_EQ(menu->title(), "Alerts");
    EXPECT_EQ(menu->sectionTitles(), std::vector<std::string>{"ALERTS"});
    ASSERT_EQ(menu->tableView()->numberOfRowsInSection(0), 2);
    for (long row = 0; row < 2; ++row) {
        const auto cell = menu->tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), row == 0 ? "Active Alerts" : "Edit My Alerts");
        EXPECT_TRUE(cell->imageView()->image()) << "the row's icon";
        EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    const auto shot = renderToPng("alerts-menu");
    ASSERT_TRUE(shot);
    const auto first = menu->tableView()->cellForRowAtIndexPath({0, 0});
    // Counting bright pixels shows that the text was really drawn, which the label's text property
    // alone cannot tell. The limit is a low floor, not an exact measure.
    EXPECT_GT(brightPixelsIn(*shot, *first->textLabel(), first->textLabel()->bounds()), 50)
        << "the row's text";

    struct Case {
        long row;
        bool allAlerts;
        const char* message;
    };
    for (const auto& c : std::vector<Case>{{0, false, "You have no active alerts currently."},
                                           {1, true, "You have no alerts currently."}}) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(ui::Driver(window_).tapRow(menu->tableView(), {0, c.row}));
        advance(1);
        const auto list =
            std::dynamic_pointer_cast<KRActiveAlertsViewController>(navigation_->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->allAlertsMode(), c.allAlerts);
        // A guest: no request, the empty list's message.
        EXPECT_FALSE(list->isLoading());
        EXPECT_EQ(list->activityText()->text(), c.message);
        EXPECT_FALSE(list->activityText()->isHidden());
        EXPECT_FALSE(list->navigationItem()->leftBarButtonItem()) << "pushed: Back, not the menu button";
        // Brings the menu back to the top, so that the next case's tap finds its row.
        navigation_->popViewController(false);
        advance(1);
    }
    // Checked after the loop, so a request sent in either mode would show up here.
    EXPECT_EQ(server().requestCount(kGetAlertsPath), 0u);
    EXPECT_EQ(server().requestCount(kActiveSpotsPath), 0u);
}

// A user with alerts whose list could not be loaded is told so, not that
// there are no alerts, and Retry loads it. Where the session could not fetch
// this phone's push device, every alert would seem to reach no device: the
// list asks for the device first, and Retry asks again.
TEST_F(KRActiveAlertsViewControllerTest, AListThatCouldNotBeLoadedSaysSoAndRetryLoadsIt) {
    struct Case {
        const char* name;
        bool allAlerts;
        const char* path;
        standin::Fault fault;
    };
    // Each fault is good for one request: the first load fails and Retry meets the regular reply.
    // The faults cover HTTP errors, broken or empty bodies, dropped connections, and a well-formed
    // body whose own status reports a failure.
    const std::vector<Case> cases{
        {"all alerts, HTTP 500", true, kGetAlertsPath, standin::Fault{.httpStatus = 500, .times = 1}},
        {"all alerts, malformed body", true, kGetAlertsPath,
         standin::Fault{.malformedBody = true, .times = 1}},
        {"all alerts, dropped", true, kGetAlertsPath, standin::Fault{.dropConnection = true, .times = 1}},
        {"active alerts, HTTP 503", false, kActiveSpotsPath, standin::Fault{.httpStatus = 503, .times = 1}},
        {"active alerts, empty body", false, kActiveSpotsPath, standin::Fault{.emptyBody = true, .times = 1}},
        {"all alerts, device unknown, HTTP 500", true, kAlertDevicesPath,
         standin::Fault{.httpStatus = 500, .times = 1}},
        {"all alerts, device unknown, dropped", true, kAlertDevicesPath,
         standin::Fault{.dropConnection = true, .times = 1}},
        {"active alerts, device unknown, error status", false, kAlertDevicesPath,
         standin::Fault{.setBody = R"({"status": {"status_code": 10, "status_message": "Failed"}})",
                        .times = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in also sets the push device, so the device can be cleared only after this.
        // Repeating it for each case replaces whatever device the previous case left in KRAPI.
        signInTester();
        const bool deviceUnknown = std::string(c.path) == kAlertDevicesPath;
        if (deviceUnknown) {
            KRAPI::sharedKRAPI()->setIphoneAlertDevice(nullptr);
        }
        // The last case's good replies would answer without a request.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        // Starts the counts at zero, so that the 0 and 2 expected below belong to this case alone.
        server().clearRecordedRequests();
        server().injectFault(c.path, c.fault);
        const auto list = showList(c.allAlerts);
        ui::Driver driver(window_);
        EXPECT_TRUE(list->spots().empty());
        // With the device request failed, the list must stop there and not go on to ask for alerts
        // it could not match to this phone.
        if (deviceUnknown) {
            EXPECT_EQ(server().requestCount(c.allAlerts ? kGetAlertsPath : kActiveSpotsPath), 0u)
                << "asked before this phone's device is known";
        }
        EXPECT_FALSE(driver.findByText(c.allAlerts ? "You have no alerts currently."
                                                   : "You have no active alerts currently."));
        ASSERT_TRUE(driver.findByText("Your alerts could not be loaded."));

        ASSERT_TRUE(driver.tapText("Retry"));
        advance(0.5);
        ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
        advance(1);
        window_->layoutIfNeeded();
        EXPECT_FALSE(list->spots().empty());
        EXPECT_FALSE(driver.findByText("Your alerts could not be loaded."));
        if (!deviceUnknown) {
            continue;
        }
        // One request met the fault and the other came from Retry.
        EXPECT_EQ(server().requestCount(kAlertDevicesPath), 2u);
        const auto device = KRAPI::sharedKRAPI()->iphoneAlertDevice();
        ASSERT_TRUE(device) << "the device found is kept for the editor and the next lists";
        EXPECT_EQ(device->deviceID(), kTesterDevice);
        if (c.allAlerts) {
            EXPECT_EQ(list->spots().size(), 2u) << "both alerts reach the device";
        } else {
            // This device came from the server, not from signInTester(), so its sent count need
            // not be 17. The expected text is built from the device's own count, and only the
            // limit of 200 is fixed.
            EXPECT_EQ(cellAt(*list, {0, 1}), list->alertStatCell());
            EXPECT_EQ(device->maxMessageCount(), 200u);
            EXPECT_EQ(list->alertStatCell()->statLabel()->text(),
                      "Sent Alerts " + std::to_string(device->messageCount()) + " / 200");
        }
    }
}

// Until an answer comes the list has no rows, which says nothing about the
// alerts: only an answer that holds none makes it say there are none.
TEST_F(KRActiveAlertsViewControllerTest, TheListSaysThereAreNoAlertsOnlyWhenAnAnswerSaysSo) {
    signInTester();
    struct Case {
        const char* name;
        bool allAlerts;
        const char* path;
        std::string emptyAnswer;
        const char* none;
    };
    // The two requests say "none" differently: one succeeds with an empty array, the other returns
    // status code 6 and no list at all. That code must count as an answer, unlike code 10 in the
    // test above, which counts as a failed load.
    const std::vector<Case> cases{
        {"all alerts", true, kGetAlertsPath,
         R"({"status": {"status_code": 0, "status_message": "Success"}, "alerts": []})",
         "You have no alerts currently."},
        {"active alerts", false, kActiveSpotsPath,
         R"({"status": {"status_code": 6, "status_message": "No active alerts"}})",
         "You have no active alerts currently."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cached reply would answer at once, and the load would never wait on the held request.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().injectFault(c.path, standin::Fault{.held = true, .setBody = c.emptyAnswer, .times = 1});
        // showList() would wait for the load to end, which cannot happen while the reply is held,
        // so the steps are done by hand here.
        auto list = KRActiveAlertsViewController::init();
        list->setAllAlertsMode(c.allAlerts);
        navigation_ = showInNavigation(list);
        advance(0.5);
        ui::Driver driver(window_);
        ASSERT_TRUE(list->isLoading());
        EXPECT_TRUE(kit::ProgressHUD::isVisible());
        EXPECT_FALSE(driver.findByText(c.none)) << "said while the first load still runs";
        EXPECT_FALSE(driver.findByText("Your alerts could not be loaded."));

        // The reply is held up to this point, so the checks above saw the list in the middle of
        // its load.
        ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
        ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
        advance(1);
        EXPECT_TRUE(list->spots().empty());
        EXPECT_TRUE(driver.findByText(c.none)) << "the answer held none";
        server().clearFaults();
    }
}

TEST_F(KRActiveAlertsViewControllerTest, ActiveModeListsTheFiringSpotsThenTheSentAlertsRow) {
    signInTester();
    // Starts from a badge that isn't zero, so that the 0 expected below proves that showing the
    // list cleared it.
    ui::Application::shared().setApplicationIconBadgeNumber(3);
    const auto list = showList(false);
    EXPECT_EQ(list->title(), "Active Alerts");
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    const auto spots = list->spots();
    ASSERT_EQ(spots.size(), 1u) << "alert 7001 fires, 7002 asks for gusts no station reaches";
    EXPECT_EQ(spots.front()->spotID(), spotOfAlert(kFiringAlert)->spotID());
    const auto table = list->tableView();
    ASSERT_EQ(table->numberOfSections(), 1);
    // One firing spot plus the sent-alerts row makes two.
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*table, {0, 0}), 80);
    EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*table, {0, 1}), 30);
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*table, 0), 0);
    const auto spotRow = std::dynamic_pointer_cast<KRSpotTableCell>(cellAt(*list, {0, 0}));
    ASSERT_TRUE(spotRow);
    EXPECT_EQ(spotRow->spot(), spots.front());
    // Compares pointers: the last row must be the very cell the list exposes, not another one with
    // the same text.
    EXPECT_EQ(cellAt(*list, {0, 1}), list->alertStatCell());
    EXPECT_EQ(list->alertStatCell()->statLabel()->text(), "Sent Alerts 17 / 200");
    // The load is over by now, so its message is looked up in the history.
    EXPECT_TRUE(kit::ProgressHUD::history().size() >= 1);
    EXPECT_EQ(kit::ProgressHUD::history().front().status, "Updating Active Alerts...");

    const auto shot = renderToPng("alerts-active");
    ASSERT_TRUE(shot);
    const auto& stat = list->alertStatCell()->statLabel();
    EXPECT_GT(brightPixelsIn(*shot, *stat, stat->bounds()), 30) << "the sent-alerts text is drawn";
    EXPECT_GT(brightPixelsIn(*shot, *spotRow, spotRow->bounds()), 200) << "the spot row is drawn";

    ui::Driver driver(window_);
    // This tap comes first because the next one pushes a page over the list.
    ASSERT_TRUE(driver.tapRow(table, {0, 1}));
    advance(1);
    EXPECT_EQ(navigation_->topViewController(), list) << "the sent-alerts row opens nothing";
    ASSERT_TRUE(driver.tapRow(table, {0, 0}));
    advance(1);
    const auto page =
        std::dynamic_pointer_cast<StationDetailViewController>(navigation_->topViewController());
    ASSERT_TRUE(page);
    EXPECT_NE(page, StationDetailViewController::sharedStationPage()) << "a page of its own";
    // Opening the page also makes the tapped spot the app's current one, and the object and the id
    // must agree.
    EXPECT_EQ(app_->currentSpot(), spots.front());
    EXPECT_EQ(app_->currentSpotId(), static_cast<std::int64_t>(spots.front()->spotID()));
}

TEST_F(KRActiveAlertsViewControllerTest, AllAlertsModeGroupsTheAlertsPerSpotAndDrawsTheirRows) {
    signInTester();
    // Set before the list is shown, so that the rows write their wind speeds in mph, as the
    // threshold text below expects.
    KRAPI::sharedKRAPI()->saveSettingsValue(3, "units_wind_speed"); // mph
    const auto list = showList(true);
    EXPECT_EQ(list->title(), "Edit My Alerts");
    const auto spots = list->spots();
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_LE(spots[0]->name().value_or(""), spots[1]->name().value_or("")) << "sorted by name";
    const auto table = list->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    // The sections follow the spots' names, so the place of alert 7002 is found by its id and not
    // assumed. If no section holds it, the -1 stays and the check after the loop stops the test.
    long quietSection = -1;
    for (long section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(table->numberOfRowsInSection(section), 1);
        EXPECT_EQ(list->tableViewHeightForHeaderInSection(*table, section), 30);
        const auto header =
            std::dynamic_pointer_cast<ui::Label>(list->tableViewViewForHeaderInSection(*table, section));
        ASSERT_TRUE(header);
        // Section n belongs to spots[n], and its header is three spaces followed by that spot's
        // name.
        EXPECT_EQ(header->text(), "   " + *spots[static_cast<std::size_t>(section)]->name());
        if ((*spots[static_cast<std::size_t>(section)]->alerts())[0]->alertID() == kQuietAlert) {
            quietSection = section;
        }
    }
    ASSERT_GE(quietSection, 0);
    const auto row = std::dynamic_pointer_cast<KRAlertTableCell>(cellAt(*list, {quietSection, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->thresholdLabel()->text(), "70 mph   -   90 mph");
    EXPECT_EQ(row->triggerLabel()->text(), "GUST");
    EXPECT_EQ(row->frequencyLabel()->text(), "Every 2 hrs");
    // The icon reflects two things at once: alert 7002 is switched on, but its conditions are not
    // met at present.
    EXPECT_EQ(row->stateImageName(), "cell_alert_enabled_and_deactive_icon.png");
    EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*table, {quietSection, 0}), 80);

    // The rose of alert 7002 (west-south-west to west-north-west) in the PNG.
    window_->layoutIfNeeded();
    const auto shot = renderToPng("alerts-all");
    ASSERT_TRUE(shot);
    const auto& rose = row->windRoseView();
    // Pixels per point: an image 640 pixels wide of a window 320 wide gives 2, so the window point
    // (100, 50) is read at pixel (200, 100).
    const double scale = shot->pixelWidth() / window_->bounds().width();
    const auto pixel = [&](gfx::Point point) {
        const gfx::Point onScreen = rose->convertPointToView(point, nullptr);
        return std::pair<int, int>{static_cast<int>(onScreen.x * scale),
                                   static_cast<int>(onScreen.y * scale)};
    };
    // Takes two points at the same height, 12 to either side of x = 29: (17, 29) in the west and
    // (41, 29) in the east. The alert's range lies around west, so the first must have the grey of
    // a marked direction and the second must not.
    const auto [wx, wy] = pixel({29 - 12, 29});
    const auto [ex, ey] = pixel({29 + 12, 29});
    EXPECT_TRUE(pixelIs(*shot, wx, wy, gfx::Color::withWhite(130 / 255.0))) << describePixel(*shot, wx, wy);
    EXPECT_FALSE(pixelIs(*shot, ex, ey, gfx::Color::withWhite(130 / 255.0))) << describePixel(*shot, ex, ey);
    // The limit is lower than for the icon because these labels are short, "GUST" being just four
    // letters.
    for (const auto& label : {row->thresholdLabel(), row->triggerLabel(), row->frequencyLabel()}) {
        EXPECT_GT(brightPixelsIn(*shot, *label, label->bounds()), 20) << label->text();
    }
    EXPECT_GT(brightPixelsIn(*shot, *row->alertImageView(), row->alertImageView()->bounds()), 50)
        << "the icon";
}

} // namespace alert_lists_test
