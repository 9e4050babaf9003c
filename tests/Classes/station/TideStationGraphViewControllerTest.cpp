#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/AsyncImageView.h"
#include "Classes/server/Utils.h"
#include "Classes/station/TideObject.h"
#include "Classes/station/TideObsTableCell.h"
#include "Classes/station/TideStationGraphViewController.h"
#include "TideScreenTestSupport.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "tools/standin-server/Reply.h"

namespace tide_station_page_test {

class TideStationPageTest : public velmora::test::TideScreenTest {
protected:
    void SetUp() override {
        TideScreenTest::SetUp();
        // The position and radius only serve to find some tide station; the assertion stops the
        // test early, because front() on an empty list is undefined.
        const auto stations = tideStationsNear(37.8, -122.45, 80);
        ASSERT_FALSE(stations.empty());
        station = stations.front();
    }
    // Pushes the page for the station and waits for both replies.
    std::shared_ptr<TideStationGraphViewController> openPage(std::int64_t stationId = 0) {
        auto page = TideStationGraphViewController::initWithNibName(
            TideStationGraphViewController::kInterfaceFileName);
        page->setStationName(station->name);
        // Zero stands for the fixture's own station, so an id of zero cannot be asked for through
        // this helper.
        page->setStationId(stationId ? stationId : static_cast<std::int64_t>(station->id));
        navigation = showInNavigation(page);
        // The overlay is waited for before the downloads, and the layout pass comes last so that
        // the frames and cells the tests read already reflect both replies.
        waitWhileBusy();
        waitForDownloads();
        page->view()->layoutIfNeeded();
        return page;
    }
    // Replaces the events body for requests made from now on, so it has to run before openPage.
    void replyWithEvents(const std::string& json) {
        standin::Reply reply;
        reply.body = json;
        server().setReply("/cgi-bin/tideJSON", reply);
    }
    // The three labels of a row: name, time and value.
    static std::vector<std::string> rowTexts(ui::TableView& table, const ui::IndexPath& path) {
        std::vector<std::string> texts;
        const auto cell = table.cellForRowAtIndexPath(path);
        // The table has no cell for a row that is out of view or does not exist; the empty result
        // then fails the caller's comparison instead of crashing.
        if (!cell) {
            return texts;
        }
        for (const auto& view : cell->contentView()->subviews()) {
            // Subviews that are not labels are passed over, so the texts come out in the order in
            // which the labels were added to the row.
            if (const auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
                texts.push_back(label->text());
            }
        }
        return texts;
    }

    const standin::SpotRecord* station = nullptr;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(TideStationPageTest, ShowsTheStationsEventsByDayFromTheWebHost) {
    const auto page = openPage();
    EXPECT_EQ(page->title(), station->name);
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    const auto requests = server().recordedRequests("/cgi-bin/tideJSON");
    ASSERT_EQ(requests.size(), 1u);
    // Comparing the raw query also proves that nothing besides the station id is sent.
    EXPECT_EQ(requests[0].rawQuery, "location_id=" + std::to_string(station->id));
    EXPECT_EQ(page->baseURL(), fnd::AppConfig::webHost() + "cgi-bin/tideJSON?" + requests[0].rawQuery);

    // Three days of the host's model, each day a section in date order whose
    // rows are that day's events.
    ASSERT_GE(page->sections().size(), 3u);
    ASSERT_GE(page->tidesArray().size(), 6u);
    std::string previousDay;
    for (const auto& [day, events] : page->sections()) {
        SCOPED_TRACE(day);
        // Days written as yyyy-MM-dd sort as text in date order, so a plain string comparison is
        // enough; the first day is compared with the empty string and passes.
        EXPECT_GT(day, previousDay);
        previousDay = day;
        for (const auto& event : events) {
            EXPECT_EQ(event->date(), day);
            // The day is the first ten characters of the date text: "2026-12-13 05:42 PST" belongs
            // to "2026-12-13".
            EXPECT_EQ(event->dateTime().substr(0, 10), day);
        }
    }
    auto table = page->tableView();
    EXPECT_EQ(table->numberOfSections(), static_cast<long>(page->sections().size()));
    const auto& first = *page->tidesArray().front();
    // Skipping eleven characters drops the day and the space after it, so a row shows "05:42 PST"
    // under a header that already names the day.
    EXPECT_EQ(rowTexts(*table, {0, 0}),
              (std::vector<std::string>{first.eventName(), first.dateTime().substr(11), first.eventValue()}));
    fnd::DateFormatter full;
    full.setDateStyle(fnd::DateFormatter::Style::Full);
    // The expected title is built from the section's key, parsed back into a date and written in
    // the full style, so the check holds whatever days the server's model returns.
    EXPECT_EQ(page->tableViewTitleForHeaderInSection(*table, 0),
              full.format(*fnd::DateFormatter("yyyy-MM-dd").parse(page->sections().begin()->first)));
}

TEST_F(TideStationPageTest, TheCurveComesAtTheAskedSizeAndScrollsSideways) {
    const auto page = openPage();
    const auto graphs = server().recordedRequests("/cgi-bin/tide.png");
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].queryValue("station_id"), std::to_string(station->id));
    EXPECT_EQ(graphs[0].queryValue("width"), "960");
    EXPECT_EQ(graphs[0].queryValue("height"), "200");
    // The value changes from request to request, so the test can only ask that it is there; the
    // address test further down pins its format.
    EXPECT_FALSE(graphs[0].queryValue("cache-buster").empty());

    const auto image = page->graphImageView()->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 960);
    EXPECT_EQ(image->pixelHeight(), 200);
    const auto graph = page->graphView();
    EXPECT_EQ(graph->tag(), TideStationGraphViewController::kGraphViewTag);
    EXPECT_EQ(page->graphImageView()->tag(), TideStationGraphViewController::kGraphImageTag);
    // The content size equals the image's pixel size, so one pixel of the curve takes one point
    // and the picture is scrolled, not shrunk to the screen.
    EXPECT_EQ(graph->contentSize(), (gfx::Size{960, 200}));
    ui::Driver driver(window_);
    ASSERT_TRUE(driver.scroll(graph, {640, 0}));
    // An offset of 640 lies inside the 960 points of content, and the vertical offset stays zero
    // because the scroll is sideways only.
    EXPECT_EQ(graph->contentOffset(), (gfx::Point{640, 0}));
}

TEST_F(TideStationPageTest, EventsKeepTheReplysOrderAndAShortDateTextIsSkipped) {
    // Six entries go in and four come out: the bare string is no event, and "2026-12-1" has nine
    // characters, one short of a day. The reply starts with the 14th to show that sections are
    // ordered by day while the events inside one are not reordered.
    replyWithEvents(R"({"tideEvents": [
        {"eventName": "Low Tide", "eventValue": "0.4 ft", "dateTime": "2026-12-14 11:02 PST"},
        {"eventName": "High Tide", "eventValue": "5.9 ft", "dateTime": "2026-12-13 05:42 PST"},
        {"eventName": "Broken", "eventValue": "1 ft", "dateTime": "2026-12-1"},
        {"eventName": "High Tide", "eventValue": "6.1 ft", "dateTime": "2026-12-14 04:10 PST"},
        "not an event",
        {"eventName": "Low Tide", "eventValue": "-0.2 ft", "dateTime": "2026-12-13 12:15 PST"}]})");
    // The capture has to exist before the page opens, since the skipped event is reported while
    // the reply is handled.
    velmora::test::LogCapture log;
    const auto page = openPage();
    ASSERT_EQ(page->tidesArray().size(), 4u);
    ASSERT_EQ(page->sections().size(), 2u);
    const auto& firstDay = page->sections().begin()->second;
    EXPECT_EQ(page->sections().begin()->first, "2026-12-13");
    ASSERT_EQ(firstDay.size(), 2u);
    EXPECT_EQ(firstDay[0]->eventValue(), "5.9 ft");
    EXPECT_EQ(firstDay[1]->eventValue(), "-0.2 ft");
    const auto& secondDay = std::next(page->sections().begin())->second;
    // 11:02 stays ahead of 04:10 because the reply lists it first.
    EXPECT_EQ(secondDay[0]->dateTime(), "2026-12-14 11:02 PST") << "not sorted by time";
    EXPECT_EQ(rowTexts(*page->tableView(), {0, 0}),
              (std::vector<std::string>{"High Tide", "05:42 PST", "5.9 ft"}));
    bool reported = false;
    for (const auto& line : log.lines()) {
        // The closing quote in the search text matters: without it "2026-12-1" would also match
        // the good dates 2026-12-13 and 2026-12-14.
        reported = reported || line.find("2026-12-1\"") != std::string::npos;
    }
    EXPECT_TRUE(reported) << "the skipped event is reported";
}

TEST_F(TideStationPageTest, BadRepliesLeaveTheTableEmptyAndTheOverlayGone) {
    struct Case {
        const char* name;
        const char* body;
        bool drop;
    };
    // The "not ASCII" body is valid JSON with a complete date, so the accented letter alone
    // accounts for the empty table. The dropped connection never delivers its body, which is why a
    // bare "{}" will do.
    const std::vector<Case> cases = {
        {"not JSON", "{not json", false},
        {"no events", R"({"events": []})", false},
        {"not ASCII",
         "{\"tideEvents\": [{\"eventName\": \"Hoch\xc3\xa4\", \"dateTime\": \"2026-12-13 05:42\"}]}", false},
        {"no connection", "{}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyWithEvents(c.body);
        if (c.drop) {
            server().injectFault("/cgi-bin/tideJSON", {.dropConnection = true});
        }
        const auto page = openPage();
        EXPECT_FALSE(kit::ProgressHUD::isVisible());
        EXPECT_TRUE(page->tidesArray().empty());
        EXPECT_EQ(page->tableView()->numberOfSections(), 0);
        // The fault was injected without a count, so it is cleared here, and the overlay is reset
        // so that a message left by one case cannot decide the check of the next.
        server().clearFaults();
        kit::ProgressHUD::resetForTests();
    }
}

TEST_F(TideStationPageTest, LeavingThePageWhileItLoadsTakesTheOverlayAway) {
    // Holding the single events reply freezes the page in its loading state, which a normal reply
    // would end too quickly to observe.
    server().injectFault("/cgi-bin/tideJSON", {.held = true, .times = 1});
    auto page =
        TideStationGraphViewController::initWithNibName(TideStationGraphViewController::kInterfaceFileName);
    page->setStationId(static_cast<std::int64_t>(station->id));
    // An empty root screen goes below the page, because a navigation controller does not pop its
    // root.
    navigation = showInNavigation(fnd::make<ui::ViewController>());
    navigation->pushViewController(page, false);
    // Waiting until the server really holds the reply makes sure that the request is under way
    // when the page is left.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }));
    EXPECT_EQ(kit::ProgressHUD::state().status, "Loading");
    navigation->popViewController(false);
    // Gives up the test's own reference, so that it does not keep the popped page alive.
    page.reset();
    advance(1);
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    // The reply is let go only after the page has been left, so it arrives late, with nobody to
    // show it to.
    server().releaseHeldReplies();
    waitForDownloads();
}

TEST_F(TideStationPageTest, AGraphReplyThatIsNoImageShowsNothing) {
    // Only the image request fails; the events travel in a separate request and must still fill
    // the table.
    server().injectFault("/cgi-bin/tide.png", {.httpStatus = 500});
    const auto page = openPage();
    EXPECT_FALSE(page->graphImageView()->image());
    EXPECT_FALSE(page->tidesArray().empty()) << "the events still come";
}

TEST_F(TideStationPageTest, WebHostValuesAreEscapedOnceEach) {
    // The web host is shared by the whole process, so the guard puts it back on every way out of
    // the test.
    const fnd::ScopeGuard restore([] { fnd::AppConfig::setWebHost(""); });
    fnd::AppConfig::setWebHost("http://tides.example/web%20host/");
    // The "%20" already in the host must not turn into "%2520", while "7&x=1" becomes "7%26x%3D1"
    // so that it cannot add a second parameter to the query.
    EXPECT_EQ(TideStationGraphViewController::webHostAddress("cgi-bin/tideJSON", {{"location_id", "7&x=1"}}),
              "http://tides.example/web%20host/cgi-bin/tideJSON?location_id=7%26x%3D1");
    // The time is passed in rather than read from the clock, which makes the whole address
    // predictable; it is written with six decimals, so 1765000000.5 ends in ".500000".
    EXPECT_EQ(TideStationGraphViewController::tideGraphAddress(42, 960, 200, 1765000000.5),
              "http://tides.example/web%20host/cgi-bin/tide.png?station_id=42&width=960&height=200&"
              "cache-buster=1765000000.500000");
    // A negative id goes through with its sign and is not turned into a large unsigned number.
    EXPECT_EQ(TideStationGraphViewController::tideEventsAddress(-3),
              "http://tides.example/web%20host/cgi-bin/tideJSON?location_id=-3");
}

TEST_F(TideStationPageTest, APhoneShowsTheGraphAtTheBottomAndATabletAtTheTop) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        fnd::InterfaceOrientation orientation;
    };
    for (const Case& c :
         {Case{"phone", fnd::DeviceIdiom::Phone, fnd::InterfaceOrientation::Portrait},
          Case{"tablet", fnd::DeviceIdiom::Tablet, fnd::InterfaceOrientation::LandscapeLeft}}) {
        SCOPED_TRACE(c.name);
        // Idiom and orientation are set before the page opens, since both the expected frames and
        // the page's first layout depend on them.
        fnd::Device::setIdiom(c.idiom);
        fnd::Device::setStatusBarOrientation(c.orientation);
        const auto page = openPage();
        const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
        const double graphHeight = TideStationGraphViewController::tideGraphHeight();
        const double navigationHeight = page->navigationHeight();
        EXPECT_GT(navigationHeight, 0);
        EXPECT_EQ(page->bannerAdHeight(), 0);
        if (c.idiom == fnd::DeviceIdiom::Phone) {
            EXPECT_EQ(graphHeight, 200);
            // The phone's curve is 200 high and its top lies that much plus the navigation height
            // above the screen's bottom, with the table starting at zero. The tablet turns this
            // round: a 360 high curve at the top and the table directly below it.
            EXPECT_EQ(page->graphView()->frame(),
                      (gfx::Rect{0, screen.size.height - (graphHeight + navigationHeight), screen.size.width,
                                 graphHeight}));
            EXPECT_EQ(page->tableView()->frame().origin.y, 0);
        } else {
            EXPECT_EQ(graphHeight, 360);
            // Sideways, beside the advertising column.
            EXPECT_EQ(page->graphView()->frame(), (gfx::Rect{0, 0, screen.size.width - 160, graphHeight}));
            EXPECT_EQ(page->tableView()->frame().origin.y, graphHeight);
        }
        // The table gets the same remainder on both devices, the screen height less curve and
        // navigation; only its origin differs.
        EXPECT_EQ(page->tableView()->frame().size.height,
                  screen.size.height - (graphHeight + navigationHeight));
        EXPECT_EQ(page->tableView()->frame().size.width, screen.size.width * 3);
        window_.reset();
        waitForDownloads();
    }
}

// A phone held sideways, the page opened so or turned there, has no room
// for the table below the curve: the two stand side by side, neither over
// the other, the table with a day's header and rows in view and each row's
// height at its right edge. Turned upright, the curve is below the table.
TEST_F(TideStationPageTest, OnAPhoneHeldSidewaysTheCurveStandsBesideTheTable) {
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned sideways" : "opened sideways");
        fnd::Device::setStatusBarOrientation(turned ? fnd::InterfaceOrientation::Portrait
                                                    : fnd::InterfaceOrientation::LandscapeLeft);
        const auto page = openPage();
        if (turned) {
            // The rotation has to come after the page is open: this case checks that an existing
            // layout is rearranged, the other one that the page is laid out sideways from the
            // start.
            ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
        }
        window_->layoutIfNeeded();
        const auto& table = page->tableView();
        const auto& graph = page->graphView();
        // A null target view converts to window coordinates, which puts the table and the curve in
        // one system so that they can be compared with each other and with the window's bounds.
        const gfx::Rect tableRect = table->convertRectToView(table->bounds(), nullptr);
        const gfx::Rect graphRect = graph->convertRectToView(graph->bounds(), nullptr);
        EXPECT_FALSE(tableRect.intersects(graphRect)) << tableRect << " under the curve at " << graphRect;
        EXPECT_GE(tableRect.height(), TideStationGraphViewController::kLeastTableHeight);
        EXPECT_EQ(graphRect.height(), TideStationGraphViewController::tideGraphHeight());
        EXPECT_EQ(graphRect.maxX(), window_->bounds().maxX());
        EXPECT_LE(graphRect.maxY(), window_->bounds().maxY());
        const auto cell = table->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        for (const auto& label : cell->contentView()->subviews()) {
            // The row's content could be wider than the visible table, in which case the value at
            // its right end would be cut off; so every subview's right edge is checked, not only
            // the cell's.
            EXPECT_LE(label->convertRectToView(label->bounds(), nullptr).maxX(), tableRect.maxX())
                << label->description();
        }

        ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::Portrait));
        window_->layoutIfNeeded();
        const gfx::Rect upright = graph->convertRectToView(graph->bounds(), nullptr);
        // Upright, the curve's top may touch the table's bottom edge but not lie above it.
        EXPECT_GE(upright.minY(), table->convertRectToView(table->bounds(), nullptr).maxY());
        EXPECT_EQ(upright.width(), window_->bounds().width());
        window_.reset();
        waitForDownloads();
    }
}

TEST_F(TideStationPageTest, TheRenderedPageShowsTheDaysEventsAndTheCurve) {
    const auto page = openPage();
    ui::Driver driver(window_);
    const auto& first = *page->tidesArray().front();
    const auto time = driver.findByText(first.dateTime().substr(11));
    ASSERT_TRUE(time);
    EXPECT_TRUE(driver.isVisible(*time));
    const auto title = page->tableViewTitleForHeaderInSection(*page->tableView(), 0);
    ASSERT_TRUE(title);
    const auto header = driver.findByText(*title);
    ASSERT_TRUE(header);

    // At scale 1 a point is a pixel, so the view rectangles below can be used directly as pixel
    // positions.
    const auto shot = driver.screenshot(1);
    ASSERT_TRUE(shot);
    driver.saveScreenshot(::testing::TempDir() + "tide-page.png");
    // The day's header: a black strip with white text.
    const gfx::Rect headerArea = driver.visibleRect(*header);
    // Five points in from the right edge and two down from the top lies clear of the title's
    // letters, so the strip itself is sampled, with a small tolerance for its colour.
    EXPECT_TRUE(
        velmora::test::pixelIs(*shot, static_cast<int>(headerArea.origin.x + headerArea.size.width - 5),
                               static_cast<int>(headerArea.origin.y + 2), gfx::Color::blackColor(), 10))
        << velmora::test::describePixel(*shot,
                                        static_cast<int>(headerArea.origin.x + headerArea.size.width - 5),
                                        static_cast<int>(headerArea.origin.y + 2));
    // The curve: blue water along the bottom of the graph, pale sky above the
    // highest water somewhere along the top.
    const gfx::Rect graphArea = driver.visibleRect(*page->graphView());
    EXPECT_EQ(graphArea.size.height, 200);
    EXPECT_EQ(graphArea.origin.y + graphArea.size.height, fnd::Device::orientedScreenSize().height)
        << "the whole curve shows, down to the screen's bottom edge";
    int water = 0;
    int sky = 0;
    // Every fourth column is sampled, once eight pixels above the graph's bottom and once thirty
    // below its top.
    for (int x = 0; x < static_cast<int>(graphArea.size.width); x += 4) {
        const gfx::Color low =
            shot->colorAtPixel(x, static_cast<int>(graphArea.origin.y + graphArea.size.height - 8));
        const gfx::Color high = shot->colorAtPixel(x, static_cast<int>(graphArea.origin.y + 30));
        // Water only has to be clearly bluer than red, which leaves the exact shade of the drawing
        // free.
        water += low.blue() > low.red() + 0.2 ? 1 : 0;
        sky += high.red() > 0.85 && high.blue() > 0.9 ? 1 : 0;
    }
    // With a sample every four pixels, an eighth of the width is half of the samples: at 320 wide,
    // more than 40 of 80 must be water. For the sky one sample is enough, since high water may
    // cover the rest of that line.
    EXPECT_GT(water, static_cast<int>(graphArea.size.width) / 8);
    EXPECT_GT(sky, 0);
}

} // namespace tide_station_page_test
