#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Rect;
using ui::SegmentedControl;
using velmora::test::describePixel;
using velmora::test::pixelIs;

namespace segmented_control_test {

class SegmentedControlTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window_ = showWindow();
        control_ = fnd::make<SegmentedControl>(std::vector<std::string>{"Observation", "Forecast", "Tides"},
                                               Rect(10, 100, 300, 30));
        window_->addSubview(control_);
        control_->addTarget([this](ui::Control&) { sent_.push_back(control_->selectedSegmentIndex()); },
                            ui::ControlEvent::ValueChanged);
    }

    // A finger on the middle of the segment.
    bool tapSegment(long index) {
        const gfx::Point middle = control_->rectForSegmentAtIndex(index).center();
        return driver_.tapPoint(control_->convertPointToView(middle, nullptr));
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<SegmentedControl> control_;
    ui::Driver driver_;
    std::vector<long> sent_;
};

TEST_F(SegmentedControlTest, TapsSelectASegmentAndTellOnlyOfChanges) {
    EXPECT_EQ(control_->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    struct Step {
        long tapped;
        long selected;
        std::vector<long> sent;
    };
    const std::vector<Step> steps = {
        {1, 1, {1}},
        {1, 1, {1}}, // the selected segment again: nothing new
        {2, 2, {1, 2}},
        {0, 0, {1, 2, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tapped);
        ASSERT_TRUE(tapSegment(step.tapped));
        EXPECT_EQ(control_->selectedSegmentIndex(), step.selected);
        EXPECT_EQ(sent_, step.sent);
    }
    EXPECT_EQ(driver_.findByText("Observation"), control_);

    // From code: nothing is sent, and what is not a segment selects none.
    control_->setSelectedSegmentIndex(2);
    control_->setSelectedSegmentIndex(7);
    EXPECT_EQ(control_->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(sent_.size(), 3u);

    control_->setEnabled(false);
    tapSegment(1);
    EXPECT_EQ(sent_.size(), 3u);
}

TEST_F(SegmentedControlTest, MomentaryControlSendsTheTappedSegmentAndKeepsNoSelection) {
    control_->setMomentary(true);
    ASSERT_TRUE(tapSegment(2));
    ASSERT_TRUE(tapSegment(2));
    EXPECT_EQ(sent_, (std::vector<long>{2, 2}));
    EXPECT_EQ(control_->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(SegmentedControlTest, SelectionStaysOnItsSegmentWhenSegmentsChange) {
    control_->setSelectedSegmentIndex(1);
    control_->insertSegmentWithTitle("Radar", 0);
    EXPECT_EQ(control_->selectedSegmentIndex(), 2);
    EXPECT_EQ(control_->titleForSegmentAtIndex(2), "Forecast");
    control_->removeSegmentAtIndex(0);
    EXPECT_EQ(control_->selectedSegmentIndex(), 1);
    control_->removeSegmentAtIndex(1);
    EXPECT_EQ(control_->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(control_->numberOfSegments(), 2);
    EXPECT_EQ(control_->titleForSegmentAtIndex(5), "");
}

TEST_F(SegmentedControlTest, DrawsTheSelectedSegmentInTheTint) {
    control_->setTintColor(gfx::Color::redColor());
    control_->setSelectedSegmentIndex(0);
    const auto image = ui::Renderer(2).render(*control_);
    ASSERT_TRUE(image);
    // Near the segments' bottom edges, below the titles.
    const int y = 2 * 27;
    EXPECT_TRUE(pixelIs(*image, 2 * 50, y, gfx::Color::redColor())) << describePixel(*image, 2 * 50, y);
    EXPECT_TRUE(pixelIs(*image, 2 * 150, y, gfx::Color::whiteColor())) << describePixel(*image, 2 * 150, y);
    EXPECT_NE(control_->description().find("[*Observation|Forecast|Tides]"), std::string::npos);
}

// A white control on a dark screen lets the screen show through its other
// segments, and its selected title stays readable on the white.
TEST_F(SegmentedControlTest, ALightTintLeavesTheOtherSegmentsClearAndTheSelectedTitleDark) {
    control_->setTintColor(gfx::Color::whiteColor());
    control_->setSelectedSegmentIndex(0);
    const auto image = ui::Renderer(2).render(*control_);
    ASSERT_TRUE(image);
    const int y = 2 * 27;
    EXPECT_TRUE(pixelIs(*image, 2 * 50, y, gfx::Color::whiteColor())) << describePixel(*image, 2 * 50, y);
    EXPECT_TRUE(pixelIs(*image, 2 * 150, y, gfx::Color::clearColor())) << describePixel(*image, 2 * 150, y);
    bool darkTitle = false;
    for (int x = 2 * 10; x < 2 * 90 && !darkTitle; ++x) {
        for (int row = 2 * 8; row < 2 * 22 && !darkTitle; ++row) {
            const gfx::Color c = image->colorAtPixel(x, row);
            darkTitle = c.alpha() > 0.9 && c.red() < 0.3;
        }
    }
    EXPECT_TRUE(darkTitle);
}

} // namespace segmented_control_test
