/*
 * Checks a row of the spot lists from three sides: what updateSpot puts into its labels, arrow and
 * gauge, how its parts are laid out at the widths and in the editing state a list gives it, and
 * which graphs it fetches and lets land. A record made by spotFromRow goes into updateSpot, whose
 * second argument shows the distance and whose third asks for the preview graph. Units come from
 * the shared KRAPI and the idiom from Device, so tests set them before filling or making a row.
 * Pictures arrive in the background and are read after waitForBackgroundWork.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/lists/KRGaugeView.h"
#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/lists/KRSpotValueFormatter.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "ListsScreenTest.h"
#include "SpotRowFactory.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace spot_row_cell_test {

using velmora::test::spotFromRow;

constexpr double kRowWidth = 320;

// The row is made for the idiom set at that moment, so a test that wants the tablet's forecast
// bars sets the idiom before calling this.
std::shared_ptr<KRSpotTableCell> makeRow() {
    return KRSpotTableCell::initWithDataManager(KRAPI::sharedKRAPI(), "spotTableViewCell",
                                                {0, 0, kRowWidth, 80});
}

// Reads the green channel as the grey level from 0 to 255. Rounding matters: 41 / 255.0 times 255
// may fall just short of 41, and a plain cast would then give 40. x and y are pixels, so a picture
// rendered at scale 2 needs its points doubled.
int greyAt(const gfx::Image& image, int x, int y) {
    return static_cast<int>(std::lround(image.colorAtPixel(x, y).green() * 255));
}

// The widths a list gives its rows: a phone's and a tablet's, upright and
// turned, a tablet's beside the advertising column; and whether a long wind
// line fits whole there.
struct RowWidth {
    const char* name;
    fnd::DeviceIdiom idiom;
    fnd::InterfaceOrientation orientation;
    double rowWidth;
    bool windLineWhole;
};

const std::vector<RowWidth>& rowWidths() {
    const auto upright = fnd::InterfaceOrientation::Portrait;
    const auto sideways = fnd::InterfaceOrientation::LandscapeLeft;
    static const std::vector<RowWidth> widths = {
        {"phone", fnd::DeviceIdiom::Phone, upright, 320, false},
        {"phone sideways", fnd::DeviceIdiom::Phone, sideways, 568, true},
        // The age or the clock's time takes its room beside the forecast bars.
        {"tablet", fnd::DeviceIdiom::Tablet, upright, 768, false},
        {"tablet sideways, beside the advertising column", fnd::DeviceIdiom::Tablet, sideways, 864, true},
        {"tablet sideways", fnd::DeviceIdiom::Tablet, sideways, 1024, true},
    };
    return widths;
}

// A row as a list on that device, held that way up, makes it.
std::shared_ptr<KRSpotTableCell> rowOnTheDevice(const RowWidth& width) {
    // Both are set before the row is made, because the making decides its parts: a phone's row
    // gets no forecast view. The function leaves the device as it set it; each test that calls it
    // therefore holds a HeldDevice with an upright phone.
    fnd::Device::setIdiom(width.idiom);
    fnd::Device::setStatusBarOrientation(width.orientation);
    return KRSpotTableCell::initWithDataManager(KRAPI::sharedKRAPI(), "spotTableViewCell",
                                                {0, 100, width.rowWidth, 80});
}

class KRSpotTableCellTest : public velmora::test::ListsScreenTest {
protected:
    void SetUp() override {
        ListsScreenTest::SetUp();
        // Distance 0 is kilometres and temperature 1 is Fahrenheit. The expected texts, such as
        // "Dist: 12 km" and "58°F", rest on these, and a test wanting miles saves 1 after this.
        api->saveSettingsValue(0, "units_distance");
        api->saveSettingsValue(1, "units_temperature");
    }

    // As the favourites list edits its rows: delete and reorder controls.
    static void editAsTheFavouritesList(KRSpotTableCell& row) {
        row.applyTableSettings(ui::TableViewCellSeparatorStyle::SingleLine, gfx::Color::whiteColor(), {},
                               ui::TableViewCellEditingStyle::Delete);
        row.setShowsReorderControl(true);
        row.setEditing(true, true);
        advance(1);
    }

    std::shared_ptr<KRAPI> api = KRAPI::sharedKRAPI();
};

// Nothing is filled in and no layout pass is run: the frames read here are the ones the making of
// the row leaves.
TEST_F(KRSpotTableCellTest, AFreshRowShowsNoSpotAndNoWindNumber) {
    const auto row = makeRow();
    EXPECT_EQ(row->spot(), nullptr);
    EXPECT_TRUE(row->windSpeedLabel()->isHidden());
    EXPECT_EQ(row->reuseIdentifier(), "spotTableViewCell");
    EXPECT_EQ(row->tableIndicator()->frame(), gfx::Rect(kRowWidth - 20, 33, 10, 15));
    EXPECT_EQ(row->windstationName()->frame(), gfx::Rect(95, 6, 170, 22));
    EXPECT_EQ(row->windSpeedLabel()->frame(), gfx::Rect(130, 49, 160, 22));
    EXPECT_EQ(row->experimentalLabel()->text(), "Experimental");
    EXPECT_EQ(row->forecastImageView(), nullptr) << "a phone has no bar graph";
}

TEST_F(KRSpotTableCellTest, FillsTheRowFromTheSpot) {
    struct Case {
        const char* name;
        fnd::Value row;
        std::string windNumber;
        bool windNumberHidden;
        std::string arrowImage;
        bool experimental;
        // Shares of a full scale of 20: an average of 12.5 gives 12.5 / 20 = 0.625 and a lull of 8
        // gives 0.4, while a gust of 30 stops at 1.
        float progress, lull, gust;
    };
    // A direction chooses an arrow over a dot; provider 1 turns either into the premium image,
    // spot_status 7 marks a reading as late and 4 a station as down, and types 100 and 101 take
    // the nowcast arrow. A down station's gauge does not follow its reading: 9 and 14 would be
    // 0.45 and 0.7, yet 0 and 0.1 are expected. The speed of 1e30 has to be caught before it
    // becomes an integer, since converting a value out of range is undefined in C++.
    const std::vector<Case> cases = {
        {"rounds half up",
         {{"avg", 12.5}, {"lull", 8}, {"gust", 30}, {"dir", 90}},
         "13",
         false,
         "cell_arrow_standard.png",
         false,
         0.625f,
         0.4f,
         1.0f},
        {"below a half rounds down",
         {{"avg", 12.49}, {"dir", 90}},
         "12",
         false,
         "cell_arrow_standard.png",
         false,
         12.49f / 20,
         0,
         0},
        {"no reading shows 0", {{"name", "Quiet"}}, "0", false, "cell_dot_pdd.png", false, 0, 0, 0},
        {"a speed no integer holds shows as none, its gauge empty",
         {{"avg", 1e30}, {"dir", 90}},
         "0",
         false,
         "cell_arrow_standard.png",
         false,
         0,
         0,
         0},
        {"late without direction",
         {{"avg", 4}, {"spot_status", 7}},
         "4",
         false,
         "cell_dot_pdd_late.png",
         false,
         0.2f,
         0,
         0},
        {"own network without direction",
         {{"avg", 4}, {"provider", 1}},
         "4",
         false,
         "cell_dot_premium.png",
         false,
         0.2f,
         0,
         0},
        {"own network with direction",
         {{"avg", 4}, {"provider", 1}, {"dir", 10}},
         "4",
         false,
         "cell_arrow_premium.png",
         false,
         0.2f,
         0,
         0},
        {"down station",
         {{"avg", 9}, {"gust", 14}, {"dir", 200}, {"spot_status", 4}},
         "9",
         true,
         "cell_down_standard.png",
         false,
         0,
         0,
         0.1f},
        {"nowcast point",
         {{"avg", 6}, {"dir", 45}, {"type", 100}},
         "6",
         false,
         "cell_arrow_nowcast",
         true,
         0.3f,
         0,
         0},
        {"user-defined spot",
         {{"avg", 6}, {"dir", 45}, {"type", 101}, {"fav_spot_id", 9001}},
         "6",
         false,
         "cell_arrow_nowcast",
         true,
         0.3f,
         0,
         0},
    };
    // One row goes through all the cases, as a reused row does, so a case also shows that the one
    // before left nothing behind: the nowcast point after the down station must have its number
    // visible again.
    const auto row = makeRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spot = spotFromRow(c.row);
        row->updateSpot(spot, true, false);
        EXPECT_EQ(row->spot(), spot);
        EXPECT_EQ(row->windstationName()->text(), spot->name().value_or(""));
        EXPECT_EQ(row->windSpeedLabel()->text(), c.windNumber);
        EXPECT_EQ(row->windSpeedLabel()->isHidden(), c.windNumberHidden);
        EXPECT_EQ(row->arrowImageName(), c.arrowImage);
        EXPECT_EQ(row->experimentalLabel()->isHidden(), !c.experimental);
        EXPECT_EQ(row->avgSpeedPercentage()->isHidden(), c.experimental);
        EXPECT_FLOAT_EQ(static_cast<float>(row->avgSpeedPercentage()->progress()), c.progress);
        EXPECT_FLOAT_EQ(row->avgSpeedPercentage()->minProgress(), c.lull);
        EXPECT_FLOAT_EQ(row->avgSpeedPercentage()->maxProgress(), c.gust);
        // Compared with the formatter's own result, so this only shows that the row passes the
        // text on; the words themselves are spelt out in other tests below.
        EXPECT_EQ(row->valuesLabel()->text(), KRSpotValueFormatter::valueStringForSpot(*spot, *api, false));
        EXPECT_FALSE(row->activityIndicator()->isAnimating()) << "no graph was asked for";
    }
    // Turned to the reading's direction, or a quarter turn while down.
    row->updateSpot(spotFromRow({{"avg", 3}, {"dir", 90}}), true, false);
    // In a turn's matrix a is the cosine and b the sine of the angle, so 90 degrees gives b = 1
    // and 180 gives a = -1. The down station reports 180 and still has b = 1, its fixed quarter
    // turn. The tolerance takes up the rounding of pi.
    EXPECT_NEAR(row->arrowImage()->transform().b, 1.0, 1e-9);
    row->updateSpot(spotFromRow({{"avg", 3}, {"dir", 180}, {"spot_status", 4}}), true, false);
    EXPECT_NEAR(row->arrowImage()->transform().b, 1.0, 1e-9);
    row->updateSpot(spotFromRow({{"avg", 3}, {"dir", 180}}), true, false);
    EXPECT_NEAR(row->arrowImage()->transform().a, -1.0, 1e-9);
}

TEST_F(KRSpotTableCellTest, DistanceInTheUsersUnitStandsUnderTheAge) {
    struct Case {
        const char* name;
        int unit;
        double kilometres;
        bool shown;
        std::string expected;
    };
    // 16.09344 km / 1.609344 is 10 miles. The 0.6 mile case would round to "1 mi", but a distance
    // below one unit is left out; the empty text there also shows that the distance of the case
    // before is cleared.
    const std::vector<Case> cases = {
        {"kilometres", 0, 12.4, true, "Dist: 12 km"},
        {"miles", 1, 16.09344, true, "Dist: 10 mi"},
        {"under one unit", 1, 0.6 * 1.609344, true, ""},
        {"not asked for", 0, 12.4, false, ""},
    };
    const auto row = makeRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api->saveSettingsValue(c.unit, "units_distance");
        row->updateSpot(spotFromRow({{"avg", 3}, {"distance", c.kilometres}}), c.shown, false);
        EXPECT_EQ(row->distanceLabel()->text(), c.expected);
        EXPECT_EQ(row->windstationName()->frame().width(), KRSpotTableCell::kNameWidth)
            << "the distance leaves the name's line to the name and the age";
        EXPECT_EQ(row->distanceLabel()->frame().minY(), KRSpotTableCell::kDistanceTop);
        EXPECT_EQ(row->distanceLabel()->frame().maxX(), row->timeLabel()->frame().maxX());
    }
}

// The age on the name's line and the distance under it stand against the
// row's right edge; the name, the wind line and a tablet's forecast bars end
// before them, at every width a list gives its rows (upright, turned, beside
// the advertising column) and while the list is edited. A tablet's wind
// line takes what a row wider than an upright tablet's has.
TEST_F(KRSpotTableCellTest, TheAgeAndTheDistanceStandClearOfTheRestOfTheRow) {
    // Each case holds the device its own way.
    const velmora::test::HeldDevice phone(fnd::DeviceIdiom::Phone, fnd::InterfaceOrientation::Portrait);
    // In miles the distance of 37 km is 22.99, shown as "Dist: 23 mi".
    api->saveSettingsValue(1, "units_distance");
    const auto spot = spotFromRow({{"name", "Saint Tamena Lighthouse"},
                                   {"timestamp", "2026-12-14 10:00:00+0000"},
                                   {"avg", 16},
                                   {"gust", 24},
                                   {"dir", 247},
                                   {"wind_desc", "WSW 16 mph, gusting 24, steady"},
                                   {"atemp", 52},
                                   {"distance", 37}});
    for (const RowWidth& c : rowWidths()) {
        for (const bool editing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (editing ? ", editing" : ""));
            const auto row = rowOnTheDevice(c);
            row->updateSpot(spot, true, false);
            // An empty label cannot collide with anything, so the layout check below would mean
            // little unless both texts are there.
            ASSERT_EQ(row->distanceLabel()->text(), "Dist: 23 mi");
            ASSERT_NE(row->timeLabel()->text().find(" ago"), std::string::npos);
            // A phone's row has no forecast view and skips this. On a tablet any picture will do:
            // it gives the bars something to show without waiting for a fetch.
            if (const auto& bars = row->forecastImageView()) {
                bars->setImage(gfx::Image::named("background-tile"));
            }
            const auto window = showWindow();
            window->addSubview(row);
            if (editing) {
                editAsTheFavouritesList(*row);
            }
            window->layoutIfNeeded();
            const auto findings = ui::Driver(window).checkLayout();
            EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
            if (!editing) {
                // The table's answer is for a row out of editing; EditingKeepsWhatTheWindLineShows
                // covers the other state.
                EXPECT_EQ(!row->valuesLabel()->isTruncated(), c.windLineWhole) << row->valuesLabel()->text();
            }
        }
    }
}

// The name and the wind line take what room the row has and, where that is
// not enough (a phone's narrow row), end in an ellipsis by design: a row of
// a long name, a full wind line and the time beside the name passes the
// layout check either way.
TEST_F(KRSpotTableCellTest, TheNameAndWindLineTakeTheRowsRoomOrEndInAnEllipsis) {
    const velmora::test::HeldDevice phone(fnd::DeviceIdiom::Phone, fnd::InterfaceOrientation::Portrait);
    for (const RowWidth& c : rowWidths()) {
        SCOPED_TRACE(c.name);
        const auto row = rowOnTheDevice(c);
        api->saveSettingsValue(1, "time_display");
        row->updateSpot(spotFromRow({{"name", "Saint Tamena Lighthouse"},
                                     {"timestamp", "2026-12-14 10:00:00+0000"},
                                     {"avg", 16},
                                     {"gust", 20},
                                     {"dir", 314},
                                     {"wind_desc", "NW 16 mph, gusting 20"},
                                     {"atemp", 52}}),
                        true, false);
        // Made of wind_desc, the direction in brackets and the temperature. Whether the line is
        // cut depends on its length, so the exact text is settled before windLineWhole is
        // compared.
        ASSERT_EQ(row->valuesLabel()->text(), "NW 16 mph, gusting 20 (314°)  52°F");
        ASSERT_FALSE(row->timeLabel()->text().empty());
        const auto window = showWindow();
        window->addSubview(row);
        const auto findings = ui::Driver(window).checkLayout();
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
        EXPECT_EQ(!row->valuesLabel()->isTruncated(), c.windLineWhole);
    }
}

// A row made at one width and then given another (a list turned while it
// shows, a row reused after a turn) lays its parts out as a row made at the
// new width does: the age and the distance against its right edge, the
// disclosure mark at the edge, the name and the wind line up to them.
TEST_F(KRSpotTableCellTest, ARowGivenAnotherWidthLaysItsPartsOutForIt) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        double made;
        double turned;
    };
    // The idiom outlives the test, so the guard puts the phone back however the test ends; the
    // loop below changes it for each case.
    const fnd::ScopeGuard phone([] { fnd::Device::setIdiom(fnd::DeviceIdiom::Phone); });
    for (const Case& c : {Case{"a tablet's list turned upright", fnd::DeviceIdiom::Tablet, 864, 768},
                          Case{"a tablet's list turned sideways", fnd::DeviceIdiom::Tablet, 768, 864},
                          Case{"a phone turned sideways", fnd::DeviceIdiom::Phone, 320, 568},
                          Case{"a phone turned upright", fnd::DeviceIdiom::Phone, 568, 320}}) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.idiom);
        const auto spot = spotFromRow({{"name", "Saint Tamena Lighthouse"},
                                       {"timestamp", "2026-12-14 10:00:00+0000"},
                                       {"avg", 16},
                                       {"dir", 314},
                                       {"wind_desc", "NW 16 mph, gusting 20"},
                                       {"atemp", 52},
                                       {"distance", 12.4}});
        // Two rows of the same spot: one made at the old width and then resized, the other made at
        // the new width to compare with.
        const auto turned =
            KRSpotTableCell::initWithDataManager(api, "spotTableViewCell", {0, 0, c.made, 80});
        turned->updateSpot(spot, true, false);
        turned->setFrame({0, 0, c.turned, 80});
        turned->layoutIfNeeded();
        const auto made =
            KRSpotTableCell::initWithDataManager(api, "spotTableViewCell", {0, 0, c.turned, 80});
        made->updateSpot(spot, true, false);
        made->layoutIfNeeded();
        EXPECT_EQ(turned->timeLabel()->frame(), made->timeLabel()->frame());
        EXPECT_EQ(turned->distanceLabel()->frame(), made->distanceLabel()->frame());
        EXPECT_EQ(turned->tableIndicator()->frame(), made->tableIndicator()->frame());
        EXPECT_EQ(turned->windstationName()->frame(), made->windstationName()->frame());
        EXPECT_EQ(turned->valuesLabel()->frame(), made->valuesLabel()->frame());
        // The comparisons above would pass if both rows were wrong in the same way, so two edges
        // are checked against the width itself: at 768 the age ends at 763 and the mark starts at
        // 748.
        EXPECT_EQ(turned->timeLabel()->frame().maxX(), c.turned - 5);
        EXPECT_EQ(turned->tableIndicator()->frame().minX(), c.turned - 20);
    }
}

// Editing makes room for its controls, not at the wind line's cost: the
// line shows in editing all that it shows out of it, its direction with it,
// and a tablet's forecast bars, narrower then, keep clear of it and of the
// age.
TEST_F(KRSpotTableCellTest, EditingKeepsWhatTheWindLineShows) {
    const velmora::test::HeldDevice phone(fnd::DeviceIdiom::Phone, fnd::InterfaceOrientation::Portrait);
    const auto spot = spotFromRow({{"name", "Saint Tamena Lighthouse"},
                                   {"timestamp", "2026-12-14 10:00:00+0000"},
                                   {"avg", 13},
                                   {"gust", 21},
                                   {"dir", 310},
                                   {"wind_desc", "NW 13 mph, gusting 21"}});
    for (const RowWidth& c : rowWidths()) {
        SCOPED_TRACE(c.name);
        const auto row = rowOnTheDevice(c);
        row->updateSpot(spot, true, false);
        if (const auto& bars = row->forecastImageView()) {
            bars->setImage(gfx::Image::named("background-tile"));
        }
        const auto window = showWindow();
        window->addSubview(row);
        window->layoutIfNeeded();
        const auto& line = *row->valuesLabel();
        ASSERT_TRUE(line.text().starts_with("NW 13 mph, gusting 21 (310°)")) << line.text();
        // Each row is measured against itself and not against windLineWhole: this wind line has no
        // temperature, so it is shorter than those of the other tests and fits on an upright
        // tablet where they are cut.
        const bool wholeOutOfEditing = !line.isTruncated();

        editAsTheFavouritesList(*row);
        window->layoutIfNeeded();
        EXPECT_EQ(!line.isTruncated(), wholeOutOfEditing) << line.frame().width();
        if (const auto& bars = row->forecastImageView()) {
            EXPECT_TRUE(wholeOutOfEditing) << "the tablet's line fits beside the bars out of editing";
            const auto& age = *row->timeLabel();
            // Bars, wind line and age need not share a parent view, so their rectangles are
            // brought into the row's coordinates first. textRect is the text as drawn; a label's
            // own frame can reach further than the words.
            const gfx::Rect barsInRow = bars->convertRectToView(bars->bounds(), row.get());
            EXPECT_GT(barsInRow.minX(), line.convertRectToView(line.textRect(), row.get()).maxX());
            EXPECT_LT(barsInRow.maxX(), age.convertRectToView(age.textRect(), row.get()).minX());
        }
        const auto findings = ui::Driver(window).checkLayout();
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
    }
}

TEST_F(KRSpotTableCellTest, TimeIsTheAgeUnlessTheSettingAsksForTheClock) {
    const auto spot = spotFromRow({{"avg", 3}, {"timestamp", "2026-12-14 10:00:00+0000"}});
    const auto row = makeRow();
    // No setting, the number 0 and the string "0" all mean the age. The first is made by removing
    // the key, since it stands for a setting that was not saved.
    for (const auto& setting : {fnd::Value(), fnd::Value(0), fnd::Value("0")}) {
        SCOPED_TRACE(setting.dump());
        if (setting.is_null()) {
            api->removeSettingsKey("time_display");
        } else {
            api->saveSettingsValue(setting, "time_display");
        }
        row->updateSpot(spot, false, false);
        EXPECT_NE(row->timeLabel()->text().find(" ago"), std::string::npos) << row->timeLabel()->text();
    }
    api->saveSettingsValue(1, "time_display");
    row->updateSpot(spot, false, false);
    // With "?" as the fallback, a record without a time would fail here instead of matching an
    // empty label.
    EXPECT_EQ(row->timeLabel()->text(), spot->observation()->timestampString().value_or("?"));
}

TEST_F(KRSpotTableCellTest, ColoursFollowTheNetworkAndTheSelection) {
    const auto row = makeRow();
    row->updateSpot(spotFromRow({{"avg", 3}, {"dir", 1}, {"provider", 1}}), false, false);
    EXPECT_EQ(row->windSpeedLabel()->textColor(), gfx::Color::withRGB255(210, 180, 0));
    EXPECT_EQ(row->windstationName()->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(row->valuesLabel()->textColor(), gfx::Color::withWhite(193 / 255.0));
    // Selecting puts dark text over the network's colours. Deselecting has to bring back the gold
    // of provider 1 for the number, and not the white of the name.
    row->setSelected(true, false);
    EXPECT_EQ(row->windstationName()->textColor(), gfx::Color::withWhite(30 / 255.0));
    EXPECT_EQ(row->windSpeedLabel()->textColor(), gfx::Color::withWhite(30 / 255.0));
    EXPECT_EQ(row->timeLabel()->textColor(), gfx::Color::withWhite(51 / 255.0));
    row->setSelected(false, false);
    EXPECT_EQ(row->windSpeedLabel()->textColor(), gfx::Color::withRGB255(210, 180, 0));
    EXPECT_EQ(row->timeLabel()->textColor(), gfx::Color::withWhite(193 / 255.0));

    row->updateSpot(spotFromRow({{"avg", 3}, {"type", 100}}), false, false);
    EXPECT_EQ(row->windSpeedLabel()->textColor(), gfx::Color::withRGB255(147, 165, 212));
}

TEST_F(KRSpotTableCellTest, EditingMakesRoomForTheControls) {
    const auto row = makeRow();
    row->updateSpot(spotFromRow({{"avg", 3}}), false, false);
    // Taken before editing starts, because editing can narrow the content view. With a width of
    // 320 the age starts at 320 - 185 = 135, and at 135 + 42 = 177 while editing.
    const double width = row->contentView()->bounds().width();
    row->setEditing(true, true);
    EXPECT_EQ(row->leftAccessoryView()->alpha(), 0);
    EXPECT_EQ(row->dataMainView()->frame().origin.x, -74);
    EXPECT_EQ(row->timeLabel()->frame().origin.x, width - 185 + 42);
    row->setEditing(false, true);
    EXPECT_EQ(row->leftAccessoryView()->alpha(), 1);
    EXPECT_EQ(row->dataMainView()->frame().origin.x, 0);
    EXPECT_EQ(row->timeLabel()->frame().origin.x, width - 185);
    advance(1);
}

// The gauge as drawn: the fill up to the average, the gust chevron beyond
// it on the dark track and the lull chevron inside the fill.
TEST_F(KRSpotTableCellTest, GaugeDrawsFillAndMarkers) {
    // At scale 1 a pixel is a point, and y = 8 is the middle of the 16 high gauge. The fill ends
    // at 0.5 * 136 = 68, so x = 20 lies in it and x = 120 on the bare track. The gust mark stands
    // at 0.75 * 136 = 102 and the lull mark at 0.25 * 136 = 34.
    const auto gauge = KRGaugeView::initKrGauge();
    gauge->setFrame({0, 0, 136, 16});
    gauge->setProgress(0.5);
    gauge->setMinProgress(0.25f);
    gauge->setMaxProgress(0.75f);
    const auto image = ui::Renderer(1).render(*gauge);
    ASSERT_TRUE(image);
    const int fill = greyAt(*image, 20, 8);
    const int track = greyAt(*image, 120, 8);
    EXPECT_GT(fill, 150) << "the fill's light band";
    EXPECT_LT(track, 80) << "the dark track";
    EXPECT_GT(greyAt(*image, 101, 8), track + 40) << "the gust chevron's tip";
    // The tip is thin and may fall on any of three pixels, so the darkest of them is taken.
    const int lull = std::min({greyAt(*image, 34, 8), greyAt(*image, 35, 8), greyAt(*image, 36, 8)});
    EXPECT_LT(lull, fill - 30) << "the lull chevron's tip";

    // A gust not above the lull draws neither chevron.
    gauge->setMaxProgress(0.25f);
    const auto plain = ui::Renderer(1).render(*gauge);
    EXPECT_NEAR(greyAt(*plain, 101, 8), greyAt(*plain, 120, 8), 2);
    EXPECT_NEAR(greyAt(*plain, 35, 8), greyAt(*plain, 20, 8), 2);
}

class KRSpotTableCellGraphTest : public KRSpotTableCellTest {
protected:
    std::shared_ptr<KRSpot> standinStation() {
        const auto stations = stationsNear(37.8, -122.45, 40);
        EXPECT_FALSE(stations.empty());
        const auto& record = *stations.front();
        return spotFromRow({{"spot_id", record.id},
                            {"name", record.name},
                            {"provider", record.provider},
                            {"avg", 12.5},
                            {"lull", 6},
                            {"gust", 16},
                            {"dir", 270},
                            {"wind_desc", "W 13 mph"},
                            {"atemp", 58},
                            {"distance", 12.4}});
    }
};

TEST_F(KRSpotTableCellGraphTest, FetchesItsPreviewGraphAndRendersWithItsGauge) {
    api->saveSettingsValue(1, "units_wind_speed");
    const auto row = makeRow();
    const auto spot = standinStation();
    row->updateSpot(spot, true, true);
    EXPECT_TRUE(row->activityIndicator()->isAnimating());
    ASSERT_TRUE(waitForBackgroundWork());
    ASSERT_TRUE(row->previewGraphImageView()->image());
    EXPECT_FALSE(row->activityIndicator()->isAnimating());

    const auto sent = server().recordedRequests("/krengine/rest/graph/getGraph");
    ASSERT_EQ(sent.size(), 1u);
    const auto& query = sent[0];
    EXPECT_EQ(query.queryValue("spot_id"), std::to_string(spot->spotID()));
    // A station is asked for by spot_id alone; a user-defined spot goes by fav_spot_id instead, as
    // the next test shows.
    EXPECT_FALSE(query.hasQuery("fav_spot_id"));
    EXPECT_EQ(query.queryValue("type"), "line1");
    EXPECT_EQ(query.queryValue("graph_width"), "800");
    EXPECT_EQ(query.queryValue("graph_height"), "650");
    EXPECT_EQ(query.queryValue("scale"), "0.2");
    EXPECT_EQ(query.queryValue("units_wind"), "kts");
    EXPECT_EQ(query.queryValue("units_distance"), "km");
    EXPECT_EQ(query.queryValue("units_temp"), "f");
    EXPECT_EQ(query.queryValue("time_start_offset_hours"), "-6");
    EXPECT_EQ(query.queryValue("time_end_offset_hours"), "6");
    EXPECT_EQ(query.queryValue("hide_arrows"), "true");
    EXPECT_EQ(query.queryValue("color_graph_bg"), "0x00ffffff");

    // The same spot again keeps its picture while a new one is fetched.
    row->updateSpot(spot, true, true);
    EXPECT_TRUE(row->previewGraphImageView()->image());
    EXPECT_FALSE(row->activityIndicator()->isAnimating());
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(server().recordedRequests("/krengine/rest/graph/getGraph").size(), 2u);

    row->setBackgroundColor(gfx::Color::withWhite(41 / 255.0));
    const auto image = ui::Renderer(2).render(*row);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->writePng(std::filesystem::path(::testing::TempDir()) / "velmora-spot-row.png"));
    // The gauge at (160, 51, 136, 16): filled to 12.5 / 20 of its width.
    const int fill = greyAt(*image, (160 + 30) * 2, (51 + 8) * 2);
    // The fill ends at 160 + 0.625 * 136 = 245. The two samples, at 190 and 285, keep clear of the
    // lull mark at 160 + 40.8 and of the gust mark at 160 + 108.8, and are doubled because the
    // picture has scale 2.
    const int track = greyAt(*image, (160 + 125) * 2, (51 + 8) * 2);
    EXPECT_GT(fill, 130);
    EXPECT_LT(track, 80);
    // The preview graph is drawn where its view stands.
    bool drawn = false;
    // Walks the view's area one point at a time and stops at the first pixel more than 30 levels
    // away from the background's 41.
    for (int x = 3 * 2; x < 83 * 2 && !drawn; x += 2) {
        for (int y = 12 * 2; y < 76 * 2 && !drawn; y += 2) {
            drawn = std::abs(greyAt(*image, x, y) - 41) > 30;
        }
    }
    EXPECT_TRUE(drawn) << "the preview graph shows";
    EXPECT_EQ(row->windSpeedLabel()->text(), "13");
    EXPECT_EQ(row->valuesLabel()->text(), "W 13 mph (270°)  58°F");
    EXPECT_EQ(row->distanceLabel()->text(), "Dist: 12 km");
}

TEST_F(KRSpotTableCellGraphTest, AUserDefinedSpotAsksByItsFavouriteId) {
    const auto row = makeRow();
    // With spot_id 0 the record has no station to ask for, so the favourite's own id has to go
    // out.
    row->updateSpot(spotFromRow({{"avg", 3}, {"type", 101}, {"spot_id", 0}, {"fav_spot_id", 9001}}), false,
                    true);
    ASSERT_TRUE(waitForBackgroundWork());
    const auto sent = server().recordedRequests("/krengine/rest/graph/getGraph");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("fav_spot_id"), "9001");
    EXPECT_FALSE(sent[0].hasQuery("spot_id"));
}

// A reused row: the graph of the spot it showed before must not land on the
// spot it shows now, whichever answer comes last.
TEST_F(KRSpotTableCellGraphTest, AGraphForTheEarlierSpotIsDropped) {
    const auto row = makeRow();
    row->updateSpot(standinStation(), false, true);
    row->updateSpot(spotFromRow({{"avg", 3}, {"spot_id", 987654321}, {"name", "Gone"}}), false, true);
    ASSERT_TRUE(waitForBackgroundWork());
    // The second spot's id is expected to bring no picture, so one found here would be the first
    // spot's.
    EXPECT_EQ(row->previewGraphImageView()->image(), nullptr);
    EXPECT_FALSE(row->activityIndicator()->isAnimating());
}

// Storage for one spot that the next spot gets again once the first is
// gone, as a heap allocator may well do: two spots at one address. The
// allocator's copies keep the arena, which the spot's control block may
// outlive the test in a worker's hands.
struct OneSpotArena {
    alignas(std::max_align_t) unsigned char storage[4096];
    // Set while the block is handed out; it sends a second request to the heap until the first is
    // given back.
    bool taken = false;
};

// std::allocate_shared rebinds the allocator to its own block type, which needs the converting
// constructor. Copies share one arena, so they are equal and any of them can give back what
// another took.
template <class T> struct OneSpotAllocator {
    using value_type = T;
    explicit OneSpotAllocator(std::shared_ptr<OneSpotArena> arena) : arena(std::move(arena)) {}
    template <class U> OneSpotAllocator(const OneSpotAllocator<U>& other) : arena(other.arena) {}
    T* allocate(std::size_t count) {
        // A block too big for the arena, or one asked for while it is taken, comes from the heap,
        // so the test still runs when the addresses differ.
        if (!arena->taken && count * sizeof(T) <= sizeof(arena->storage)) {
            arena->taken = true;
            return reinterpret_cast<T*>(arena->storage);
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, std::size_t) {
        // The address tells where the block came from; the arena's bytes must not reach operator
        // delete.
        if (reinterpret_cast<unsigned char*>(pointer) == arena->storage) {
            arena->taken = false;
        } else {
            ::operator delete(pointer);
        }
    }
    template <class U> bool operator==(const OneSpotAllocator<U>& other) const {
        return arena == other.arena;
    }
    std::shared_ptr<OneSpotArena> arena;
};

// A graph fetched for a spot that is gone must not land on the next spot
// the row shows, even when that one took the gone spot's place in memory;
// nor does the spinner turn on for a fetch nobody waits for.
TEST_F(KRSpotTableCellGraphTest, AGraphForAGoneSpotDoesNotLandOnTheSpotAtItsAddress) {
    const auto picture = gfx::Image::filled({20, 20}, gfx::Color::withRGB255(200, 40, 40));
    server().setReply("/krengine/rest/graph/getGraph", standin::Reply{200, picture->pngData(), "image/png"});
    // Half a second is time enough to drop the first spot and show the next one before its graph
    // arrives.
    server().injectFault("/krengine/rest/graph/getGraph", standin::Fault{.delaySeconds = 0.5, .times = 1});

    const auto arena = std::make_shared<OneSpotArena>();
    const auto row = makeRow();
    auto gone = std::allocate_shared<KRSpot>(OneSpotAllocator<KRSpot>(arena));
    const void* goneAddress = gone.get();
    row->updateSpot(gone, false, true);
    ASSERT_TRUE(row->activityIndicator()->isAnimating());
    // The row holds the spot it shows, so it has to be given another one before gone.reset() can
    // let the spot go.
    row->updateSpot(spotFromRow({{"avg", 3}, {"name", "Between"}}), false, false);
    gone.reset();
    // allocate_shared puts the spot and its counts in one block, so a weak reference still held by
    // the fetch would keep the arena taken and send this spot to the heap. The failure message
    // says which of the two happened.
    const auto next = std::allocate_shared<KRSpot>(OneSpotAllocator<KRSpot>(arena));
    row->updateSpot(next, false, false);
    EXPECT_FALSE(row->activityIndicator()->isAnimating()) << "nothing loads for the new spot";

    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(row->previewGraphImageView()->image(), nullptr)
        << (next.get() == goneAddress ? "at the gone spot's address" : "elsewhere");
    EXPECT_FALSE(row->activityIndicator()->isAnimating());
}

// A list's refresh brings new records of the stations its rows show: their
// graphs stay up (no spinner) until the new pictures come. A row given
// another station drops both graphs at once, never showing that station's
// name over the graphs of the one before.
TEST_F(KRSpotTableCellGraphTest, ARefreshedRecordKeepsItsGraphsAnotherStationLosesThem) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    const fnd::ScopeGuard phone([] { fnd::Device::setIdiom(fnd::DeviceIdiom::Phone); });
    const auto row = makeRow();
    const auto station = standinStation();
    row->updateSpot(station, true, true);
    ASSERT_TRUE(waitForBackgroundWork());
    ASSERT_TRUE(row->previewGraphImageView()->image());
    ASSERT_TRUE(row->forecastImageView()->image());

    // A second record object with the same spot_id: the row has to know the station by its id and
    // not by the object.
    row->updateSpot(standinStation(), true, true);
    EXPECT_TRUE(row->previewGraphImageView()->image()) << "the same station, refreshed";
    EXPECT_TRUE(row->forecastImageView()->image());
    EXPECT_FALSE(row->activityIndicator()->isAnimating());
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_TRUE(row->previewGraphImageView()->image());

    // The next id makes it another station. Both pictures must be gone as soon as updateSpot
    // returns, before any reply.
    row->updateSpot(spotFromRow({{"avg", 3}, {"spot_id", station->spotID() + 1}, {"name", "Next"}}), true,
                    true);
    EXPECT_EQ(row->previewGraphImageView()->image(), nullptr) << "another station";
    EXPECT_EQ(row->forecastImageView()->image(), nullptr);
    EXPECT_TRUE(row->activityIndicator()->isAnimating());
    ASSERT_TRUE(waitForBackgroundWork());
}

TEST_F(KRSpotTableCellGraphTest, ATabletRowAlsoFetchesTheBarGraph) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    const fnd::ScopeGuard phone([] { fnd::Device::setIdiom(fnd::DeviceIdiom::Phone); });
    const auto row = KRSpotTableCell::initWithDataManager(api, "spotTableViewCell", {0, 0, 768, 80});
    ASSERT_TRUE(row->forecastImageView());
    // Up to the forecast picture, which would hide the rest.
    const double nameRoom = row->forecastImageView()->frame().minX() - 4 - 95;
    EXPECT_EQ(row->windstationName()->frame().width(), nameRoom);
    // No preview graph is asked for, yet the tablet's row fetches its bars, so the one request
    // recorded is of type "bar".
    row->updateSpot(standinStation(), true, false);
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_TRUE(row->forecastImageView()->image());
    EXPECT_EQ(row->windstationName()->frame().width(), nameRoom) << "a tablet leaves the name its width";
    const auto sent = server().recordedRequests("/krengine/rest/graph/getGraph");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("type"), "bar");
    EXPECT_EQ(sent[0].queryValue("graph_width"), "380");
    EXPECT_EQ(sent[0].queryValue("graph_height"), "60");
}

} // namespace spot_row_cell_test
