#include <gtest/gtest.h>

#include "platform/ui/Driver.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace pan_gesture_recognizer_test {

class PanGestureRecognizerTest : public velmora::test::UiTest {};

// A slider over a pannable view (the loop player over the map): the drag
// that starts on the thumb moves the thumb only; one beside it pans.
TEST_F(PanGestureRecognizerTest, ADragThatStartsOnASliderMovesTheSliderNotWhatHoldsIt) {
    auto window = showWindow();
    auto map = fnd::make<ui::View>(gfx::Rect(0, 0, 320, 400));
    window->addSubview(map);
    gfx::Point panned;
    map->addGestureRecognizer(fnd::make<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& r) {
        panned = static_cast<ui::PanGestureRecognizer&>(r).translationInView(nullptr);
    }));
    auto slider = fnd::make<ui::Slider>(gfx::Rect(20, 300, 280, 30));
    map->addSubview(slider);

    const gfx::Point thumb = slider->convertPointToView(slider->thumbCenterForValue(0), nullptr);
    ui::Driver(window).drag(thumb, thumb + gfx::Point(140, 0));
    EXPECT_GT(slider->value(), 0.4);
    EXPECT_EQ(panned, gfx::Point(0, 0));

    ui::Driver(window).drag({100, 100}, {160, 100});
    EXPECT_EQ(panned, gfx::Point(60, 0));
}

} // namespace pan_gesture_recognizer_test
