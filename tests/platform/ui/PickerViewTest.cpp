/*
 * Drives a two-wheel picker whose rows, titles and sizes come from one object that is both data
 * source and delegate, and that also logs the selections reported to it. Some tests select rows
 * from code and expect no report; others drag, tap or pick through the driver and compare the log
 * in order. The last one renders the picker by itself and searches the band's pixels for text. The
 * picker sits 40 points down in the window, so touches and picker rectangles differ by that much.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Driver.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace picker_view_test {

// Two wheels: ten numbers on the left and three coloured words on the right.
class Wheels : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    // Tests change this while the picker is in use, to see how the selection follows a row count
    // that shrinks.
    long leftRows = 10;
    // One "component:row" entry for each reported selection, oldest first, so "0:3" is row 3 of
    // the left wheel.
    std::vector<std::string> picks;

    long numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    long pickerViewNumberOfRowsInComponent(ui::PickerView&, long component) override {
        return component == 0 ? leftRows : 3;
    }
    std::optional<gfx::AttributedString>
    pickerViewAttributedTitleForRowForComponent(ui::PickerView&, long row, long component) override {
        // Without an attributed title the picker falls back to the plain one, which is how the
        // left wheel gets its numbers.
        if (component == 0) {
            return std::nullopt;
        }
        // The row indexes this array unchecked, so it must hold as many words as the right wheel
        // has rows.
        static const char* const words[] = {"red", "green", "blue"};
        return gfx::AttributedString(words[row], {.color = gfx::Color::withRGB(1, 0, 0)});
    }
    std::optional<std::string> pickerViewTitleForRowForComponent(ui::PickerView&, long row, long) override {
        return std::to_string(row * 10);
    }
    double pickerViewWidthForComponent(ui::PickerView&, long) override { return 140; }
    double pickerViewRowHeightForComponent(ui::PickerView&, long) override { return 40; }
    void pickerViewDidSelectRowInComponent(ui::PickerView&, long row, long component) override {
        picks.push_back(std::to_string(component) + ":" + std::to_string(row));
    }
};

class PickerViewTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = showWindow();
        // The fixture keeps its own reference, so tests can alter the row count and read the log
        // after the picker has been given the object.
        wheels = std::make_shared<Wheels>();
        picker = fnd::make<ui::PickerView>(gfx::Rect(0, 40, 320, 200));
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
        window->addSubview(picker);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Wheels> wheels;
    std::shared_ptr<ui::PickerView> picker;
};

TEST_F(PickerViewTest, RowsTitlesAndGeometryComeFromTheDataSourceAndDelegate) {
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 10);
    // There are only components 0 and 1; asking for a third gives no rows, just as a row past the
    // end below gives an empty title.
    EXPECT_EQ(picker->numberOfRowsInComponent(2), 0);
    EXPECT_EQ(picker->titleTextForRow(3, 0), "30");
    EXPECT_EQ(picker->titleTextForRow(2, 1), "blue");
    EXPECT_EQ(picker->titleTextForRow(12, 0), "");
    // Two 140-point wheels 5 points apart, centred in 320.
    EXPECT_EQ(picker->rectForComponent(0), gfx::Rect(17.5, 0, 140, 200));
    EXPECT_EQ(picker->rectForComponent(1), gfx::Rect(162.5, 0, 140, 200));
    // The band is one 40-point row in the middle of 200 points: (200 - 40) / 2 = 80.
    EXPECT_EQ(picker->selectionBandRect(), gfx::Rect(0, 80, 320, 40));
    picker->selectRow(5, 0, false);
    // A height of 200 points holds five 40-point rows, so two show on each side of row 5.
    EXPECT_EQ(picker->visibleRowsInComponent(0), (std::vector<long>{3, 4, 5, 6, 7}));
    EXPECT_EQ(picker->displayedText(), "50 red");
}

TEST_F(PickerViewTest, CodeSelectionIsClampedAndSilentAndFollowsShrinkingRows) {
    picker->selectRow(42, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    picker->selectRow(-3, 1, false);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_TRUE(wheels->picks.empty());
    picker->selectRow(9, 0, false);
    wheels->leftRows = 4;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    wheels->leftRows = 0;
    // There is no reload before this check: the selection must follow the data source's present
    // count, and -1 stands for no row at all.
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
}

TEST_F(PickerViewTest, DragsSnapToTheNearestRowAndTapsTurnTheTappedRowToTheMiddle) {
    // The band's middle is at y 140 in the window, 40 for the picker's top plus half its height. x
    // 80 falls on the left wheel and x 230 on the right one.
    ui::Driver driver(window);
    // Three and a bit rows up on the left wheel.
    driver.drag({80, 140}, {80, 140 - 3.3 * 40});
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    // Far past the end stops on the last row.
    driver.drag({80, 140}, {80, 140 - 40 * 40});
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    // A tap on the row just above the middle of the right wheel.
    picker->selectRow(2, 1, false);
    driver.tapPoint({230, 140 - 40});
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    // A tap on the middle row changes nothing and tells no one.
    driver.tapPoint({230, 140});
    // The selectRow call above left no entry, and neither did the tap on the middle row, so three
    // touches account for the whole log.
    EXPECT_EQ(wheels->picks, (std::vector<std::string>{"0:3", "0:9", "1:1"}));
}

TEST_F(PickerViewTest, TheDriverPicksRowsThroughTouches) {
    ui::Driver driver(window);
    EXPECT_TRUE(driver.pickRow(picker, 7, 0));
    EXPECT_TRUE(driver.pickRow(picker, 2, 0));
    EXPECT_TRUE(driver.pickRow(picker, 2, 1));
    // The right wheel has rows 0 to 2, so row 3 cannot be picked, and the log below shows that the
    // attempt reported nothing.
    EXPECT_FALSE(driver.pickRow(picker, 3, 1));
    EXPECT_EQ(wheels->picks, (std::vector<std::string>{"0:7", "0:2", "1:2"}));
    picker->setHidden(true);
    EXPECT_FALSE(driver.pickRow(picker, 1, 0));
}

TEST_F(PickerViewTest, DrawsTheSelectedRowsInTheBandAndAttributedColours) {
    picker->setTintColor(gfx::Color::whiteColor());
    picker->setShowsSelectionIndicator(true);
    window->setBackgroundColor(gfx::Color::blackColor());
    picker->selectRow(1, 1, false);
    const auto image = ui::Renderer(2).render(*picker);
    ASSERT_TRUE(image);
    // The band's lines in half-white across the whole width.
    EXPECT_TRUE(velmora::test::pixelIs(*image, 4, 161, gfx::Color::withWhite(1, 0.5), 40))
        << velmora::test::describePixel(*image, 4, 161);
    // Some red text ("green", drawn red by its attributes) in the right wheel's band,
    // and some white text in the left one's.
    bool red = false;
    bool white = false;
    // These pixels are points 165 to 300 across and 82.5 to 117.5 down, inside the right wheel and
    // between the band's lines, so neither a line nor another row can supply the match.
    for (int x = 330; x < 600 && !red; ++x) {
        for (int y = 165; y < 235 && !red; ++y) {
            const gfx::Color c = image->colorAtPixel(x, y);
            red = c.red() > 0.8 && c.green() < 0.2 && c.alpha() > 0.8;
        }
    }
    for (int x = 40; x < 310 && !white; ++x) {
        for (int y = 165; y < 235 && !white; ++y) {
            const gfx::Color c = image->colorAtPixel(x, y);
            white = c.red() > 0.9 && c.green() > 0.9 && c.alpha() > 0.9;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(white);
}

} // namespace picker_view_test
