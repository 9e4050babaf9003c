#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/server/KRAPI.h"
#include "Classes/station/ForecastColumn.h"
#include "Classes/station/NearestSearcher.h"
#include "Classes/station/StationForecastTableCell.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "ForecastTestSupport.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/LogService.h"

namespace forecast_table_cell_test {

using velmora::test::forecastStep;
using velmora::test::ForecastStepSpec;
using velmora::test::ScopedDeviceZone;

// Fixture that gives each test the same unit settings and the helpers to fill a cell and read its
// views back. A test that needs other units saves them before it calls makeCell.
class StationForecastTableCellTest : public velmora::test::SXScreenTest {
protected:
    // The base class is set up first, and only then are the four unit settings put to 0, which the
    // tests read as km/h, °C, metres and MB. The "modelViewParams" setting is not touched here, so
    // tests that depend on the basic or advanced rows call setAdvanced themselves.
    void SetUp() override {
        SXScreenTest::SetUp();
        for (const char* key :
             {"units_wind_speed", "units_temperature", "units_wave_height", "units_pressure"}) {
            KRAPI::sharedKRAPI()->saveSettingsValue(0, key);
        }
    }

    // Fills a cell for a 375 point wide row and lays it out at once, so that frames can be read
    // straight after the call. The second argument of setTableCell is the page's rectangle, 667
    // high, and not the row's own, 620 high. With empty steps the returned cell has no scroll
    // view.
    std::shared_ptr<StationForecastTableCell> makeCell(const StationForecastTableCell::Steps& steps) {
        auto cell = StationForecastTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                            StationForecastTableCell::kReuseIdentifier);
        cell->setFrame({0, 0, 375, 620});
        cell->setTableCell(steps, {0, 0, 375, 667});
        cell->layoutIfNeeded();
        return cell;
    }

    // Picks the forecast columns out of the scroll view's subviews by type, since day blocks and
    // floating labels are its children too. The order is that of the subviews, which the tests
    // take as step order. The scroll view is dereferenced unchecked, so a cell filled without
    // steps must not be passed in.
    static std::vector<std::shared_ptr<ForecastColumn>> columns(const StationForecastTableCell& cell) {
        std::vector<std::shared_ptr<ForecastColumn>> found;
        for (const auto& view : cell.forecastTableScrollView()->subviews()) {
            if (auto column = std::dynamic_pointer_cast<ForecastColumn>(view)) {
                found.push_back(column);
            }
        }
        return found;
    }

    // Pairs each label's text with its top edge, in subview order, so one comparison checks which
    // rows exist, their order and their positions. It needs a cell that has a label column.
    static std::vector<std::pair<std::string, double>> axisLabels(const StationForecastTableCell& cell) {
        std::vector<std::pair<std::string, double>> labels;
        for (const auto& view : cell.verticalAxis()->subviews()) {
            labels.emplace_back(view->displayedText(), view->frame().origin.y);
        }
        return labels;
    }

    // Selects between the basic and the advanced set of rows. The tests call it before makeCell,
    // so that the fill works with the new value.
    static void setAdvanced(bool advanced) {
        KRAPI::userDefaults()->setObject("modelViewParams", advanced ? 1 : 0);
    }
};

TEST_F(StationForecastTableCellTest, ConversionsFollowTheUnitSettingsAtEveryCall) {
    struct Case {
        const char* key;
        int setting;
        float in;
        float out;
    };
    // Inputs are in mph, °F, feet and millibars, as the factors show: 10 × 1.60934 = 16.0934 for
    // km/h and (50 − 32) × 5 / 9 = 10 for °C. In each group one setting hands the input back
    // unchanged. The wind setting 7 matches no unit and is expected to give the factor 0, hence a
    // speed of 0.
    const std::vector<Case> cases{
        {"units_wind_speed", 0, 10, 16.0934f}, {"units_wind_speed", 1, 10, 8.68976f},
        {"units_wind_speed", 2, 10, 4.4704f},  {"units_wind_speed", 3, 10, 10},
        {"units_wind_speed", 7, 10, 0},        {"units_temperature", 0, 50, 10},
        {"units_temperature", 1, 50, 50},      {"units_wave_height", 0, 10, 3.048f},
        {"units_wave_height", 1, 10, 10},      {"units_pressure", 0, 1000, 1000},
        {"units_pressure", 1, 1000, 29.54f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.setting));
        KRAPI::sharedKRAPI()->saveSettingsValue(c.setting, c.key);
        const std::string key = c.key;
        // Wind is the odd one out: windCorrectionUnit returns a factor for the caller to multiply
        // by, while the other three functions take the value and return it converted.
        const float result = key == "units_wind_speed" ? StationForecastTableCell::windCorrectionUnit() * c.in
                             : key == "units_temperature" ? StationForecastTableCell::tempCorrectionUnit(c.in)
                             : key == "units_wave_height"
                                 ? StationForecastTableCell::waveCorrectionUnit(c.in)
                                 : StationForecastTableCell::pressureCorrectionUnit(c.in);
        EXPECT_NEAR(result, c.out, 1e-4);
        // Back to 0, so that each case differs from the defaults in a single setting.
        KRAPI::sharedKRAPI()->saveSettingsValue(0, c.key);
    }
}

TEST_F(StationForecastTableCellTest, NearestSearcherGivesTheTwoNearestBandStarts) {
    using Indexes = std::vector<std::size_t>;
    // The result holds indexes into the list and not the values, nearest first. From 100 the
    // distances are 100, 210 and 644, which gives 0 and then 1.
    EXPECT_EQ(NearestSearcher::searchNearestValuesOf(100, {0, 310, 744}), (Indexes{0, 1}));
    // Here the nearer start is the later one: 700 is 44 away from 744 and 390 away from 310, so
    // index 2 comes before index 1.
    EXPECT_EQ(NearestSearcher::searchNearestValuesOf(700, {0, 310, 744}), (Indexes{2, 1}));
    // 155 lies exactly halfway between 0 and 310, and on such a tie the lower index comes first.
    EXPECT_EQ(NearestSearcher::searchNearestValuesOf(155, {0, 310}), (Indexes{0, 1}));
    // With fewer than two starts the result is shorter as well, so a caller must check its size
    // before it reads a second index.
    EXPECT_EQ(NearestSearcher::searchNearestValuesOf(50, {0}), (Indexes{0}));
    EXPECT_TRUE(NearestSearcher::searchNearestValuesOf(50, {}).empty());
}

TEST_F(StationForecastTableCellTest, LabelColumnNamesTheRowsTheDataHasAndTheViewShows) {
    const ForecastStepSpec full{.wind = 10,
                                .gust = 14,
                                .direction = 270,
                                .temperature = 60,
                                .pressure = 1010,
                                .cloud = 40,
                                .precipType = "none",
                                .totalPrecip = 0.1f,
                                .waveHeight = 3,
                                .waveDirection = 200,
                                .wavePeriod = 9,
                                .run = "06Z"};
    using Labels = std::vector<std::pair<std::string, double>>;
    struct Case {
        const char* name;
        ForecastStepSpec step;
        bool advanced;
        Labels labels;
        double bottom;
    };
    // The expected positions follow a pattern: the closing "Hour" label stands 32 points under the
    // last data label, and the table's bottom 17 points under that "Hour". With gust alone this
    // gives 45 + 32 = 77 and 77 + 17 = 94; the advanced table gives 503 + 32 = 535 and 552. Basic
    // and advanced use the same step, so the four extra rows (Prec, Cloud, Pres, Run) come from
    // the view setting alone.
    const std::vector<Case> cases{
        {"gust only", {.gust = 5}, true, {{"Hour", 0}, {"Gust", 45}, {"Hour", 77}}, 94},
        {"basic",
         full,
         false,
         {{"Hour", 0},
          {"Wind", 55},
          {"(km/h)", 70},
          {"Gust", 157},
          {"Sky", 189},
          {"°C", 221},
          {"Wave", 268},
          {"Ht(m)", 278},
          {"Per(s)", 315},
          {"Hour", 347}},
         364},
        {"advanced",
         full,
         true,
         {{"Hour", 0},
          {"Wind", 55},
          {"(km/h)", 70},
          {"Gust", 157},
          {"Sky", 189},
          {"°C", 221},
          {"Wave", 268},
          {"Ht(m)", 278},
          {"Per(s)", 315},
          {"Prec", 362},
          {"Cloud", 409},
          {"Pres (MB)", 456},
          {"Run", 503},
          {"Hour", 535}},
         552},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setAdvanced(c.advanced);
        const auto cell = makeCell({forecastStep(c.step)});
        EXPECT_EQ(axisLabels(*cell), c.labels);
        EXPECT_EQ(cell->tableBottom(), c.bottom);
        // The label column takes the first 40 points, which leaves 375 − 40 = 335 for the scroll
        // view. Its height goes 70 points past the table's bottom, where the lower day blocks are
        // drawn.
        EXPECT_EQ(cell->forecastTableScrollView()->frame(), (gfx::Rect{40, 0, 335, c.bottom + 70}));
        EXPECT_EQ(cell->verticalAxis()->tag(), StationForecastTableCell::kVerticalAxisTag);
    }
    // "Run" follows the first step alone.
    setAdvanced(true);
    ForecastStepSpec withoutRun = full;
    withoutRun.run.reset();
    // The second step does carry a run, so a check over all steps would bring the row back and
    // fail the loop below.
    const auto cell = makeCell({forecastStep(withoutRun), forecastStep(full)});
    for (const auto& [text, y] : axisLabels(*cell)) {
        EXPECT_NE(text, "Run");
    }
}

TEST_F(StationForecastTableCellTest, ColumnsCarryValuesInTheUsersUnitsAndBarsScaledFromTheRawValues) {
    ScopedDeviceZone zone("UTC");
    // Wind is shown in m/s, wave height in feet and pressure in inches here, all different from
    // the defaults, so a bar scaled from converted values could be told from one scaled from raw
    // values.
    KRAPI::sharedKRAPI()->saveSettingsValue(2, "units_wind_speed");
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wave_height");
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_pressure");
    // The middle step leaves out gust and temperature while its neighbours have them, and the
    // first step holds values under the lower limits of the bars: wind 0.5, waves 0.8 and pressure
    // 979.
    const auto cell = makeCell({
        forecastStep({.local = "2026-12-14 10:00:00",
                      .wind = 0.5f,
                      .gust = 3,
                      .direction = 0,
                      .temperature = 32,
                      .pressure = 979,
                      .waveHeight = 0.8f}),
        forecastStep(
            {.local = "2026-12-14 11:00:00", .wind = 10, .direction = 90, .pressure = 990, .waveHeight = 2}),
        forecastStep({.local = "2026-12-14 12:00:00",
                      .wind = 20,
                      .gust = 25,
                      .direction = 180,
                      .temperature = 212,
                      .pressure = 1000,
                      .waveHeight = 4}),
    });
    const auto found = columns(*cell);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NEAR(*found[1]->windSpeed(), 4.4704, 1e-4);
    // Wind bars run from 30 to 110 in proportion to the table's highest wind, which is 20 here: 30
    // + 80 × 10 / 20 = 70. The highest gust, 25, plays no part in the scale. The same line would
    // give 32 for a wind of 0.5, but so weak a wind is expected at the minimum of 30.
    EXPECT_EQ(*found[0]->barHeight(), 30);
    EXPECT_EQ(*found[1]->barHeight(), 70);
    EXPECT_EQ(*found[2]->barHeight(), 110);
    // No gust in this step while others have one: 0.
    EXPECT_EQ(found[1]->windGust(), 0);
    // A missing temperature is filled with 0 as well, and that 0 is not converted: 0 °F would have
    // become about −17.8.
    EXPECT_EQ(found[1]->temperature(), 0);
    EXPECT_NEAR(*found[2]->temperature(), 100, 1e-4);
    // Wave bars run from 16 to 60 against the highest wave: 16 + 44 × 2 / 4 = 38. The wave of 0.8
    // gets the minimum, though the proportion alone would give 24.8.
    EXPECT_EQ(*found[0]->waveBarHeight(), 16);
    EXPECT_EQ(*found[1]->waveBarHeight(), 38);
    EXPECT_EQ(*found[2]->waveBarHeight(), 60);
    EXPECT_NEAR(*found[2]->waveHeight(), 4, 1e-6);
    // Pressure bars measure the part above 980 against the highest pressure: (990 − 980) / (1000 −
    // 980) × 60 = 30. A pressure of 979 lies under the base and gives 0, not a negative height.
    // The raw value matters here, since 1000 is displayed as 29.54, far below 980.
    EXPECT_EQ(*found[0]->pressureBarHeight(), 0);
    EXPECT_EQ(*found[1]->pressureBarHeight(), 30);
    EXPECT_EQ(*found[2]->pressureBarHeight(), 60);
    EXPECT_NEAR(*found[2]->pressure(), 29.54, 1e-4);
    EXPECT_EQ(found[0]->wavesExist(), 1);
    EXPECT_EQ(found[0]->hourOfDay(), 10);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i]->frame().origin.x, 31.0 * static_cast<double>(i));
    }

    // A table whose highest pressure is exactly 980 has no pressure bars.
    const auto flat =
        makeCell({forecastStep({.wind = 5, .pressure = 980}), forecastStep({.wind = 6, .pressure = 980})});
    for (const auto& column : columns(*flat)) {
        EXPECT_EQ(*column->pressureBarHeight(), 0);
        EXPECT_EQ(column->wavesExist(), 0);
        // No step of this table has a gust, so the value stays empty. The 0 filled in above is
        // only for tables in which another step has one.
        EXPECT_FALSE(column->windGust().has_value());
    }
    // Waves are told by their direction alone, however large the number.
    for (const float direction : {1.0f, 1e30f}) {
        SCOPED_TRACE(direction);
        const auto waves = makeCell({forecastStep({.wind = 5, .waveDirection = direction})});
        EXPECT_EQ(columns(*waves).front()->wavesExist(), 1);
    }
}

TEST_F(StationForecastTableCellTest, DayBandsStartWhereTheLocalHourComesRoundAgain) {
    ScopedDeviceZone zone("Europe/Berlin");
    // Four hourly steps cross midnight between the second and the third, so the second band starts
    // at column 2, at x = 2 × 31 = 62.
    const auto cell = makeCell({
        forecastStep({.local = "2026-12-14 22:00:00", .wind = 5}),
        forecastStep({.local = "2026-12-14 23:00:00", .wind = 5}),
        forecastStep({.local = "2026-12-15 00:00:00", .wind = 5}),
        forecastStep({.local = "2026-12-15 01:00:00", .wind = 5}),
    });
    EXPECT_EQ(cell->forecastHeaders(), (std::vector<std::int64_t>{0, 62}));
    // The first list holds two-line texts with the name above the day, for the header; the second
    // holds the day alone, for the footer. Both run parallel to the list of band starts.
    EXPECT_EQ(cell->forecastHeadersLabels1(),
              (std::vector<std::string>{"   Coastal HD\n   Monday, 14 December",
                                        "   Coastal HD\n   Tuesday, 15 December"}));
    EXPECT_EQ(cell->forecastHeadersLabels2(),
              (std::vector<std::string>{"   Monday, 14 December", "   Tuesday, 15 December"}));
    std::vector<std::pair<int, gfx::Rect>> blocks;
    for (const auto& view : cell->forecastTableScrollView()->subviews()) {
        // The two floating labels have the same class as the day blocks, so they are left out by
        // identity.
        if (view->className() == "Label" && view != cell->headerLabel() && view != cell->footerLabel()) {
            blocks.emplace_back(view->tag(), view->frame());
            EXPECT_EQ(view->backgroundColor(),
                      view->tag() == 0 ? gfx::Color::withWhite(2.0 / 3) : gfx::Color::withWhite(0.5));
        }
    }
    const double b = cell->tableBottom();
    // Each band has an upper and a lower block that share the band's index as their tag and begin
    // 5 points right of its start: 0 + 5 and 62 + 5. All are 800 wide and so reach across later
    // bands, which is why a later band's blocks have to come after the earlier ones, to be drawn
    // over them.
    EXPECT_EQ(blocks, (std::vector<std::pair<int, gfx::Rect>>{{0, {5, 3.5, 800, 40}},
                                                              {0, {5, b + 48, 800, 20}},
                                                              {1, {67, 3.5, 800, 40}},
                                                              {1, {67, b + 48, 800, 20}}}));
    // Four columns of 31 points and a margin of 35 make the content 159 wide.
    EXPECT_EQ(cell->forecastTableScrollView()->contentSize(), (gfx::Size{31 * 4 + 35, b + 70}));
    // The floating labels lie above everything else.
    EXPECT_EQ(cell->forecastTableScrollView()->subviews().back(), cell->footerLabel());
    EXPECT_EQ(cell->headerLabel()->displayedText(), "   Coastal HD\n   Monday, 14 December");
}

TEST_F(StationForecastTableCellTest, AStepInTheSpringGapKeepsItsDayAndTheBandGoesOn) {
    // 02:00 does not exist in New York on 8 March 2026: the step lands at 03:00.
    ScopedDeviceZone zone("America/New_York");
    const auto cell = makeCell({
        forecastStep({.local = "2026-03-08 00:00:00", .wind = 5}),
        forecastStep({.local = "2026-03-08 01:00:00", .wind = 5}),
        forecastStep({.local = "2026-03-08 02:00:00", .wind = 5}),
        forecastStep({.local = "2026-03-08 03:00:00", .wind = 5}),
        forecastStep({.local = "2026-03-09 00:00:00", .wind = 5}),
    });
    std::vector<double> hours;
    for (const auto& column : columns(*cell)) {
        hours.push_back(column->hourOfDay().value_or(-1));
    }
    // The hour 3 occurs twice in a row, and an equal hour must not count as the hour coming round
    // again. Only the fall from 3 to 0 opens a band, at 4 × 31 = 124.
    EXPECT_EQ(hours, (std::vector<double>{0, 1, 3, 3, 0}));
    EXPECT_EQ(cell->forecastHeaders(), (std::vector<std::int64_t>{0, 124}));
}

// The labels float at the left edge with the day under it; where the next
// day begins less than 40 points right of the edge they name that day from
// its band's start, also where the table scrolls no further (the end of the
// last day on a phone held sideways), and never stand empty.
TEST_F(StationForecastTableCellTest, ScrollingKeepsTheFloatingLabelsAtTheLeftEdgeWithTheBandUnderIt) {
    ScopedDeviceZone zone("UTC");
    StationForecastTableCell::Steps steps;
    for (int hour = 0; hour < 48; ++hour) {
        char local[32];
        // Hours 24 to 47 become day 15 with hours 0 to 23, so the list crosses midnight exactly
        // once.
        std::snprintf(local, sizeof local, "2026-12-%02d %02d:00:00", 14 + hour / 24, hour % 24);
        steps.push_back(forecastStep({.local = local, .wind = 8}));
    }
    const auto cell = makeCell(steps);
    // 48 × 31 + 35 = 1523, and the second day begins at 24 × 31 = 744.
    EXPECT_EQ(cell->forecastTableScrollView()->contentSize().width, 1523);
    ASSERT_EQ(cell->forecastHeaders(), (std::vector<std::int64_t>{0, 744}));
    struct Case {
        double offset;
        double labelX;
        std::string footer;
    };
    // The switch lies where the next start is 40 points away: at 703 it is 41 points off and
    // Monday stays, at 710 it is 34 off, so the labels move to 744 and name Tuesday. The offset
    // −20 covers a pull past the left end, and the last case goes back from 900 to 100 to check
    // that the labels return to the earlier day.
    const std::vector<Case> cases{
        {-20, -20, "   Monday, 14 December"},  {300, 300, "   Monday, 14 December"},
        {703, 703, "   Monday, 14 December"},  {710, 744, "   Tuesday, 15 December"},
        {744, 744, "   Tuesday, 15 December"}, {900, 900, "   Tuesday, 15 December"},
        {100, 100, "   Monday, 14 December"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        cell->forecastTableScrollView()->setContentOffset({c.offset, 0});
        // The handler is called directly, as the scroll view's delegate would be, so each case is
        // checked right after its offset is set.
        cell->scrollViewDidScroll(*cell->forecastTableScrollView());
        EXPECT_FALSE(cell->footerLabel()->isHidden());
        EXPECT_FALSE(cell->headerLabel()->isHidden());
        EXPECT_EQ(cell->footerLabel()->displayedText(), c.footer);
        // The footer's text starts with three spaces; without them it must occur in the header's
        // second line.
        EXPECT_NE(cell->headerLabel()->displayedText().find(c.footer.substr(3)), std::string::npos);
        EXPECT_EQ(cell->headerLabel()->frame().origin.x, c.labelX);
        EXPECT_EQ(cell->footerLabel()->frame().origin.x, c.labelX);
    }

    // 31 hours from 08:00 in a phone's row held sideways: scrolled as far as
    // it goes, the table shows its last column whole at the row's right
    // edge, the second day's start stands 28 points right of the left edge,
    // and that day is named.
    steps.clear();
    for (int hour = 8; hour < 39; ++hour) {
        char local[32];
        std::snprintf(local, sizeof local, "2026-12-%02d %02d:00:00", 14 + hour / 24, hour % 24);
        steps.push_back(forecastStep({.local = local, .wind = 8}));
    }
    const auto sideways = makeCell(steps);
    // 16 steps, from 08:00 to 23:00, belong to the first day: 16 × 31 = 496.
    ASSERT_EQ(sideways->forecastHeaders(), (std::vector<std::int64_t>{0, 496}));
    sideways->setFrame({0, 0, 568, 620});
    sideways->layoutIfNeeded();
    const auto& table = sideways->forecastTableScrollView();
    EXPECT_EQ(table->convertRectToView(table->bounds(), sideways.get()).maxX(), 568);
    table->setContentOffset(table->maximumContentOffset());
    sideways->scrollViewDidScroll(*table);
    // The content is 31 × 31 + 35 = 996 wide and the visible part 568 − 40 = 528, so scrolling
    // ends at 996 − 528 = 468. The label at 496 is then 28 points from the edge, under the limit
    // of 40.
    EXPECT_EQ(table->contentOffset().x, 468);
    const auto last = columns(*sideways).back();
    EXPECT_LE(last->frame().minX() + 30, table->bounds().maxX()) << "the last column shows whole";
    EXPECT_FALSE(sideways->headerLabel()->isHidden());
    EXPECT_EQ(sideways->footerLabel()->displayedText(), "   Tuesday, 15 December");
    EXPECT_EQ(sideways->headerLabel()->frame().origin.x, 496);
}

// Filled with the page's width and then given its own (beside the
// advertising column, turned either way), the row keeps its settings button
// at its right edge.
TEST_F(StationForecastTableCellTest, TheSettingsButtonFollowsTheRowsWidth) {
    const auto cell = makeCell({forecastStep({.wind = 5, .direction = 10})});
    // Filled a second time with a page 1024 wide, while the row's frame is still 375. A button
    // placed from the page's width alone would miss the positions below.
    cell->setTableCell({forecastStep({.wind = 5, .direction = 10})}, {0, 0, 1024, 748});
    for (const double width : {864.0, 768.0, 1024.0, 375.0}) {
        SCOPED_TRACE(width);
        cell->setFrame({0, 0, width, 620});
        cell->layoutIfNeeded();
        // The button is 28 wide and keeps 9.5 points from the right edge, together 37.5. The
        // widths go down and up again, so the position must be worked out anew at each layout.
        EXPECT_EQ(cell->settingsButton()->frame(), (gfx::Rect{width - 37.5, 9.5, 28, 28}));
    }
}

TEST_F(StationForecastTableCellTest, AnEmptyListDrawsNothingAndTheButtonAsksTheHostForSettings) {
    const auto empty = makeCell({});
    // Without steps no scroll view is made, so callers have to test it for null. The settings
    // button exists even then, at its usual place, but is disabled.
    EXPECT_FALSE(empty->forecastTableScrollView());
    ASSERT_TRUE(empty->settingsButton());
    EXPECT_FALSE(empty->settingsButton()->isEnabled());
    EXPECT_EQ(empty->settingsButton()->frame(), (gfx::Rect{375 - 37.5, 9.5, 28, 28}));

    const auto cell = makeCell({forecastStep({.wind = 5, .direction = 10})});
    EXPECT_TRUE(cell->settingsButton()->isEnabled());
    std::vector<std::string> posted;
    int observer = 0;
    // The address of a local variable serves as the observer's identity. The callback writes to
    // the local vector by reference, so it has to be removed before the test ends.
    fnd::NotificationCenter::defaultCenter().addObserver(
        &observer, "detailPage",
        [&](const fnd::Notification& n) { posted.push_back(fnd::textValue(n.object).value_or("")); });
    cell->settingsButton()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    fnd::NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_EQ(posted, (std::vector<std::string>{"presentSettings"}));

    // Before a reload the host takes the table away; the label column stays.
    cell->cleanupForecastTableCell();
    for (const auto& view : cell->contentView()->subviews()) {
        EXPECT_NE(view->className(), "ScrollView");
    }
    EXPECT_TRUE(cell->verticalAxis()->superview());
}

// A host that cannot load the forecast fills its kept cell again without
// steps: the message and Retry take the table's place, the label column of
// the steps before goes with them, and both come back with new steps.
TEST_F(StationForecastTableCellTest, AFailureTakesTheStepsPlaceAndItsRetryAsksTheHost) {
    const StationForecastTableCell::Steps steps{forecastStep({.wind = 5, .direction = 10})};
    const auto cell = makeCell(steps);
    ASSERT_TRUE(cell->verticalAxis());
    int retries = 0;
    // The order a host follows on failure: take the old table away, fill with no steps, then set
    // the failure handler. The layout afterwards gives the message its frame, which is read below.
    cell->cleanupForecastTableCell();
    cell->setTableCell({}, {0, 0, 375, 667});
    cell->setLoadFailure([&retries] { ++retries; });
    cell->layoutIfNeeded();

    const auto& failure = cell->loadFailureView();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->superview(), cell->contentView());
    EXPECT_FALSE(failure->isHidden());
    EXPECT_EQ(failure->messageLabel()->text(), "The forecast could not be loaded.");
    EXPECT_TRUE(cell->verticalAxis()->isHidden()) << "no label column beside the message";
    const gfx::Rect area = failure->frame();
    EXPECT_GE(area.minY(), cell->settingsButton()->frame().minY());
    EXPECT_LE(area.maxX(), 375);
    // The message has to fit into the height a row has before any forecast has set another.
    EXPECT_LE(area.maxY(), StationForecastTableViewController::kInitialRowHeight);
    failure->retryButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(retries, 1);

    // Clearing the handler comes before the new fill. The view is taken out of the cell but stays
    // alive, since it is asked for its superview below.
    cell->setLoadFailure(nullptr);
    cell->setTableCell(steps, {0, 0, 375, 667});
    EXPECT_FALSE(failure->superview());
    EXPECT_FALSE(cell->verticalAxis()->isHidden());
    EXPECT_TRUE(cell->forecastTableScrollView() && cell->forecastTableScrollView()->superview());
}

TEST_F(StationForecastTableCellTest, AStepWithoutALocalDateSendsTheTimeBugLineAndTheTableGoesOn) {
    ScopedDeviceZone zone("Australia/Sydney");
    // The server has to be running before the cell is made, because filling the cell is what sends
    // the log line.
    velmora::test::StandinServer standin;
    KRAPI::sharedKRAPI()->saveSettingsValue("token-1", "tl_token");
    const auto cell = makeCell({
        forecastStep({.local = "2026-12-14 10:00:00", .wind = 5}),
        forecastStep({.local = "garbled", .wind = 6, .utc = "2026-12-13 23:00:00+0000"}),
        forecastStep({.local = "2026-12-14 12:00:00", .wind = 7}),
    });
    // The line is sent without anyone waiting for the reply, so the test lets pending requests
    // finish before it reads what the server received.
    net::HttpClient::waitForForgottenRequests();
    const auto lines = standin.server().service<standin::LogService>()->lines();
    // Exactly one line for the one garbled step, even though the cell is both filled and laid out.
    // Its message joins the step's UTC time and the device's zone, and the token is the value
    // saved above.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, "modelTimeBug");
    EXPECT_EQ(lines[0].message, "2026-12-13 23:00:00+0000|Australia/Sydney");
    EXPECT_EQ(lines[0].token, "token-1");
    const auto found = columns(*cell);
    ASSERT_EQ(found.size(), 3u);
    // The step keeps its column but has no hour. It opens no band either, and the valid step after
    // it stays in the first one.
    EXPECT_FALSE(found[1]->hourOfDay().has_value());
    EXPECT_EQ(found[2]->hourOfDay(), 12);
    EXPECT_EQ(cell->forecastHeaders(), (std::vector<std::int64_t>{0}));
}

TEST_F(StationForecastTableCellTest, RendersBarsAndDayBandsInTheirColours) {
    ScopedDeviceZone zone("UTC");
    // Setting 1 is knots, the unit in which the colour expected below is reckoned: 23 × 0.868976
    // is about 19.99.
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wind_speed");
    setAdvanced(true);
    const auto cell = makeCell({
        forecastStep({.local = "2026-12-14 22:00:00",
                      .wind = 23,
                      .gust = 30,
                      .direction = 45,
                      .temperature = 50,
                      .pressure = 1012,
                      .cloud = 60,
                      .precipType = "none",
                      .totalPrecip = 0.25f,
                      .waveHeight = 5,
                      .waveDirection = 300,
                      .wavePeriod = 11,
                      .run = "06Z"}),
        forecastStep({.local = "2026-12-14 23:00:00",
                      .wind = 12,
                      .gust = 18,
                      .direction = 90,
                      .temperature = 55,
                      .pressure = 1008,
                      .cloud = 10,
                      .precipType = "rain",
                      .totalPrecip = 0.05f,
                      .waveHeight = 3,
                      .waveDirection = 290,
                      .wavePeriod = 10,
                      .run = "06Z"}),
        forecastStep({.local = "2026-12-15 00:00:00",
                      .wind = 4,
                      .gust = 6,
                      .direction = 120,
                      .temperature = 48,
                      .pressure = 1004,
                      .cloud = 90,
                      .precipType = "none",
                      .totalPrecip = 0,
                      .waveHeight = 2,
                      .waveDirection = 280,
                      .wavePeriod = 9,
                      .run = "06Z"}),
    });
    // Rendered at two pixels to the point, so every sampled point below is multiplied by 2.
    const auto image = ui::Renderer(2).render(*cell);
    ASSERT_TRUE(image);
    const auto path = std::filesystem::path(home_->path()) / "forecast-table.png";
    EXPECT_TRUE(image->writePng(path));
    // 23 mph is 20 kts: the wind bar of the first column (scroll view at 40,
    // wind group at 85, bar ending at 195) has the colour of 19–20.
    EXPECT_TRUE(velmora::test::pixelIs(*image, (40 + 15) * 2, 190 * 2, gfx::Color::withRGB255(255, 202, 9)))
        << velmora::test::describePixel(*image, 110, 380);
    // The first band is light grey, the second (from column 2, x 62) grey.
    EXPECT_TRUE(velmora::test::pixelIs(*image, (40 + 40) * 2, 41 * 2, gfx::Color::withWhite(2.0 / 3)))
        << velmora::test::describePixel(*image, 160, 82);
    // x = 250 is to the right of all three columns, but the second band's block begins at 67 and
    // is 800 wide, so its grey still shows there. y = 41 falls inside the upper blocks, which span
    // 3.5 to 43.5.
    EXPECT_TRUE(velmora::test::pixelIs(*image, (40 + 250) * 2, 41 * 2, gfx::Color::withWhite(0.5)))
        << velmora::test::describePixel(*image, 580, 82);
}

} // namespace forecast_table_cell_test
