/*
 * Checks forecast columns in two ways: the static colour, image and drop-count functions are
 * called with values from their tables, and whole columns are laid out and compared view by view.
 * The layout tests store modelViewParams, create a column, fill its setters and call laidOut,
 * which forces a layout pass and returns the text and frame of each direct subview. Some rows drop
 * out when their value is unset, so the index of a given row differs between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/server/KRAPI.h"
#include "Classes/station/ForecastColumn.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace forecast_column_test {

class ForecastColumnTest : public velmora::test::SXScreenTest {
protected:
    // The column laid out, with each subview's text (or class) and frame in
    // column coordinates.
    static std::vector<std::pair<std::string, gfx::Rect>> laidOut(ForecastColumn& column) {
        column.setNeedsLayout();
        column.layoutIfNeeded();
        std::vector<std::pair<std::string, gfx::Rect>> views;
        for (const auto& view : column.subviews()) {
            // A view without text is listed under its class name. A label showing an empty string
            // is therefore not "" in this list, and tests for blank labels read the label itself.
            const std::string text = view->displayedText();
            // Arrows are turned: their place is the untransformed frame.
            const gfx::Point centre = view->center();
            // The place is worked out as centre minus half the bounds: a 16 by 16 arrow centred at
            // (15, 337) gives {7, 329, 16, 16}. The frame of a rotated view would be its larger
            // bounding box.
            const gfx::Size size = view->bounds().size;
            views.emplace_back(
                text.empty() ? view->className() : text,
                gfx::Rect{centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height});
        }
        return views;
    }
};

TEST_F(ForecastColumnTest, WindAndTemperatureColoursFollowTheirTables) {
    struct Case {
        double value;
        int red;
        int green;
        int blue;
    };
    // Pairs such as 2.4 and 2.6, or 38.4 and 38.6, lie on either side of a colour step. A negative
    // speed gets the same white as 2.4.
    const std::vector<Case> wind{{2.4, 255, 255, 255}, {2.6, 203, 203, 255}, {19.5, 255, 202, 9},
                                 {12, 38, 252, 89},    {38.4, 224, 0, 132},  {38.6, 224, 0, 172},
                                 {-3, 255, 255, 255}};
    for (const auto& c : wind) {
        SCOPED_TRACE("wind " + std::to_string(c.value));
        EXPECT_EQ(ForecastColumn::barFillForBar(c.value), gfx::Color::withRGB255(c.red, c.green, c.blue));
    }
    // Past either end the end colour holds: -40 looks like -18, and 150 like 99. A step lies
    // between -18 and -17.9, where green goes from 0x00 to 0x0F.
    const std::vector<Case> temperature{
        {-18, 0x00, 0x00, 0xE1}, {-17.9, 0x00, 0x0F, 0xE1}, {-40, 0x00, 0x00, 0xE1}, {0, 0x00, 0x5A, 0xEB},
        {99, 0xBB, 0x00, 0x00},  {150, 0xBB, 0x00, 0x00},   {42, 0xFF, 0xFF, 0x00}};
    for (const auto& c : temperature) {
        SCOPED_TRACE("temperature " + std::to_string(c.value));
        EXPECT_EQ(ForecastColumn::barFillForTempBar(c.value), gfx::Color::withRGB255(c.red, c.green, c.blue));
    }
}

TEST_F(ForecastColumnTest, SkyImageAndDropsFollowCoverTypeAndAmount) {
    struct SkyCase {
        std::optional<double> cover;
        std::optional<std::string> type;
        std::string image;
    };
    // A known precipitation type wins over the amount: 20 with rain gives the rain image, while 25
    // with "none" gives cloud2. An unset type and "none" both leave the choice to the cover. An
    // unknown type such as hail ends at sunny, even at 90.
    const std::vector<SkyCase> sky{
        {std::nullopt, std::nullopt, "sunny"},
        {0, "none", "sunny"},
        {10, std::nullopt, "cloud1"},
        {25, "none", "cloud2"},
        {60, "none", "cloud3"},
        {75, "none", "cloud4"},
        {20, "rain", "rain"},
        {90, "snow", "snow"},
        {90, "freezing rain", "freezing_rain"},
        {90, "ice pellets", "ice_pellets"},
        {90, "hail", "sunny"},
    };
    for (const auto& c : sky) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(ForecastColumn::imageNameForCloudCover(c.cover, c.type), c.image);
        // A correct name would not reveal a missing picture, so the image itself is asked for as
        // well.
        EXPECT_TRUE(ForecastColumn::imageForCloudCover(c.cover, c.type)) << "no image " << c.image;
    }
    // The amount is read in single precision: 0.1f and 0.2f lie just above
    // the limits they name.
    const std::vector<std::pair<double, int>> drops{{-1, 0},  {0, 0},    {0.05, 1}, {0.1, 2}, {0.15, 2},
                                                    {0.2, 3}, {0.25, 3}, {0.3, 4},  {0.5, 4}};
    // Counts run from 0, for nothing or a negative amount, up to 4. As a float 0.1 is about
    // 0.1000000015, which passes a limit of 0.1 and gives 2.
    for (const auto& [amount, count] : drops) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(ForecastColumn::precipitationDrops(amount), count);
    }
}

TEST_F(ForecastColumnTest, LaysOutItsRowsTopToBottomOnce) {
    // Stored before the layout because it decides which rows appear. The next test stores 0, and
    // there precipitation and pressure stay out although both are set.
    KRAPI::userDefaults()->setObject("modelViewParams", 1);
    auto column = ForecastColumn::initWithFrame({0, 0, 0, 600});
    column->setHourOfDay(13);
    column->setWindSpeed(19.5);
    column->setBarHeight(70);
    column->setArrowAngle(90);
    column->setWindGust(24.6);
    column->setCloudCover(62.5);
    column->setPrecipType("none");
    column->setTemperature(69.4);
    column->setWavesExist(1);
    column->setWaveHeight(1.26);
    column->setWaveBarHeight(40);
    column->setWaveAngle(200);
    column->setWavePeriod(8.5);
    column->setTotalPrecip(0.25);
    column->setPressure(1012.4);
    column->setPressureBarHeight(30);
    column->setModelRunName("06Z");
    const auto views = laidOut(*column);
    // From the wind block down, rows stand 2 points apart: it ends at 85 + 110 = 195 and the gust
    // starts at 197. Halves round up, so cover 62.5 shows as 63 and period 8.5 as 9. The wave
    // arrow and wave height are subviews of the column itself, 36 and 5 points below the top of
    // the wave block at 293.
    const std::vector<std::pair<std::string, gfx::Rect>> expected{
        {"13", {0, 45, 30, 20}},         {"View", {0, 85, 30, 110}}, {"25", {0, 197, 30, 30}},
        {"ImageView", {0, 229, 30, 30}}, {"69", {0, 261, 30, 30}},   {"View", {0, 293, 30, 60}},
        {"ImageView", {7, 329, 16, 16}}, {"1.3", {0, 298, 30, 20}},  {"9", {0, 355, 30, 30}},
        {"View", {0, 387, 30, 60}},      {"63", {0, 449, 30, 30}},   {"View", {0, 481, 30, 60}},
        {"06Z", {0, 543, 30, 30}},       {"13", {0, 575, 30, 30}},
    };
    ASSERT_EQ(views.size(), expected.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[i].first, expected[i].first);
        EXPECT_EQ(views[i].second, expected[i].second);
    }
    const auto gust = std::dynamic_pointer_cast<ui::Label>(column->subviews()[2]);
    // The gust cell is filled from the wind speed table. Its text is white at 24.6 and black at 12
    // in the next test.
    EXPECT_EQ(gust->backgroundColor(), ForecastColumn::barFillForBar(24.6));
    EXPECT_EQ(gust->textColor(), gfx::Color::whiteColor());
    const auto temperature = std::dynamic_pointer_cast<ui::Label>(column->subviews()[4]);
    EXPECT_EQ(temperature->textColor(), gfx::Color::blackColor());
    // The wind group: bar at 110 - 70, value above it, arrow at the foot.
    const auto& wind = column->subviews()[1]->subviews();
    ASSERT_EQ(wind.size(), 3u);
    EXPECT_EQ(wind[0]->frame(), (gfx::Rect{0, 40, 30, 70}));
    EXPECT_EQ(wind[0]->backgroundColor(), gfx::Color::withRGB255(255, 202, 9));
    EXPECT_EQ(wind[1]->displayedText(), "20");
    EXPECT_EQ(wind[1]->frame(), (gfx::Rect{0, 20, 30, 20}));
    // Indexes follow the expected list: 9 is the precipitation block, 11 the pressure block. The
    // pressure bar stands on the foot of its block, so its top is 60 - 30 = 30.
    EXPECT_EQ(column->subviews()[9]->subviews().size(), 3u) << "0.25 shows three drops";
    EXPECT_EQ(column->subviews()[11]->subviews()[0]->frame(), (gfx::Rect{0, 30, 30, 30}));

    // A second pass changes nothing.
    const auto first = column->subviews();
    column->setWindSpeed(3);
    column->setNeedsLayout();
    column->layoutIfNeeded();
    EXPECT_EQ(column->subviews(), first);
}

TEST_F(ForecastColumnTest, BasicColumnWithoutDirectionSkipsTheWindAndKeepsAnEmptyWaveBlock) {
    KRAPI::userDefaults()->setObject("modelViewParams", 0);
    auto column = ForecastColumn::initWithFrame({0, 0, 0, 400});
    column->setHourOfDay(7);
    // The speed is set but no arrow angle, and that keeps the wind block out. The gust then moves
    // up to 67, 2 points below the hour.
    column->setWindSpeed(10);
    column->setBarHeight(60);
    column->setWindGust(12);
    column->setWavesExist(1);
    column->setWaveBarHeight(16);
    column->setTotalPrecip(0.5);
    column->setPressure(1000);
    const auto views = laidOut(*column);
    // With waves said to exist, the block stays even without a height or period, which show as 0.0
    // and 0.
    const std::vector<std::pair<std::string, gfx::Rect>> expected{
        {"7", {0, 45, 30, 20}},          {"12", {0, 67, 30, 30}},   {"View", {0, 99, 30, 60}},
        {"ImageView", {7, 135, 16, 16}}, {"0.0", {0, 104, 30, 20}}, {"0", {0, 161, 30, 30}},
        {"7", {0, 193, 30, 30}},
    };
    EXPECT_EQ(views, expected);
    const auto gust = std::dynamic_pointer_cast<ui::Label>(column->subviews()[1]);
    EXPECT_EQ(gust->textColor(), gfx::Color::blackColor());
}

// A model's numbers come from the server: one that no whole number holds
// shows as missing, and the colours of very large or very small values are
// those of their end of the scale.
TEST_F(ForecastColumnTest, NumbersNoWholeNumberHoldsShowAsMissing) {
    KRAPI::userDefaults()->setObject("modelViewParams", 1);
    auto column = ForecastColumn::initWithFrame({0, 0, 0, 600});
    column->setHourOfDay(7);
    // 3e9 is past the 32-bit limit of 2147483647 and 1e19 past the 64-bit limit of about 9.22e18,
    // so both integer widths are covered.
    column->setWindSpeed(1e300);
    column->setBarHeight(60);
    column->setArrowAngle(90);
    column->setWindGust(3e9);
    column->setTemperature(-1e300);
    column->setWavesExist(1);
    column->setWaveBarHeight(16);
    column->setWavePeriod(1e19);
    column->setPressure(-3e9);
    const auto views = laidOut(*column);
    // The texts searched for are the lowest 32-bit integer and the digits of the lowest 64-bit
    // one, which out-of-range conversions commonly yield.
    for (const auto& [text, frame] : views) {
        EXPECT_EQ(text.find("-2147483648"), std::string::npos);
        EXPECT_EQ(text.find("9223372036854775808"), std::string::npos) << text;
    }
    // Cover and precipitation are unset here, so their rows are gone: the temperature is at index
    // 3 instead of 4 and the pressure block at 8 instead of 11.
    const auto label = [&](std::size_t index) {
        return std::dynamic_pointer_cast<ui::Label>(column->subviews()[index]);
    };
    EXPECT_EQ(column->subviews()[1]->subviews()[1]->displayedText(), "") << "the wind speed";
    EXPECT_EQ(label(2)->text(), "") << "the gust";
    // Only the text goes blank. The fill still follows the number, and 3e9 gets the colour that
    // 38.6 has in the table test.
    EXPECT_EQ(label(2)->backgroundColor(), gfx::Color::withRGB255(224, 0, 172));
    EXPECT_EQ(label(2)->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(label(3)->text(), "") << "the temperature";
    EXPECT_EQ(label(3)->textColor(), gfx::Color::blackColor());
    EXPECT_EQ(label(7)->text(), "") << "the wave period";
    EXPECT_EQ(column->subviews()[8]->subviews()[1]->displayedText(), "") << "the pressure";
    EXPECT_EQ(ForecastColumn::barFillForBar(-1e300), gfx::Color::withRGB255(255, 255, 255));
}

} // namespace forecast_column_test
