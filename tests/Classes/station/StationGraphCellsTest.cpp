#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/lists/KRSpotValueFormatter.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/KRGraphView.h"
#include "Classes/station/KRGraphViewDelegate.h"
#include "Classes/station/StationGeneralInfoGraphTableCell.h"
#include "Classes/station/StationGeneralInfoTableCell.h"
#include "Classes/station/StationGenericTextTableCell.h"
#include "Classes/station/StationWindGraphDynamicTableCell.h"
#include "Classes/station/StationWindGraphStaticTableCell.h"
#include "StationPageTestSupport.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Server.h"

namespace station_graph_cells_test {

// The fault test breaks this endpoint. It has to be the path the cells really ask for, or the
// injected fault would miss them and the plot would fill as usual.
constexpr const char* kGraphPath = "/krengine/rest/graph/getGraph";

class StationGraphCellsTest : public velmora::test::StationPageTest {
protected:
    // The cell alone in a window, as the forecast graph screen's row.
    std::shared_ptr<StationWindGraphDynamicTableCell> showDynamicCell(const std::shared_ptr<KRSpot>& spot) {
        // The cell gets the row's own height as its frame, while setTableCell is told the size of
        // the whole page, 320 by 480. Filling the cell also starts the graph request, so callers
        // wait with waitForGraph before they look at the picture.
        auto cell = StationWindGraphDynamicTableCell::initWithStyle(
            ui::TableViewCellStyle::Default, StationWindGraphDynamicTableCell::kReuseIdentifier);
        auto root = fnd::make<ui::ViewController>();
        window_ = showWindow(root);
        cell->setFrame({0, 0, 320, StationWindGraphDynamicTableCell::kRowHeight});
        root->view()->addSubview(cell);
        cell->setTableCell(spot, {0, 0, 320, 480});
        return cell;
    }
    // Takes the base class, so it serves the dynamic and the static cell alike. True means only
    // that loading has ended, with or without a picture; false means the loop gave up first.
    bool waitForGraph(StationGraphTableCell& cell) {
        return pumpUntil([&cell] { return !cell.isLoadingGraph(); });
    }
};

// The top row and the dashboard write the reading's further values as the
// spot lists do, a wave height without its period included.
TEST_F(StationGraphCellsTest, TheTopRowAndTheDashboardWriteTheValuesAsTheListsDo) {
    // The waves flag says whether the dashboard's third line must contain the word "Waves" for
    // that reading.
    struct Case {
        const char* name;
        fnd::Value reading;
        bool waves;
    };
    const Case cases[] = {
        {"waves with their period", {{"wave_height", 4.0}, {"wave_period", 9.0}, {"wtemp", 55.0}}, true},
        {"waves without a period", {{"wave_height", 4.0}, {"atemp", 61.0}, {"pres", 1012.0}}, true},
        {"no waves", {{"atemp", 61.0}, {"wtemp", 55.0}, {"pres", 1012.0}}, false},
    };
    const auto api = KRAPI::sharedKRAPI();
    // Both cells are kept across the cases, as a table reuses its rows. The last case, which has
    // no waves, therefore also shows that the wave text of the case before it does not linger.
    const auto topRow =
        StationGeneralInfoTableCell::initWithStyle(ui::TableViewCellStyle::Default, "GenInfoCell");
    const auto dashboard =
        StationGeneralInfoGraphTableCell::initWithStyle(ui::TableViewCellStyle::Default, "Graph");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spot = KRSpot::initWithSpotData(KRDataRow(fnd::Value{
            {"spot_id", 42}, {"name", "Harbour"}, {"type", 1}, {"provider", 3}, {"spot_status", 1}}));
        fnd::Value reading = c.reading;
        reading["timestamp"] = "2015-06-01 18:00:00+0000";
        reading["wind_desc"] = "W 12 kts";
        // The pattern has to fit the timestamp put into the reading above, with ZZZ reading its
        // +0000 offset.
        const fnd::DateFormatter input("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc());
        spot->setObservation(KRObservation::initWithObservationData(KRDataRow(reading), "F", "kts", &input));

        topRow->setTableCell(spot, {0, 0, 320, 480});
        // The top row is held to the formatter's abbreviated text and the dashboard to its full
        // one. Both expectations come from the formatter itself, so they prove agreement only; the
        // check for "Waves" further down is the one that looks at the wording.
        EXPECT_EQ(topRow->label2()->text(),
                  KRSpotValueFormatter::additionalValueAbbStringForSpot(*spot, *api));
        dashboard->setTableCell(spot, {0, 0, 768, 480});
        EXPECT_EQ(dashboard->labelLine3()->text(),
                  KRSpotValueFormatter::additionalValueStringForSpot(*spot, *api));
        EXPECT_EQ(dashboard->labelLine3()->text().find("Waves") != std::string::npos, c.waves);
        // Filling the dashboard starts a graph and a gauge load. Both must end here, or a late
        // reply from this case could arrive while the next one is being checked in the same cell.
        ASSERT_TRUE(pumpUntil([&] { return !dashboard->isLoadingGraph() && !dashboard->isLoadingGauge(); }));
    }
}

// The dashboard's row, filled with the page's width and then given its own
// (beside the advertising column, turned either way), lays its lines and its
// graph out against its own width: the values line wraps whole under the
// gauge, clear of the window's edge and of the graph.
TEST_F(StationGraphCellsTest, TheDashboardRowLaysItsLinesAndGraphOutAtItsOwnWidth) {
    const velmora::test::HeldDevice sideways(fnd::DeviceIdiom::Tablet, fnd::InterfaceOrientation::LandscapeLeft);
    auto spot = KRSpot::initWithSpotData(KRDataRow(fnd::Value{
        {"spot_id", 42}, {"name", "Harbour"}, {"type", 1}, {"provider", 3}, {"spot_status", 1}}));
    const fnd::DateFormatter input("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc());
    spot->setObservation(KRObservation::initWithObservationData(
        KRDataRow(fnd::Value{{"timestamp", "2015-06-01 18:00:00+0000"},
                             {"wind_desc", "W 12 kts"},
                             {"atemp", 53.0},
                             {"wtemp", 51.0},
                             {"pres", 1010.0},
                             {"wave_height", 1.8},
                             {"wave_period", 9.0}}),
        "F", "kts", &input));
    const auto cell = StationGeneralInfoGraphTableCell::initWithStyle(ui::TableViewCellStyle::Default, "Graph");
    const auto root = fnd::make<ui::ViewController>();
    window_ = showWindow(root);
    root->view()->addSubview(cell);
    cell->setTableCell(spot, {0, 0, 1024, 748});
    // Makes sure the long form of the values line is there, since a short line would pass the
    // wrapping checks below without wrapping.
    ASSERT_NE(cell->labelLine3()->text().find("Waves"), std::string::npos) << cell->labelLine3()->text();
    // The row was filled for 1024 points and now shrinks twice and grows back, so a layout that
    // kept the first width would fail. The left column is 30 percent of the width: at 864 it ends
    // at 259.2 and its lines are centred on 129.6, at 768 the figures are 230.4 and 115.2.
    for (const double width : {864.0, 768.0, 1024.0}) {
        SCOPED_TRACE(width);
        cell->setFrame({0, 0, width, 280});
        cell->layoutIfNeeded();
        for (const auto& line : {cell->labelLine1(), cell->labelLine2(), cell->labelLine3()}) {
            EXPECT_GT(line->frame().minX(), 0) << "clear of the window's edge";
            EXPECT_LT(line->frame().maxX(), width * 0.3) << "clear of the graph";
            EXPECT_DOUBLE_EQ(line->frame().center().x, width * 0.15) << "centred under the gauge";
        }
        // Wrapping whole means two things at once: no text is cut off, and the last line still
        // ends inside the row's 280 points.
        EXPECT_FALSE(cell->labelLine3()->isTruncated()) << cell->labelLine3()->text();
        EXPECT_LE(cell->labelLine3()->frame().maxY(), 280);
        EXPECT_DOUBLE_EQ(cell->graphScrollView()->frame().minX(), width * 0.3);
        EXPECT_DOUBLE_EQ(cell->graphScrollView()->frame().maxX(), width);
        const auto findings = ui::Driver(window_).checkLayout();
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
    }
    ASSERT_TRUE(pumpUntil([&] { return !cell->isLoadingGraph() && !cell->isLoadingGauge(); }));
}

TEST_F(StationGraphCellsTest, DynamicCellLoadsTheServersGraphOpensOnNowAndScrolls) {
    const auto& record = stationWithStatus(standin::SpotCodes::reporting);
    const auto cell = showDynamicCell(listSpot(record));
    // The spinner already runs before the loop has been pumped, which shows that setTableCell
    // itself began the load.
    EXPECT_TRUE(cell->activityIndicator()->isAnimating());
    ASSERT_TRUE(waitForGraph(*cell));
    EXPECT_FALSE(cell->activityIndicator()->isAnimating());
    const auto picture = cell->chartImage()->image();
    ASSERT_TRUE(picture) << cell->graphUrl();
    // Hours before and after now: far wider than the phone.
    const double width = picture->size().width;
    EXPECT_GT(width, 320);
    EXPECT_EQ(picture->size().height, 270);
    const auto scroll = cell->graphScrollView();
    EXPECT_EQ(scroll->contentSize().width, width);
    // Half the 320-point viewport is taken off the picture's middle, so a picture 1000 points wide
    // would open at 500 - 160 = 340.
    EXPECT_EQ(scroll->contentOffset().x, width / 2 - 160) << "the middle (now) in view";
    EXPECT_EQ(cell->graphAxisImageView()->frame(), gfx::Rect(0, 0, 25, 270));
    ASSERT_TRUE(cell->graphAxisImageView()->image());
    // The plot's own y-axis below the head is cleared; the strip shows it.
    EXPECT_TRUE(velmora::test::pixelIs(*picture, 10, 200, gfx::Color::clearColor()));

    // The "detailPage" notification carries several messages, told apart by their object, so the
    // comparison adds 1 for "graphScrolled" and 0 for anything else.
    int scrolled = 0;
    // Only the address of this variable matters: it is the key under which the observer is added
    // and later removed.
    int observer = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        &observer, "detailPage",
        [&](const fnd::Notification& notification) { scrolled += notification.object == "graphScrolled"; });
    ui::Driver(window_).scroll(scroll, {0, 0});
    // The lambda refers to a local counter, so it has to be taken out before the test returns; a
    // later "detailPage" post would otherwise write to a dead variable.
    fnd::NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_GE(scrolled, 1);
    EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(StationGraphCellsTest, UnusableGraphRepliesLeaveAnEmptyPlot) {
    standin::Fault malformed;
    malformed.malformedBody = true;
    standin::Fault dropped;
    dropped.dropConnection = true;
    standin::Fault empty;
    empty.emptyBody = true;
    // Each kind of bad reply must still end the load. If a cell waited for a usable picture, its
    // spinner would never stop and waitForGraph would fail.
    for (const auto& [name, fault] :
         {std::pair{"malformed", malformed}, std::pair{"dropped", dropped}, std::pair{"empty", empty}}) {
        SCOPED_TRACE(name);
        // The fault goes in before the cell is shown, because showing it sends the request at
        // once.
        server().injectFault(kGraphPath, fault);
        const auto cell = showDynamicCell(listSpot(stationWithStatus(standin::SpotCodes::reporting)));
        ASSERT_TRUE(waitForGraph(*cell));
        EXPECT_FALSE(cell->activityIndicator()->isAnimating());
        EXPECT_FALSE(cell->chartImage()->image());
        EXPECT_EQ(cell->graphScrollView()->contentSize().width, 0);
        // Leaves the next pass with its own fault alone.
        server().clearFaults();
    }
}

TEST_F(StationGraphCellsTest, WideGraphsOpenOnTheirMiddleNarrowOnesDoNot) {
    const auto cell =
        StationWindGraphDynamicTableCell::initWithStyle(ui::TableViewCellStyle::Default, "graph");
    cell->setTableCell(nullptr, {0, 0, 320, 480});
    // The picture is handed over directly in place of a server reply. It opens at 3000 / 2 - 160 =
    // 1340.
    cell->setSpotGraph(KRGraph::initWithImage(gfx::Image::filled({3000, 270}, gfx::Color::whiteColor(), 2)));
    EXPECT_EQ(cell->graphScrollView()->contentOffset().x, 1340);
    cell->setTableCell(nullptr, {0, 0, 320, 480});
    // At 300 points the picture is narrower than the viewport, and centring would give 150 - 160 =
    // -10, so it stays at 0. The scroll view stood at 1340 before, which shows that the old
    // position is not carried over.
    cell->setSpotGraph(KRGraph::initWithImage(gfx::Image::filled({300, 270}, gfx::Color::whiteColor(), 2)));
    EXPECT_EQ(cell->graphScrollView()->contentOffset().x, 0);
    // Without a graph only the gradient strip remains.
    cell->setSpotGraph(nullptr);
    ASSERT_TRUE(cell->graphAxisImageView()->image());
    EXPECT_TRUE(velmora::test::pixelIs(*cell->graphAxisImageView()->image(), 2, 2,
                                       gfx::Color::withWhite(50 / 255.0)));
}

class SwipeCounter : public KRGraphViewDelegate {
public:
    void spotGraphSwipe() override { ++swipes; }
    void spotGraphDoubleTap() override { ++doubleTaps; }
    int swipes = 0;
    int doubleTaps = 0;
};

TEST_F(StationGraphCellsTest, GraphViewReportsSwipesOfMoreThanTwentyPoints) {
    auto root = fnd::make<ui::ViewController>();
    window_ = showWindow(root);
    const auto graph = KRGraphView::initWithFrame({0, 100, 320, 140});
    graph->setImage(gfx::Image::filled({320, 140}, gfx::Color::whiteColor(), 2));
    // The test holds its own reference, so the counter lives to the end however the view holds its
    // delegate.
    const auto counter = std::make_shared<SwipeCounter>();
    graph->setDelegate(counter);
    root->view()->addSubview(graph);
    ui::Driver driver(window_);
    // The view spans y 100 to 240, so drags at 150 land on it. From 200 to 180 is exactly 20
    // points, which does not count; the next drag, to 179, covers 21 and does.
    driver.drag({200, 150}, {180, 150});
    EXPECT_EQ(counter->swipes, 0) << "20 points is no swipe";
    driver.drag({200, 150}, {179, 150});
    EXPECT_EQ(counter->swipes, 1);
    // Wider pictures scroll instead.
    graph->setImage(gfx::Image::filled({640, 140}, gfx::Color::whiteColor(), 2));
    // This drag is 100 points long, yet the count stays at 1, because a 640-point picture in a
    // 320-point view takes the movement as scrolling.
    driver.drag({200, 150}, {100, 150});
    EXPECT_EQ(counter->swipes, 1);
}

TEST_F(StationGraphCellsTest, StaticAndTextCellsLayOutTheirRows) {
    const auto cell =
        StationWindGraphStaticTableCell::initWithStyle(ui::TableViewCellStyle::Default, "static");
    cell->setTableCell(listSpot(stationWithStatus(standin::SpotCodes::reporting)), {0, 0, 320, 160}, 3,
                       "Bars");
    EXPECT_EQ(cell->titleLabel()->text(), "Bars");
    // The address is complete as soon as the cell is filled, so it can be checked before the
    // picture arrives. Its graph_width is the width of the rectangle passed in.
    EXPECT_NE(cell->graphUrl().find("graph_width=320"), std::string::npos) << cell->graphUrl();
    EXPECT_FALSE(cell->graphScrollView()->isUserInteractionEnabled());
    ASSERT_TRUE(waitForGraph(*cell));
    ASSERT_TRUE(cell->chartImage()->image());
    // The title takes the top 20 of the row's 160 points and leaves 140 for the graph.
    EXPECT_EQ(cell->graphScrollView()->frame(), gfx::Rect(0, 20, 320, 140));

    const auto text = StationGenericTextTableCell::initWithStyle(ui::TableViewCellStyle::Default, "text");
    const std::string line = "A long line of text that wraps over more than one row of the cell.";
    // Measured at a width of only 100 points, so the sentence has to wrap; a height above 20 shows
    // that more than one line of 13-point text was counted.
    const double height = StationGenericTextTableCell::calculateHeightOfTextFromWidth(
        line, gfx::Font::boldSystemFont(13), 100, gfx::LineBreakMode::WordWrap);
    EXPECT_GT(height, 20);
    text->setTableCell(line, {0, 0, 320, height}, height);
    EXPECT_EQ(text->label1()->text(), line);
    EXPECT_EQ(text->contentView()->subviews().size(), 2u);
}

} // namespace station_graph_cells_test
