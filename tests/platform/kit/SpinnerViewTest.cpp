/*
 * Checks a spinner in two ways: through the rotation animation on its layer and its hidden flag as
 * it starts and stops, and through the pixels of one rendered frame. The animation is looked up by
 * the spinner's own key, so its presence stands for turning. No window is needed, since the view
 * is rendered directly.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/kit/SpinnerView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using kit::SpinnerView;

namespace spinner_view_test {

class SpinnerViewTest : public velmora::test::UiTest {};

TEST_F(SpinnerViewTest, TurnsWhileAnimatingAndHidesWhenStoppedUnlessToldOtherwise) {
    auto spinner = fnd::make<SpinnerView>();
    EXPECT_EQ(spinner->frame(), gfx::Rect(0, 0, 21, 21));
    EXPECT_TRUE(spinner->isHidden()) << "hidden before it first starts";

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    const ui::LayerAnimation* turn = spinner->layer().animationForKey(SpinnerView::kAnimationKey);
    // Fatal, because the lines below read through the pointer.
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->keyPath, "transform.rotation");
    EXPECT_TRUE(turn->runsForever());
    advance(10);
    // Looked up again after time has passed: an animation with an end would have been removed by
    // now.
    EXPECT_NE(spinner->layer().animationForKey(SpinnerView::kAnimationKey), nullptr) << "still turning";

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->layer().animationForKey(SpinnerView::kAnimationKey), nullptr);

    // Takes effect on a spinner that is already stopped: it shows at once, without waiting for the
    // next start and stop.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(SpinnerViewTest, DrawsARingWithAGapInItsColour) {
    auto backdrop = fnd::make<ui::View>(gfx::Rect(0, 0, 42, 42));
    backdrop->setBackgroundColor(Color::blackColor());
    auto spinner = fnd::make<SpinnerView>(gfx::Rect(0, 0, 42, 42));
    spinner->setColor(Color::greenColor());
    spinner->setLineWidth(4);
    // A spinner that has not started is hidden and would leave the backdrop black. No time passes
    // before rendering, so the ring is still unturned.
    spinner->startAnimating();
    backdrop->addSubview(spinner);
    auto image = ui::Renderer(1).render(*backdrop);
    ASSERT_TRUE(image);
    struct Probe {
        const char* where;
        int x, y;
        Color color;
    };
    // The ring runs on a circle of radius 19 about (21, 21); the arc starts
    // at the top and covers three quarters, leaving a faint track.
    const Probe probes[] = {
        {"top, where the arc starts", 21, 2, Color::greenColor()},
        {"the middle stays clear", 21, 21, Color::blackColor()},
        {"a corner stays clear", 2, 2, Color::blackColor()},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_TRUE(velmora::test::pixelIs(*image, p.x, p.y, p.color, 40))
            << velmora::test::describePixel(*image, p.x, p.y);
    }
    // Both points lie on the ring, at the ends of its horizontal diameter. The comparison holds
    // when exactly one of them is bright, so it does not settle which way round the arc runs.
    const Color left = image->colorAtPixel(2, 21), right = image->colorAtPixel(40, 21);
    EXPECT_NE(left.green() > 0.6, right.green() > 0.6) << "one side is the gap: only its faint track shows";
}

} // namespace spinner_view_test
