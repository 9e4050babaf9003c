/*
 * Checks a progress bar that moves to its target in small timed steps, and the dark button drawn
 * in a similar shape. An animated change sets a target and starts a timer; the tests advance the
 * clock by one interval at a time until the timer is gone. Unanimated changes take effect at once
 * and need no clock. The drawing tests render at scale 2 and compare single pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/CustomProgressView.h"
#include "Classes/controls/CustomUIButton.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "support/ui/UiTestSupport.h"

namespace custom_progress_view_test {

using gfx::Color;
using velmora::test::describePixel;
using velmora::test::pixelIs;

const Color kTint = Color::withRGB255(43, 134, 225);

class CustomProgressViewTest : public velmora::test::UiTest {
protected:
    // Steps until the timer stops, counting the ticks; gives up after `limit`.
    static int ticksUntilStopped(CustomProgressView& bar, int limit = 500) {
        int ticks = 0;
        // The bar drops its timer when it stops, so a null timer ends the loop. If it never
        // stopped, the limit of 500 is far above the expected counts, and the test fails instead
        // of hanging.
        while (bar.progressTimer() && ticks < limit) {
            advance(CustomProgressView::kStepInterval);
            ++ticks;
        }
        return ticks;
    }
};

// Stepping lands exactly on the target, even one that single precision
// cannot hold, and then the timer stops: one tick per hundredth (one more
// where the hundredths add up to a hair short), and a last tick that only
// notices the target.
TEST_F(CustomProgressViewTest, AnimatedChangesStepToTheTargetAndStop) {
    struct Case {
        const char* name;
        double from;
        double to;
        int steps;
        double finalProgress;
    };
    // The targets 7 and -3 are held to 1 and 0, so the steps count to the limit: 0.95 to 1 takes
    // 5. Targets such as 0.3 end as the nearest float, not as the double.
    const std::vector<Case> cases{
        {"up to a half", 0, 0.5, 50, 0.5},
        {"down a little", 0.5, 0.47, 3, static_cast<float>(0.47)},
        {"to a value single precision cannot hold", 0, 0.3, 30, static_cast<float>(0.3)},
        {"the value it already has", 0.25, 0.25, 0, 0.25},
        {"beyond the end", 0.95, 7, 5, 1},
        {"below the start", 0.02, -3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = CustomProgressView::initWithProgressViewStyle(ui::ProgressViewStyle::Default);
        bar->setProgress(c.from);
        bar->setProgress(c.to, true);
        // The timer starts even when the target equals the current value; its first tick finds
        // nothing to do and stops it.
        ASSERT_TRUE(bar->progressTimer());
        EXPECT_EQ(bar->progressTimer()->interval(), 0.02);
        const int ticks = ticksUntilStopped(*bar);
        EXPECT_GE(ticks, c.steps + 1);
        EXPECT_LE(ticks, c.steps + 2);
        EXPECT_EQ(bar->progress(), c.finalProgress);
    }
}

TEST_F(CustomProgressViewTest, EachTickMovesAHundredthAndANewTargetOnlyMovesTheTarget) {
    auto bar = CustomProgressView::initWithProgressViewStyle(ui::ProgressViewStyle::Default);
    bar->setProgress(0.5, true);
    const auto timer = bar->progressTimer();
    advance(0.02);
    // The steps add up in single precision, so the comparison allows for a few units in the last
    // place.
    EXPECT_FLOAT_EQ(bar->progress(), 0.01f);
    advance(0.02);
    EXPECT_FLOAT_EQ(bar->progress(), 0.02f);
    bar->setProgress(0.04, true);
    EXPECT_EQ(bar->progressTimer(), timer) << "the same timer goes on";
    // From 0.02 to 0.04 there are two steps, and a third tick notices the target and stops the
    // timer.
    EXPECT_EQ(ticksUntilStopped(*bar), 3);
    EXPECT_FLOAT_EQ(bar->progress(), 0.04f);
    bar->setProgress(0.8);
    // The exact double comes back, unlike after an animated change: the value set directly is not
    // narrowed to a float.
    EXPECT_EQ(bar->progress(), 0.8) << "not animated: at once";
    EXPECT_FALSE(bar->progressTimer());
}

// The bar at 0, 50 and 100 per cent, drawn at scale 2 on white.
TEST_F(CustomProgressViewTest, TheBarShowsTrackFillAndOutline) {
    struct Case {
        double progress;
        bool filledAtQuarter;
        bool filledAtThreeQuarters;
    };
    const std::vector<Case> cases{{0, false, false}, {0.5, true, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        auto holder = fnd::make<ui::View>(gfx::Rect(0, 0, 200, 12));
        // The white holder gives the rounded corners something to let through, and white can be
        // told from the track's grey of 0.9.
        holder->setBackgroundColor(Color::whiteColor());
        auto bar = fnd::make<CustomProgressView>(ui::ProgressViewStyle::Default, gfx::Rect(0, 0, 200, 12));
        bar->setProgress(c.progress);
        holder->addSubview(bar);
        const auto image = ui::Renderer(2).render(*holder);
        ASSERT_TRUE(image);
        const Color track = Color::withWhite(0.9);
        // The bar is 400 pixels wide, so 100 and 300 are its quarter points, and row 12 is the
        // middle of its 24 rows. At a progress of 0.5 the fill ends at 200, between the two.
        for (const auto& [x, filled] :
             {std::pair{100, c.filledAtQuarter}, std::pair{300, c.filledAtThreeQuarters}}) {
            EXPECT_TRUE(pixelIs(*image, x, 12, filled ? kTint : track, 3)) << describePixel(*image, x, 12);
        }
        EXPECT_TRUE(pixelIs(*image, 0, 0, Color::whiteColor(), 3)) << "rounded corner";
        if (c.progress > 0) {
            // The outline, one point inside the fill's edge, near-black over the tint.
            EXPECT_LT(image->colorAtPixel(100, 1).white(), 0.2) << describePixel(*image, 100, 1);
        } else {
            EXPECT_TRUE(pixelIs(*image, 100, 1, track, 3)) << "only the track at 0";
        }
    }
}

TEST_F(CustomProgressViewTest, TheDarkButtonIsANearBlackBarShape) {
    auto button = CustomUIButton::initWithFrame({0, 0, 40, 24});
    EXPECT_EQ(button->tintColor(), kTint);
    // Red makes it visible that the shape ignores the tint: the centre pixel must still be
    // near-black.
    button->setTintColor(Color::redColor());
    const auto image = ui::Renderer(2).render(*button);
    ASSERT_TRUE(image);
    EXPECT_TRUE(pixelIs(*image, 40, 24, Color::withWhite(0, 0.9), 3)) << describePixel(*image, 40, 24);
    // No holder lies behind the button here, so the corner is checked by its alpha, not by a
    // background colour.
    EXPECT_EQ(image->colorAtPixel(0, 0).alpha(), 0) << "rounded corner";
}

} // namespace custom_progress_view_test
