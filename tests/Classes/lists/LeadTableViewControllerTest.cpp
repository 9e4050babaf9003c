/*
 * Drives the station list as a user would and checks its table, header, alerts and stored search
 * term against the requests a test server records. The fixture opens the list inside a navigation
 * controller, and settle() pumps the main loop until no work is in flight, so replies and row
 * graphs have arrived before most checks. A test that needs a request still under way leaves
 * settle() out on purpose. Faults are injected for the search path before a search starts and
 * cleared before the next one that should succeed. The location provider and the user defaults are
 * shared, so their state matters to the order of steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/lists/LeadTableViewController.h"
#include "Classes/lists/SpotTableViewCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/Spot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/station/TideStationViewController.h"
#include "ListsScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationProvider.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"

namespace wind_list_test {

// Used both to pick out the recorded requests and to aim the injected faults, so the two must stay
// the same path.
constexpr const char* kSearchPath = "/krengine/rest/spot/getSpotSetBySearch";
constexpr const char* kBayPair = "37.77,-122.42";

// What the list asked of the side menu.
class RecordingSideMenu : public SideMenuScreen {
public:
    // Records the request without calling the base class, so a tap on the map row can be checked
    // without opening a map.
    void navigateToObservationsMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                              bool keepCustomization) override {
        maps.push_back({latitude, longitude, zoomLevel, keepCustomization});
    }
    struct MapRequest {
        double latitude, longitude;
        std::int64_t zoom;
        bool keep;
    };
    std::vector<MapRequest> maps;
};

class LeadTableViewControllerTest : public velmora::test::ListsScreenTest {
protected:
    // The base class is set up first, since app_ is used below. The units saved here are the ones
    // the first test finds in the query: 0 for distance gives km, 1 for wind speed gives kts and 0
    // for temperature gives c. The location provider is shared by the process, so a fix from an
    // earlier test has to be dropped.
    void SetUp() override {
        ListsScreenTest::SetUp();
        api->saveSettingsValue(0, "units_distance");
        api->saveSettingsValue(1, "units_wind_speed");
        api->saveSettingsValue(0, "units_temperature");
        menu_ = std::make_shared<RecordingSideMenu>();
        app_->setLeftSideMenuController(menu_);
        maps::LocationProvider::shared().reset();
    }

    // Graph loads are cancelled and the loop is drained while the list still exists; only then are
    // the list and its navigation released, and the base class goes last. A test that opened no
    // list leaves list_ null, hence the check.
    void TearDown() override {
        if (list_ && list_->isViewLoaded()) {
            list_->graphLoadingQueue()->cancelAllOperations();
        }
        settle();
        list_.reset();
        nav_.reset();
        maps::LocationProvider::shared().reset();
        ListsScreenTest::TearDown();
    }

    // An empty term makes the list use the stored one or ask for one. The list is also kept in
    // list_, which the helpers below read. EXPECT is used because ASSERT cannot return from a
    // function that yields a value.
    std::shared_ptr<LeadTableViewController> openList(const std::optional<std::string>& term) {
        list_ = LeadTableViewController::initWithSearchTerm(term);
        nav_ = showInNavigation(list_);
        EXPECT_TRUE(settle());
        return list_;
    }

    // The result tells whether the count of work in flight reached zero. The second pump has a
    // condition that already holds, so it waits for no further work and its result is not
    // reported.
    static bool settle() {
        const bool done =
            fnd::MainLoop::main().pumpUntil([] { return fnd::MainLoop::main().workInFlight() == 0; });
        fnd::MainLoop::main().pumpUntil([] { return true; });
        return done;
    }

    // Requests answered with an injected fault are included, so a failed search raises the count
    // too.
    std::vector<standin::Request> searches() { return server().recordedRequests(kSearchPath); }

    // Reads the list's data and not its cells, so the row need not be on screen. Rows of other
    // kinds, and null stations, give a fixed text; a section or row out of range throws.
    std::string stationName(long section, long row) const {
        const auto& rows = list_->tvDataSource().at(section);
        const auto* spot = std::get_if<std::shared_ptr<Spot>>(&rows.at(row));
        return spot && *spot ? (*spot)->name().value_or("") : std::string("(not a station)");
    }

    // Null when no panel is shown and also when the visible panel is of another kind.
    std::shared_ptr<ui::AlertView> visibleAlert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().visibleAlertPanel());
    }

    // Shows the last row of the last page, as a scroll to the end does.
    void scrollToEnd() {
        const auto table = list_->tableView();
        const long sections = table->numberOfSections();
        // With four sections the first page, section 1, is the last page; counting back two would
        // hit the single row of section 2. Once page 2 is in there are five sections, and 5 - 2 =
        // 3 is its section, just before the link row.
        const long last = sections == 4 ? 1 : sections - 2;
        table->scrollToRowAtIndexPath({last, table->numberOfRowsInSection(last) - 1},
                                      ui::TableViewScrollPosition::Bottom, false);
        // Lays the table out now, so the last row is displayed and the next page is asked for
        // before this returns.
        table->layoutIfNeeded();
    }

    std::shared_ptr<KRAPI> api = KRAPI::sharedKRAPI();
    std::shared_ptr<RecordingSideMenu> menu_;
    std::shared_ptr<LeadTableViewController> list_;
    std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(LeadTableViewControllerTest, APlaceSearchFillsTheFirstPageAndRendersItsRows) {
    const auto list = openList(std::string(kBayPair));
    EXPECT_EQ(list->title(), "Wind List");
    const auto table = list->tableView();
    // Section 0 holds the fixed rows, section 1 the first page, and sections 2 and 3 one row each.
    // Later pages go in between section 2 and the last one.
    ASSERT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3) << "no community row unless kiting";
    EXPECT_EQ(table->numberOfRowsInSection(1), 25);
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    EXPECT_EQ(table->numberOfRowsInSection(3), 1);
    // The page came back with all 25 rows asked for, so more stations may follow.
    EXPECT_FALSE(list->allStationsShown());

    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("search"), kBayPair) << "escaped once, read back as typed";
    EXPECT_EQ(sent[0].queryValue("num_per_page"), "25");
    EXPECT_EQ(sent[0].queryValue("page"), "1");
    EXPECT_EQ(sent[0].queryValue("sort"), "star");
    EXPECT_EQ(sent[0].queryValue("search_dist"), "105");
    EXPECT_EQ(sent[0].queryValue("units_distance"), "km");
    EXPECT_EQ(sent[0].queryValue("units_wind"), "kts");
    EXPECT_EQ(sent[0].queryValue("units_temp"), "c");

    EXPECT_EQ(list->tvHeaderLabel()->text(), "Velmora Report for lat: 37.77, lon: -122.42");
    // The term is stored once its search has brought stations; the tests of failing searches check
    // that the old one stays.
    EXPECT_EQ(KRAPI::userDefaults()->stringForKey("leadSearchTerm"), kBayPair);
    ASSERT_TRUE(list->searchLat());
    EXPECT_NEAR(*list->searchLat(), 37.77, 1e-3);
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Hidden);

    table->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    // The graph of a row is loaded in the background when the row is shown, so its image can be
    // checked only after this.
    ASSERT_TRUE(settle());
    const auto cell = std::dynamic_pointer_cast<SpotTableViewCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->spotNameLabel()->text(), stationName(1, 0));
    EXPECT_FALSE(cell->arrowImageName().empty());
    EXPECT_TRUE(cell->arrowImageView()->image()) << cell->arrowImageName();
    EXPECT_TRUE(cell->miniGraphImageView()->image()) << "the row's graph came from the queue";
    EXPECT_EQ(cell->reuseIdentifier(), "SpotCell");
    // The line under the row runs from edge to edge.
    std::shared_ptr<ui::View> separator;
    for (const auto& subview : cell->subviews()) {
        const gfx::Rect frame = subview->frame();
        // The separator is recognised by its shape: at most one point high and ending exactly at
        // the cell's lower edge.
        if (frame.height() > 0 && frame.height() <= 1 && frame.maxY() == cell->bounds().maxY()) {
            separator = subview;
        }
    }
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->frame().minX(), 0);
    EXPECT_EQ(separator->frame().width(), cell->bounds().width());

    ui::Driver driver(window_);
    // Drawn at two pixels per point, which is why the arrow's position is doubled below: a middle
    // at 30 points is read at pixel 60.
    const auto screen = driver.screenshot(2);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->writePng(std::filesystem::path(::testing::TempDir()) / "velmora-wind-list.png"));
    EXPECT_TRUE(driver.findByText(stationName(1, 0)));
    EXPECT_TRUE(driver.findByText("Top Ranked Stations"));
    EXPECT_TRUE(driver.findByText(cell->distanceLabel()->text()));
    // The arrow's image is drawn where the row shows it.
    const gfx::Rect arrow =
        cell->arrowImageView()->convertRectToView(cell->arrowImageView()->bounds(), nullptr);
    // A pixel within 2 of this grey means that no arrow was drawn at the middle of its view. An
    // image set on the view, as checked above, does not prove that it reaches the screen.
    EXPECT_FALSE(velmora::test::pixelIs(*screen, static_cast<int>(arrow.midX() * 2),
                                        static_cast<int>(arrow.midY() * 2),
                                        gfx::Color::withRGB255(41, 41, 41), 2))
        << velmora::test::describePixel(*screen, static_cast<int>(arrow.midX() * 2),
                                        static_cast<int>(arrow.midY() * 2));
}

TEST_F(LeadTableViewControllerTest, ScrollingToTheEndLoadsTheNextPageOnce) {
    const auto list = openList(std::string(kBayPair));
    // No reply is handled between the two calls, so the table still has four sections and both aim
    // at the same row.
    scrollToEnd();
    scrollToEnd();
    // The same last row shown again before the reply: still one load.
    list->tableViewWillDisplayCellForRowAtIndexPath(
        *list->tableView(), *list->tableView()->cellForRowAtIndexPath({1, 24}), {1, 24});
    ASSERT_TRUE(settle());
    const auto sent = searches();
    // One request for the first page and one for the second, although the last row was shown
    // several times.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].queryValue("page"), "2");
    const auto table = list->tableView();
    // Page 2 takes section 3 and pushes the link from section 3 to section 4.
    ASSERT_EQ(table->numberOfSections(), 5);
    EXPECT_TRUE(list->isInfiniteScrollSection(3));
    EXPECT_EQ(table->numberOfRowsInSection(3), 25);
    EXPECT_EQ(table->numberOfRowsInSection(4), 1) << "the link stays last";
    EXPECT_NE(stationName(3, 0), stationName(1, 0));
    EXPECT_TRUE(list->refreshTimestamps().count(3));

    // A new search drops page 2 and keeps the other sections.
    list->doNewSearch(std::string("37.5,-122.3"));
    // Checked before the reply can arrive: page 2 goes when the search starts, not when it is
    // answered.
    EXPECT_EQ(table->numberOfSections(), 4);
    ASSERT_TRUE(settle());
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(KRAPI::userDefaults()->stringForKey("leadSearchTerm"), "37.5,-122.3");
}

// A search that fails while the list is scrolled into its second page: the
// second page goes and the list shows the end of its first, not a blank
// past the end; showing that end asks for no page of the failed search,
// which would follow the other search's stations.
TEST_F(LeadTableViewControllerTest, AFailedSearchDeepInThePagesShowsTheEndOfTheFirstPage) {
    const auto list = openList(std::string(kBayPair));
    scrollToEnd();
    ASSERT_TRUE(settle());
    const auto table = list->tableView();
    ASSERT_EQ(table->numberOfSections(), 5);
    // Row 10 of section 3 lies inside page 2, so the offset is past the end of the list once that
    // page is gone.
    table->setContentOffset({0, table->rectForRowAtIndexPath({3, 10}).minY()});
    table->layoutIfNeeded();
    ASSERT_TRUE(settle());
    const double deep = table->contentOffset().y;
    // Counted after settling, so whatever the scrolling asked for is already included and only
    // later requests add to it.
    const std::size_t sent = searches().size();

    server().injectFault(kSearchPath, standin::Fault{.httpStatus = 500});
    list->doNewSearch(std::string("37.5,-122.3"));
    ASSERT_TRUE(settle());
    // Laying out again displays the rows at the corrected offset, the last station row possibly
    // among them. The second settle gives a wrongly sent page request time to be recorded before
    // the count is compared.
    table->layoutIfNeeded();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(visibleAlert());
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_LT(table->contentOffset().y, deep);
    // The offset must be exactly the largest one allowed: a greater one would show a blank, a
    // smaller one would mean that the list had jumped back further than needed.
    EXPECT_EQ(table->contentOffset(), table->maximumContentOffset()) << "at the end of what stays";
    const auto shown = table->indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().section, table->numberOfSections() - 1) << "the link row shows";
    EXPECT_EQ(searches().size(), sent + 1) << "only the failed search";
    ui::Driver(window_).pressAlertButton(0);
    server().clearFault(kSearchPath);
}

TEST_F(LeadTableViewControllerTest, ANewSearchDuringAPageLoadDiscardsTheOldPage) {
    const auto list = openList(std::string(kBayPair));
    const std::string oldFirst = stationName(1, 0);
    scrollToEnd();
    // Page 2 is under way, beside the graphs of the rows just shown.
    EXPECT_GE(fnd::MainLoop::main().workInFlight(), 1) << "page 2 under way";
    // Started without settling first, so the reply for page 2 belongs to a search that is no
    // longer the current one. If it were still taken, the table would end with five sections.
    list->doNewSearch(std::string("33.75,-118.40"));
    ASSERT_TRUE(settle());
    const auto table = list->tableView();
    EXPECT_EQ(table->numberOfSections(), 4) << "page 2 of the old search never lands";
    EXPECT_NE(stationName(1, 0), oldFirst);
    EXPECT_NEAR(*list->searchLat(), 33.75, 1e-3);
    EXPECT_EQ(list->tvHeaderLabel()->text(), "Velmora Report for lat: 33.75, lon: -118.40");
}

// A new search that fails leaves the stations of the search before, and
// with them the header, pull-to-refresh and paging; the alert's Retry still
// repeats the failed search.
TEST_F(LeadTableViewControllerTest, AFailedNewSearchLeavesTheShownSearchInCharge) {
    struct Case {
        const char* name;
        const char* term;
        std::optional<standin::Fault> fault;
    };
    // The first case needs no fault, since the server itself has no stations for that term. Both
    // ways of failing must leave the list in the same state.
    const std::vector<Case> cases = {
        {"no results", "94123", std::nullopt},
        {"a server error", "37.5,-122.3", standin::Fault{.httpStatus = 500}},
    };
    const auto list = openList(std::string(kBayPair));
    const std::string header = list->tvHeaderLabel()->text();
    const std::string firstStation = stationName(1, 0);
    ui::Driver driver(window_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) {
            server().injectFault(kSearchPath, *c.fault);
        }
        list->doNewSearch(std::string(c.term));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(visibleAlert());
        // Cleared before the alert is closed, so the refresh and the paging below get real
        // answers.
        server().clearFault(kSearchPath);
        ASSERT_TRUE(driver.pressAlertButton(0));
        // The header names the failed search while its alert is open and goes back to the shown
        // search when button 0 closes the alert.
        EXPECT_EQ(list->tvHeaderLabel()->text(), header);
        EXPECT_EQ(stationName(1, 0), firstStation);

        list->refresh();
        ASSERT_TRUE(settle());
        EXPECT_EQ(searches().back().queryValue("search"), kBayPair) << "pull-to-refresh";
        // Going to the top first takes the last row off the screen, so that scrollToEnd displays
        // it anew and the list has a reason to ask for a page.
        list->tableView()->setContentOffset({0, 0});
        list->tableView()->layoutIfNeeded();
        scrollToEnd();
        ASSERT_TRUE(settle());
        EXPECT_EQ(searches().back().queryValue("search"), kBayPair) << "the next page";
        // This holds in the second round too: the new search dropped the page 2 loaded in the
        // first, so page 2 is again the next one.
        EXPECT_EQ(searches().back().queryValue("page"), "2");
    }

    // Retry of a search that got no answer asks for that search again.
    server().injectFault(kSearchPath, standin::Fault{.httpStatus = 500, .times = 1});
    list->doNewSearch(std::string("37.5,-122.3"));
    ASSERT_TRUE(settle());
    // The fault was set for a single request, so the repeated search is answered normally.
    ASSERT_TRUE(driver.pressAlertButton(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches().back().queryValue("search"), "37.5,-122.3");
    EXPECT_EQ(list->tvHeaderLabel()->text(), "Velmora Report for lat: 37.50, lon: -122.30");
}

TEST_F(LeadTableViewControllerTest, TermsAreShownAsPairsOrCapitalisedWords) {
    struct Case {
        const char* term;
        bool pair;
        std::string header;
    };
    // A pair needs a decimal point in its numbers, as 37,-122 shows, and may carry a plus sign. It
    // is shown with two decimals, so 37.5 becomes 37.50. Other terms are kept as typed apart from
    // the capitals.
    const std::vector<Case> cases = {
        {"37.77,-122.42", true, "Velmora Report for lat: 37.77, lon: -122.42"},
        {"+37.5,-122.25", true, "Velmora Report for lat: 37.50, lon: -122.25"},
        {"37,-122", false, "Velmora Report for 37,-122"},
        {"san francisco", false, "Velmora Report for San Francisco"},
        {"94123", false, "Velmora Report for 94123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(LeadTableViewController::isLatLonSearch(c.term), c.pair);
        EXPECT_EQ(LeadTableViewController::headerTextForTerm(c.term), c.header);
    }
}

// The header's line spans the list as wide as it is now: a list made on a
// tablet held sideways, then narrowed beside the advertising column or
// turned, keeps a long search inside the header, ending in an ellipsis.
TEST_F(LeadTableViewControllerTest, TheHeaderLineTakesTheListsWidthAsItIsNow) {
    // Made before the list, so that the list is first laid out at the width of a tablet held
    // sideways.
    const velmora::test::HeldDevice sideways(fnd::DeviceIdiom::Tablet, fnd::InterfaceOrientation::LandscapeLeft);
    const auto list = openList(std::string(kBayPair));
    // Puts the text into the header directly, so no search has to be made for it.
    list->displaySearchTerm("saint tamena lighthouse and the long reef beyond the point past the old harbour "
                            "wall where the kites fly on a northwesterly afternoon until the sun goes down "
                            "behind the headland and the fishing boats come home to the quay");
    const auto table = list->tableView();
    const auto& label = list->tvHeaderLabel();
    // Narrower, narrower still, then wide again, so a label that can shrink but not grow back
    // fails too. The label ends 25 points before the list's edge: at 864, 743 at 768 and 999 at
    // 1024 are the ends for widths 889, 768 and 1024 less 25, with the first width here being 864
    // and its end 839.
    for (const double width : {1024.0 - 160, 768.0, 1024.0}) {
        SCOPED_TRACE(width);
        gfx::Rect frame = table->frame();
        frame.size.width = width;
        table->setFrame(frame);
        table->layoutIfNeeded();
        EXPECT_EQ(label->frame().maxX(), width - 25);
        EXPECT_TRUE(label->isTruncated());
        // The list is narrowed here by hand, with no column beside it: the
        // strip it leaves is not the header's concern.
        auto findings = ui::Driver(window_).checkLayout();
        std::erase_if(findings, [](const ui::LayoutFinding& finding) {
            return finding.kind == ui::LayoutFinding::Kind::EmptyStrip;
        });
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
    }
}

TEST_F(LeadTableViewControllerTest, APostCodeWithoutResultAlertsAndRetryReopensTheDialog) {
    const auto list = openList(std::string(kBayPair));
    const std::string shown = stationName(1, 0);
    list->doNewSearch(std::string("94123"));
    ASSERT_TRUE(settle());
    const auto sent = searches();
    // The opening search and this one: a search without results is not repeated by itself.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].queryValue("search"), "94123");
    EXPECT_EQ(list->tvHeaderLabel()->text(), "Velmora Report for 94123") << "the alert's search";
    auto alert = visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Invalid Search");
    EXPECT_EQ(alert->message(), "No results for search");
    EXPECT_EQ(alert->tag(), LeadTableViewController::kInvalidSearchTag);
    EXPECT_EQ(stationName(1, 0), shown) << "the pages shown stay";
    EXPECT_FALSE(list->isNewSearch());
    EXPECT_EQ(KRAPI::userDefaults()->stringForKey("leadSearchTerm"), kBayPair) << "a failed term is not kept";
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Hidden);

    ui::Driver driver(window_);
    // Here button 1 opens the search dialog instead of repeating the search, since the same term
    // would find nothing again. After a failed load the same button repeats the search.
    ASSERT_TRUE(driver.pressAlertButton(1));
    alert = visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Search");
    EXPECT_EQ(alert->tag(), LeadTableViewController::kSearchDialogTag);
    // Types a pair into the dialog's field and presses its search button; the search then runs as
    // usual and fills the first page.
    ASSERT_TRUE(driver.pressAlertButton(1, {"37.5,-122.3"}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches().back().queryValue("search"), "37.5,-122.3");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 25);
}

// No reply, or one that cannot be read, is no "no results": the alert says
// the stations could not be loaded, and its Retry repeats the same search.
TEST_F(LeadTableViewControllerTest, AFailedOrMalformedReplySaysSoAndRetryRepeatsTheSearch) {
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    // The first four give no readable answer at all. The last two parse as JSON and arrive without
    // a transport error, so they are told apart by their content alone.
    const std::vector<Case> cases = {
        {"no reply", standin::Fault{.dropConnection = true}},
        {"not JSON", standin::Fault{.malformedBody = true}},
        {"HTTP 500", standin::Fault{.httpStatus = 500}},
        {"empty body", standin::Fault{.emptyBody = true}},
        // Answers that are JSON, yet say nothing of the search: neither
        // "no results" nor an empty list is true of them.
        {"null values", standin::Fault{.setBody = R"({"status": {"status_code": null, "status_message": null},
                                       "data_names": null, "data_values": null, "spot_count": null})"}},
        {"names and rows swapped",
         standin::Fault{.setBody = R"({"status": {"status_code": 0, "status_message": "OK"},
                                       "data_names": [[1001, "Harbour Point"]],
                                       "data_values": ["spot_id", "name"], "spot_count": 1})"}},
    };
    const auto list = openList(std::string(kBayPair));
    ui::Driver driver(window_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().injectFault(kSearchPath, c.fault);
        list->doNewSearch(std::string("37.5,-122.3"));
        ASSERT_TRUE(settle());
        const auto alert = visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Search Failed");
        EXPECT_EQ(alert->message(), "The stations could not be loaded.");
        EXPECT_EQ(alert->tag(), LeadTableViewController::kLoadFailedTag);
        // Both flags must be down after a failure, or the list would still count as busy with a
        // search that is over.
        EXPECT_FALSE(list->isNewSearch());
        EXPECT_FALSE(list->isSearching());
        EXPECT_EQ(KRAPI::userDefaults()->stringForKey("leadSearchTerm"), kBayPair);

        // The fault stays in force until it is cleared, so without this the repeated search would
        // fail as well.
        server().clearFault(kSearchPath);
        const std::size_t sent = searches().size();
        ASSERT_TRUE(driver.pressAlertButton(1));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(visibleAlert()) << "no search dialog, no alert";
        // Exactly one more request: the retry sends the search once and loads no other page with
        // it.
        ASSERT_EQ(searches().size(), sent + 1);
        EXPECT_EQ(searches().back().queryValue("search"), "37.5,-122.3");
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 25);
        EXPECT_EQ(KRAPI::userDefaults()->stringForKey("leadSearchTerm"), "37.5,-122.3")
            << "the repeated search counts as the new one";
        // Goes back to the first pair, because each case expects it to be the stored term after
        // its failure.
        list->doNewSearch(std::string(kBayPair));
        ASSERT_TRUE(settle());
    }
}

TEST_F(LeadTableViewControllerTest, WithoutATermItSearchesTheStoredOneOrAsks) {
    // Set before the list is opened, as the list looks for a stored term when it is given none.
    KRAPI::userDefaults()->setObject("leadSearchTerm", "33.75,-118.40");
    auto list = openList(std::nullopt);
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0].queryValue("search"), "33.75,-118.40");
    EXPECT_EQ(list->searchTerm(), "33.75,-118.40");
    // The first list is taken down before the second is opened, so that work left over from it
    // cannot add to the requests counted below.
    nav_.reset();
    window_.reset();
    settle();

    KRAPI::userDefaults()->removeObjectForKey("leadSearchTerm");
    list = openList(std::nullopt);
    // The one request is still that of the first list; the second sent none and shows the dialog
    // instead.
    EXPECT_EQ(searches().size(), 1u) << "nothing to search";
    const auto dialog = visibleAlert();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Search");
    EXPECT_EQ(dialog->buttonTitleAtIndex(2), "Use Current Location");
}

TEST_F(LeadTableViewControllerTest, TheCurrentLocationSearchesAroundTheFix) {
    const auto list = openList(std::string(kBayPair));
    list->showSearchDialog();
    ui::Driver driver(window_);
    // Button 2 is the current location. The list then waits for a position, which the test
    // delivers by hand.
    ASSERT_TRUE(driver.pressAlertButton(2));
    ASSERT_TRUE(list->locationManager());
    maps::Location fix;
    fix.coordinate = {33.7512, -118.4023};
    maps::LocationProvider::shared().deliverLocation(fix);
    ASSERT_TRUE(settle());
    // The position is cut to three decimals for the search: 33.7512 becomes 33.751 and -118.4023
    // becomes -118.402.
    EXPECT_EQ(searches().back().queryValue("search"), "33.751,-118.402");
    EXPECT_FALSE(list->isSearching());

    // Without a position this time, the fix fails.
    maps::LocationProvider::shared().reset();
    list->showSearchDialog();
    ASSERT_TRUE(driver.pressAlertButton(2));
    // The failure carries no details, and the list still has to tell the user that no position was
    // found.
    maps::LocationProvider::shared().deliverFailure({});
    settle();
    const auto alert = visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Location service is unable to determine location.");
}

TEST_F(LeadTableViewControllerTest, AScrollStopReloadsOnlyPagesOlderThanFiveMinutes) {
    const auto list = openList(std::string(kBayPair));
    const auto table = list->tableView();
    const std::size_t loaded = searches().size();
    // A scroll stop can be reported in two ways, by the end of the glide or by the end of a drag
    // without one. This uses the first on a fresh page, the second follows on an old one.
    list->scrollViewDidEndDecelerating(*table);
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches().size(), loaded) << "a fresh page stays";

    // One past the limit, so the page is old whether or not the limit itself still counts as
    // fresh.
    advance(LeadTableViewController::kPageMaximumAge + 1);
    EXPECT_TRUE(list->isSectionDataIsOld(1));
    // The false says that the list does not glide on after the drag, so this call is the stop
    // itself.
    list->scrollViewDidEndDragging(*table, false);
    ASSERT_TRUE(settle());
    ASSERT_EQ(searches().size(), loaded + 1);
    EXPECT_EQ(searches().back().queryValue("page"), "1");
    // The reload renews the page's timestamp; otherwise every later stop would load it again.
    EXPECT_FALSE(list->isSectionDataIsOld(1));
    EXPECT_EQ(table->numberOfSections(), 4) << "a reloaded page replaces its section";
    EXPECT_EQ(table->numberOfRowsInSection(1), 25);
}

TEST_F(LeadTableViewControllerTest, RowsOpenTheStationPageTidesAndTheMap) {
    const auto list = openList(std::string(kBayPair));
    // A plain view controller serves as the station page, so the test can check that this very
    // object is shown.
    auto station = fnd::make<ui::ViewController>();
    app_->setStationDetailViewController(station);
    const auto table = list->tableView();
    table->selectRowByUser({1, 0});
    // Opening a station marks the list for a reload when it is shown again.
    EXPECT_TRUE(list->isRefresh());
    ASSERT_TRUE(app_->currentSpot());
    EXPECT_EQ(app_->currentSpot()->name(), stationName(1, 0));
    EXPECT_EQ(nav_->topViewController(), station);

    // Back on the list: the visible page is loaded again at once.
    const std::size_t before = searches().size();
    nav_->popViewController(false);
    ASSERT_TRUE(settle());
    // Loaded again although the page is far younger than the maximum age, because the mark set by
    // the tap counts and not the age. The mark is used up by this one reload.
    EXPECT_EQ(searches().size(), before + 1);
    EXPECT_EQ(searches().back().queryValue("page"), "1");
    EXPECT_FALSE(list->isRefresh());

    // Row 2 of the fixed section asks the side menu for a map around the searched place, at zoom
    // 8.
    table->selectRowByUser({0, 2});
    ASSERT_EQ(menu_->maps.size(), 1u);
    EXPECT_NEAR(menu_->maps[0].latitude, *list->searchLat(), 1e-4);
    EXPECT_EQ(menu_->maps[0].zoom, 8);
    EXPECT_FALSE(menu_->maps[0].keep);

    table->selectRowByUser({0, 1});
    // The tide page is presented over the list inside a navigation controller of its own, not
    // pushed like the station page, so it has to be dismissed and not popped.
    const auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(nav_->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<TideStationViewController>(presented->topViewController()));
    nav_->dismissViewController(false);
    ASSERT_TRUE(settle());
}

// The map's callout leaves the kept page as the root of the right-hand
// panel's navigation; a station row of the list still opens it.
TEST_F(LeadTableViewControllerTest, AStationRowOpensThePageTheMapsPanelHolds) {
    const auto list = openList(std::string(kBayPair));
    auto station = fnd::make<ui::ViewController>();
    app_->setStationDetailViewController(station);
    const auto panel = fnd::make<ui::NavigationController>(station);
    // Makes sure that the panel really holds the page before the tap, or the check that it was
    // released would prove nothing.
    ASSERT_EQ(panel->topViewController(), station);

    list->tableView()->selectRowByUser({1, 1});
    EXPECT_EQ(nav_->topViewController(), station);
    EXPECT_EQ(app_->currentSpot()->name(), stationName(1, 1));
    // A view controller belongs to one navigation controller at a time, so the page has to leave
    // the panel before the list's navigation can show it, even though it is the panel's root.
    EXPECT_TRUE(panel->viewControllers().empty()) << "the panel no longer holds it";
    nav_->popViewController(false);
    ASSERT_TRUE(settle());
}

} // namespace wind_list_test
