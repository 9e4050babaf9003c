#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableOperationalForecasts.h"
#include "Classes/station/OperationalForecastTableViewController.h"
#include "Classes/station/OperationalForecastViewController.h"
#include "OperationalForecastTestSupport.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"
#include "tools/standin-server/OperationalForecastService.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace operational_forecast_list_test {

// Used both to arrange replies and to look up recorded requests, so it must match the path the
// list really asks; otherwise faults go unused and the counts are 0.
constexpr const char* kListPath = "/krengine/rest/forecast/getAvailableOperationalForecasts";

class OperationalForecastListTest : public velmora::test::OperationalForecastTest {
protected:
    // Reads a section through its cells, as the user would see it, rather than through the list's
    // own arrays. Needs `list` to be set, and leaves the table scrolled to the section's last row.
    std::vector<std::string> rowTexts(long section) {
        std::vector<std::string> texts;
        const auto table = list->tableView();
        table->layoutIfNeeded();
        for (long row = 0; row < table->numberOfRowsInSection(section); ++row) {
            // The row is brought into view and laid out before its cell is asked for, so that long
            // lists are read to their end.
            table->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Top, false);
            table->layoutIfNeeded();
            const auto cell = table->cellForRowAtIndexPath({section, row});
            // A missing cell still adds an entry, so positions in the result stay equal to row
            // numbers and a failed comparison shows which row was lost.
            texts.push_back(cell ? cell->textLabel()->text() : "(no cell)");
        }
        return texts;
    }
    // The list as the side menu shows it: the root of the centre navigation.
    void openAsCentre() {
        // A new list and navigation replace the former ones, which lets a loop call this once per
        // case.
        list = OperationalForecastTableViewController::init();
        navigation = showInNavigation(list);
        advance(1);
    }
    // Set by openAsCentre(), or by the test itself when it needs an area or another presenter.
    std::shared_ptr<OperationalForecastTableViewController> list;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(OperationalForecastListTest, TheWholeWorldListsDailyAndExtendedForecastsFromTheServer) {
    // Held, so that the spinner is still up when the list has just opened.
    server().injectFault(kListPath, {.held = true, .times = 1});
    // The fault has to be in place before this call, because opening sends the request. With
    // `times = 1` it covers that one request.
    openAsCentre();
    EXPECT_EQ(kit::ProgressHUD::state().status, "Obtaining Pro Forecasts");
    EXPECT_EQ(list->title(), "Pro Forecasts");
    // Let go after the overlay has been read; the wait that follows could not end while the reply
    // is still held.
    ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
    ASSERT_TRUE(waitWhileBusy());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());

    const auto asked = server().recordedRequests(kListPath);
    // One opening means one request; a second would show that the list loads twice.
    ASSERT_EQ(asked.size(), 1u);
    // No area was set on the list, so it asks with the full range of latitudes and longitudes.
    EXPECT_EQ(asked[0].queryValue("min_lat"), "-90");
    EXPECT_EQ(asked[0].queryValue("max_lat"), "90");
    EXPECT_EQ(asked[0].queryValue("min_lon"), "-180");
    EXPECT_EQ(asked[0].queryValue("max_lon"), "180");

    EXPECT_EQ(rowTexts(0), std::vector<std::string>{"Find Nearby Forecasts"});
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"San Francisco Bay", "Southern North Sea",
                                                     "Sydney Coast", "Western Mediterranean"}));
    EXPECT_EQ(rowTexts(2),
              (std::vector<std::string>{"San Francisco Bay Extended", "Southern North Sea Extended",
                                        "Western Mediterranean Extended"}));
    // The ids run in the same order as the rows above, since a tapped row finds its id by
    // position: row 1 of the extended section, Southern North Sea Extended, goes with 821.
    EXPECT_EQ(list->availableForecastIds(), (std::vector<std::string>{"812", "820", "830", "840"}));
    EXPECT_EQ(list->availableExtendedForecastIds(), (std::vector<std::string>{"813", "821", "841"}));

    // From the side menu: the menu button on the left, nothing on the right.
    ASSERT_TRUE(list->navigationItem()->leftBarButtonItem());
    EXPECT_TRUE(list->navigationItem()->leftBarButtonItem()->customView());
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem());

    // What the user sees: the black section captions over the tiled list.
    list->tableView()->setContentOffset({0, 0});
    // Reading the rows left the table scrolled down, so it goes back to the top before the
    // captions and first rows are looked for.
    ui::Driver driver(window_);
    for (const char* text : {"Computer Forecast Tables", "Professional Meteorologist Forecasts",
                             "Find Nearby Forecasts", "San Francisco Bay"}) {
        EXPECT_TRUE(driver.findByText(text)) << text;
    }
    const auto shot = renderToPng("forecast-list");
    ASSERT_TRUE(shot);
    const auto caption = driver.findByText("Computer Forecast Tables");
    ASSERT_TRUE(caption && caption->superview());
    // Converting to a null view gives window coordinates, which the screenshot shares apart from
    // its scale.
    const gfx::Rect header = caption->superview()->convertRectToView(caption->superview()->bounds(), nullptr);
    // Pixels per point: a picture 640 pixels wide of a window 320 points wide gives 2.
    const double scale = shot->pixelWidth() / window_->bounds().width();
    // The sample lies 4 points in from the caption's right edge and 2 below its top, away from the
    // letters. With a right edge at 320 and a scale of 2, x is (320 - 4) * 2 = 632.
    const int x = static_cast<int>((header.maxX() - 4) * scale);
    const int y = static_cast<int>((header.minY() + 2) * scale);
    EXPECT_TRUE(velmora::test::pixelIs(*shot, x, y, gfx::Color::blackColor()))
        << velmora::test::describePixel(*shot, x, y);
    int lightPixels = 0;
    // The letters are counted over the whole label instead of sampled at one point, because where
    // a stroke falls depends on the font and its smoothing. The tolerance of 40 lets near greys
    // count too.
    const gfx::Rect label = caption->convertRectToView(caption->bounds(), nullptr);
    for (int px = static_cast<int>(label.minX() * scale); px < static_cast<int>(label.maxX() * scale); ++px) {
        for (int py = static_cast<int>(label.minY() * scale); py < static_cast<int>(label.maxY() * scale);
             ++py) {
            lightPixels += velmora::test::pixelIs(*shot, px, py, gfx::Color::withWhite(0.75), 40) ? 1 : 0;
        }
    }
    EXPECT_GT(lightPixels, 50) << "the caption's letters";
}

// Turned sideways and back, each section title keeps within its black
// caption, a margin from the screen's right edge, however wide the caption
// was when it was made.
TEST_F(OperationalForecastListTest, TurnedTheSectionTitlesStayWithinTheirCaptions) {
    openAsCentre();
    ASSERT_TRUE(waitWhileBusy());
    const ui::Driver driver(window_);
    // Both turns matter: a title laid out for the wide window could run past the edge once the
    // narrow one is back.
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        // Back to the top and laid out again, so that the frames read below belong to the new
        // width.
        list->tableView()->setContentOffset({0, 0});
        window_->layoutIfNeeded();
        // Counted afresh for each orientation, so titles found in landscape cannot make up for
        // ones missing in portrait.
        int seen = 0;
        for (const char* title : {"Computer Forecast Tables", "Professional Meteorologist Forecasts",
                                  "Pro Meteorologist Forecasts - Extended"}) {
            const auto label = driver.findByText(title);
            // A title further down may be out of view in this orientation and is passed over.
            if (!label) {
                continue;
            }
            ++seen;
            const gfx::Rect shown = label->convertRectToView(label->bounds(), nullptr);
            const auto caption = label->superview();
            const gfx::Rect around = caption->convertRectToView(caption->bounds(), nullptr);
            // The caption must reach the window's right edge exactly, while the title stops at
            // least 10 points before it: in a window 320 wide, at 310 or less.
            EXPECT_EQ(around.maxX(), window_->bounds().maxX()) << title;
            EXPECT_LE(shown.maxX(), around.maxX() - 10) << title;
        }
        // Without this the loop would pass even if no title had been found and nothing compared.
        EXPECT_GE(seen, 2);
    }
}

TEST_F(OperationalForecastListTest, BadRepliesAndAreasWithoutDailyForecastsSayWhyTheListIsEmpty) {
    // One extended forecast and one whose type is null. The second is expected in neither list,
    // unlike the empty type in the ocean test, which counts as daily.
    nlohmann::json onlyExtended = {
        {"status", {{"status_code", 0}, {"status_message", "OK"}}},
        {"forecasts",
         {{{"forecast_id", 9}, {"forecast_name", "Outlook Only"}, {"type", "extended"}},
          {{"forecast_id", 10}, {"forecast_name", "No Type"}, {"type", nullptr}}}}};
    // `arrange` prepares the server, `shown` is the overlay's text, and the two vectors are the
    // names expected in the list afterwards.
    struct Case {
        const char* name;
        std::function<void(standin::Server&)> arrange;
        const char* shown;
        std::vector<std::string> daily;
        std::vector<std::string> extended;
    };
    // Three kinds of failure share one message. The fourth reply is a success, but without a daily
    // forecast it still brings a message, while its extended forecast is kept.
    const std::vector<Case> cases = {
        {"malformed reply",
         [](standin::Server& s) { s.injectFault(kListPath, {.malformedBody = true}); },
         "Request Failed",
         {},
         {}},
        {"server error status",
         [](standin::Server& s) {
             s.setReply(kListPath, {.body = R"({"status":{"status_code":99,"status_message":"Down"}})"});
         },
         "Request Failed",
         {},
         {}},
        {"no connection",
         [](standin::Server& s) { s.injectFault(kListPath, {.dropConnection = true}); },
         "Request Failed",
         {},
         {}},
        {"only extended forecasts",
         [&](standin::Server& s) { s.setReply(kListPath, {.body = onlyExtended.dump()}); },
         "Not Available for this Area",
         {},
         {"Outlook Only"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases ask for the same area, so a cached answer could be used in place of the
        // arranged one. The overlay is reset as well, or the last case's error could pass for this
        // one's.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        kit::ProgressHUD::resetForTests();
        c.arrange(server());
        openAsCentre();
        ASSERT_TRUE(waitWhileBusy());
        // The error display is expected even for the reply that succeeded but has no daily
        // forecasts.
        EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Error);
        EXPECT_EQ(kit::ProgressHUD::state().status, c.shown);
        EXPECT_EQ(list->availableForecast(), c.daily);
        EXPECT_EQ(list->availableExtendedForecast(), c.extended);
        // Undoes both ways of arranging: clearFaults() drops an injected fault, and registering
        // the routes again puts the real handler back where setReply() had replaced it.
        server().clearFaults();
        server().service<standin::OperationalForecastService>()->registerRoutes(server());
    }
}

// A list that could not be loaded says so under its title, not only in the
// passing overlay, and Retry asks the server again.
TEST_F(OperationalForecastListTest, AListThatCouldNotBeLoadedSaysSoAndRetryAsksAgain) {
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    // The second reply lists a forecast but carries no status. It counts as a failed load, and its
    // forecast must not appear.
    const Case cases[] = {
        {"no connection", {.dropConnection = true}},
        {"no status", {.setBody = R"({"forecasts": [{"forecast_id": 9, "forecast_name": "Outlook"}]})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().injectFault(kListPath, c.fault);
        openAsCentre();
        ASSERT_TRUE(waitWhileBusy());
        ui::Driver driver;
        driver.layout();
        EXPECT_TRUE(driver.findByText("The forecasts could not be loaded."));
        EXPECT_TRUE(list->availableForecast().empty());

        // The fault stays until the first load has failed and goes before the tap, so that Retry
        // meets a working server.
        server().clearFaults();
        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(waitWhileBusy());
        driver.layout();
        EXPECT_FALSE(driver.findByText("The forecasts could not be loaded."));
        // Together with the vanished message this shows that Retry really loaded the list and did
        // not merely hide the text.
        EXPECT_FALSE(list->availableForecast().empty());
    }
}

TEST_F(OperationalForecastListTest, AnOceanAreaHasNoForecastsAndATypelessOneIsDaily) {
    list = OperationalForecastTableViewController::init();
    // The area is set before the list is shown, since the request sent on opening takes its bounds
    // from here.
    list->setMinLat(-50);
    list->setMaxLat(-45);
    list->setMinLon(-140);
    list->setMaxLon(-130);
    navigation = showInNavigation(list);
    ASSERT_TRUE(waitWhileBusy());
    EXPECT_EQ(kit::ProgressHUD::state().status, "Not Available for this Area");
    EXPECT_TRUE(list->navigationItem()->rightBarButtonItem()) << "an area given keeps the Done button";
    const auto asked = server().recordedRequests(kListPath);
    ASSERT_EQ(asked.size(), 1u);
    // One latitude and one longitude are enough to show that the given area replaced the whole
    // world: -50 instead of -90, and -130 instead of 180.
    EXPECT_EQ(asked[0].queryValue("min_lat"), "-50");
    EXPECT_EQ(asked[0].queryValue("max_lon"), "-130");

    // A forecast without a type is a daily one.
    const auto typeless = KRAPIGetAvailableOperationalForecasts::initWithToken();
    // The status is set by hand, so the request object counts as successful without any reply to
    // parse.
    typeless->ignoreJSONResponeAndSetStatusCode(KRAPIGetAvailableOperationalForecasts::kStatusSuccess);
    typeless->setForecastsArray(std::vector<KRAPIGetAvailableOperationalForecasts::ForecastEntry>{
        {"5", "Lake", ""}, {"6", "Gulf", "daily"}});
    // The success handler is called directly, past the server. The entries are id, name and type,
    // so "Lake" has the empty type and must land beside "Gulf", in the order given.
    list->availableOperationalForecastsSucceeded(*typeless);
    EXPECT_EQ(list->availableForecast(), (std::vector<std::string>{"Lake", "Gulf"}));
    EXPECT_EQ(list->availableForecastIds(), (std::vector<std::string>{"5", "6"}));
}

TEST_F(OperationalForecastListTest, FromTheWindListItIsPresentedWithDoneAndClosesWithIt) {
    auto presenter = fnd::make<ui::ViewController>();
    // A plain controller takes the window, so that the list can be presented over it instead of
    // being the root of the centre navigation.
    window_ = showWindow(presenter);
    list = OperationalForecastTableViewController::init();
    presenter->presentViewController(RotatingNavigationController::initWithRootViewController(list), true);
    advance(1);
    // Being modal decides the buttons: Done takes the left side, where the menu button stands in
    // the centre, and the right side stays empty.
    EXPECT_TRUE(list->isModal());
    ASSERT_TRUE(list->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem()->title(), "Done");
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(waitWhileBusy());
    ui::Driver driver(window_);
    ASSERT_TRUE(driver.tapBarButton("Done"));
    advance(1);
    // Done must dismiss the whole presented navigation, not just act within it.
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(OperationalForecastListTest, ARowOpensItsForecastPageAndTheFirstSectionPointsToTheMap) {
    openAsCentre();
    ASSERT_TRUE(waitWhileBusy());
    ui::Driver driver(window_);
    // Section 2 holds the extended forecasts, so {2, 1} is the second of them, expected as 821
    // below.
    ASSERT_TRUE(driver.tapRow(list->tableView(), {2, 1}));
    advance(1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const auto page =
        std::dynamic_pointer_cast<OperationalForecastViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->forecastID(), "821");
    EXPECT_EQ(page->forecastName(), "Southern North Sea Extended");
    // The back title is set on the list's own item, because a navigation bar takes it from the
    // controller beneath the top one.
    ASSERT_TRUE(list->navigationItem()->backBarButtonItem());
    EXPECT_EQ(list->navigationItem()->backBarButtonItem()->title(), "Back");
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    // The opened page may raise an alert of its own. It is closed if it came, since it would
    // otherwise be taken for the list's alert further down.
    pumpUntil([&] { return static_cast<bool>(driver.visibleAlert()); });
    if (driver.visibleAlert()) {
        driver.pressAlertButton(0);
    }
    advance(1);
    navigation->popToRootViewController(false);
    advance(1);

    kit::ProgressHUD::resetForTests();
    // Starts from 4, so that the 0 read at the end can only come from pressing Search.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(4), "map_list");
    ASSERT_TRUE(driver.tapRow(list->tableView(), {0, 0}));
    advance(1);
    // The cast gives null for any other kind of alert, which the check below reports.
    const auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.visibleAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Forecast Tables");
    EXPECT_EQ(alert->message(), "To view a forecast, simply tap on any weather station or virtual station.  "
                                "Tap search to find spots near you.");
    ASSERT_TRUE(driver.pressAlertButton(0)) << "Search";
    advance(1);
    const auto mapList = KRAPI::sharedKRAPI()->settingsValueForKey("map_list");
    ASSERT_TRUE(mapList);
    EXPECT_EQ(fnd::integerValue(*mapList), 0);
    const auto activeIndex = KRAPI::sharedKRAPI()->settingsValueForKey("activeIndex");
    ASSERT_TRUE(activeIndex);
    EXPECT_EQ(fnd::integerValue(*activeIndex), 0);
}

} // namespace operational_forecast_list_test
