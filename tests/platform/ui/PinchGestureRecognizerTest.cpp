/*
 * Puts a pinch and a pan recognizer on the same view and sends touches through the driver. The
 * pinch handler logs each state and keeps the latest scale and centroid, while the pan handler
 * keeps its latest translation. Both are checked after a two-finger pinch, and then one finger
 * drags to show that the pinch stays silent.
 */
#include <gtest/gtest.h>

#include "platform/ui/Driver.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace pinch_gesture_recognizer_test {

using velmora::test::EventLog;

class PinchGestureRecognizerTest : public velmora::test::UiTest {};

TEST_F(PinchGestureRecognizerTest, TwoFingersPinchWhileOneFingerRecognizersSeeOnlyTheFirst) {
    auto window = showWindow();
    auto view = fnd::make<ui::View>(gfx::Rect(0, 100, 320, 300));
    window->addSubview(view);
    EventLog events;
    double scale = 0;
    gfx::Point centroid;
    auto pinch = fnd::make<ui::PinchGestureRecognizer>([&](ui::GestureRecognizer& r) {
        auto& p = static_cast<ui::PinchGestureRecognizer&>(r);
        scale = p.scale();
        centroid = p.centroidInView(view.get());
        events.push_back(r.state() == ui::GestureState::Began     ? "pinch began"
                         : r.state() == ui::GestureState::Changed ? "pinch changed"
                                                                  : "pinch ended");
    });
    gfx::Point panned;
    auto pan = fnd::make<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& r) {
        panned = static_cast<ui::PanGestureRecognizer&>(r).translationInView(nullptr);
    });
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(pan);

    // The fingers start 100 points apart and end 50 apart about a fixed centre, so the scale is 50
    // / 100 = 0.5. The first finger goes from x 110 to x 135, which is the pan's 25 points.
    ui::Driver(window).pinch({160, 250}, 100, 50, 2);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "pinch began");
    EXPECT_EQ(events.back(), "pinch ended");
    EXPECT_DOUBLE_EQ(scale, 0.5);
    // The view starts at y 100, so the window point (160, 250) is (160, 150) inside it.
    EXPECT_EQ(centroid, gfx::Point(160, 150));
    EXPECT_EQ(pinch->startCentroidInView(nullptr), gfx::Point(160, 250));
    // The pan followed the first finger only: 25 points to the right.
    EXPECT_EQ(panned, gfx::Point(25, 0));
    EXPECT_EQ(pinch->numberOfTouches(), 0);

    // One finger alone is no pinch.
    events.clear();
    // The pan may act on this drag, but only the pinch handler writes to the log, so an empty log
    // speaks for the pinch alone.
    ui::Driver(window).drag({100, 250}, {200, 250});
    EXPECT_TRUE(events.empty());
}

} // namespace pinch_gesture_recognizer_test
