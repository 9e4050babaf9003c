#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace stepper_test {

class StepperTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = showWindow();
        stepper = fnd::make<ui::Stepper>(gfx::Rect(100, 100, 80, 40));
        stepper->setMinimumValue(0);
        stepper->setMaximumValue(3);
        stepper->addTarget(
            [this](ui::Control& sender) { sent.push_back(static_cast<ui::Stepper&>(sender).value()); },
            ui::ControlEvent::ValueChanged);
        window->addSubview(stepper);
        window->layoutIfNeeded();
    }
    bool tapHalf(bool up) {
        const gfx::Rect half = up ? stepper->incrementRect() : stepper->decrementRect();
        return ui::Driver(window).tapPoint(stepper->convertPointToView(half.center(), nullptr));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Stepper> stepper;
    std::vector<double> sent;
};

TEST_F(StepperTest, TapsStepInsideTheRangeAndOnlyChangesAreSent) {
    stepper->setValue(2);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(tapHalf(true));
    EXPECT_TRUE(tapHalf(true));
    EXPECT_EQ(stepper->value(), 3);
    EXPECT_TRUE(tapHalf(false));
    EXPECT_EQ(sent, (std::vector<double>{3, 2}));

    stepper->setValue(0);
    EXPECT_TRUE(tapHalf(false));
    EXPECT_EQ(stepper->value(), 0);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(StepperTest, TheValueFollowsTheRangeAndTheStep) {
    stepper->setValue(7);
    EXPECT_EQ(stepper->value(), 3);
    stepper->setStepValue(0);
    EXPECT_EQ(stepper->stepValue(), 1);
    stepper->setMaximumValue(12);
    stepper->setStepValue(5);
    EXPECT_TRUE(tapHalf(true));
    EXPECT_EQ(stepper->value(), 8);
    EXPECT_TRUE(tapHalf(true));
    EXPECT_EQ(stepper->value(), 12);
    stepper->setMaximumValue(2);
    EXPECT_EQ(stepper->value(), 2);
    stepper->setMinimumValue(5);
    EXPECT_EQ(stepper->value(), 5);
    EXPECT_EQ(stepper->maximumValue(), 5);
}

TEST_F(StepperTest, ItDrawsItsBorderInTheTint) {
    stepper->setTintColor(gfx::Color::whiteColor());
    window->setBackgroundColor(gfx::Color::blackColor());
    const auto shot = ui::Driver(window).screenshot(2);
    ASSERT_TRUE(shot);
    // The divider between the halves and the plus mark's upright, at twice
    // the point coordinates.
    EXPECT_TRUE(velmora::test::pixelIs(*shot, 280, 220, gfx::Color::whiteColor(), 60))
        << velmora::test::describePixel(*shot, 280, 220);
    EXPECT_TRUE(velmora::test::pixelIs(*shot, 320, 230, gfx::Color::whiteColor(), 60))
        << velmora::test::describePixel(*shot, 320, 230);
    EXPECT_TRUE(velmora::test::pixelIs(*shot, 240, 220, gfx::Color::blackColor(), 10))
        << velmora::test::describePixel(*shot, 240, 220);
}

} // namespace stepper_test
