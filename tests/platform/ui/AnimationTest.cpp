/*
 * Checks how block animations and layer animations behave on a clock that the test moves with
 * advance(). Values set in an animation block are in place as soon as the call returns, while the
 * completion waits for delay and duration to pass. Animator::shared() keeps a record of the
 * animations that ran and tells whether one is still under way. Tests therefore look at the views
 * first, step to just before and just after the expected end, and then read the completions and
 * records.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "support/ui/UiTestSupport.h"

using gfx::Rect;
using ui::Animator;
using ui::View;

namespace animation_test {

class AnimationTest : public velmora::test::UiTest {};

TEST_F(AnimationTest, BlockAnimationsEndInTheirFinalStateAtOnceAndCompleteAfterTheirDuration) {
    auto moving = fnd::make<View>(Rect(0, 0, 100, 100));
    auto fading = fnd::make<View>(Rect(0, 0, 100, 100));
    auto untouched = fnd::make<View>(Rect(0, 0, 100, 100));
    std::vector<bool> completions;
    ui::AnimationOptions options;
    // The end is due at 0.2 + 0.3 = 0.5 seconds. The steps below stop at 0.49, where nothing has
    // completed, and at 0.51, where it has.
    options.delay = 0.2;
    options.label = "slide in";
    View::animate(
        0.3, options,
        [&] {
            moving->setFrame({50, 0, 100, 100});
            fading->setAlpha(0);
        },
        [&](bool finished) { completions.push_back(finished); });

    // Read before the clock moves: the views already have their final values, though the animation
    // has not even passed its delay.
    EXPECT_EQ(moving->frame().minX(), 50);
    EXPECT_EQ(fading->alpha(), 0);
    advance(0.49);
    EXPECT_TRUE(completions.empty());
    advance(0.02);
    EXPECT_EQ(completions, std::vector<bool>{true});

    const auto& records = Animator::shared().records();
    // One call makes one record, which covers both views changed in its block and leaves out the
    // one that was not touched.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].label, "slide in");
    EXPECT_EQ(records[0].duration, 0.3);
    EXPECT_EQ(records[0].delay, 0.2);
    EXPECT_TRUE(records[0].involves(*moving));
    EXPECT_TRUE(records[0].involves(*fading));
    EXPECT_FALSE(records[0].involves(*untouched));
}

TEST_F(AnimationTest, AnimatingLastsUntilTheLongestAnimationEndsButNotForRepeatingOnes) {
    auto view = fnd::make<View>(Rect(0, 0, 100, 100));
    EXPECT_FALSE(Animator::shared().isAnimating());
    ui::AnimationOptions repeating;
    repeating.repeat = true;
    View::animate(5, repeating, [&] { view->setAlpha(0.5); });
    EXPECT_FALSE(Animator::shared().isAnimating()) << "a repeating animation never ends";

    ui::AnimationOptions delayed;
    delayed.delay = 0.2;
    // Ends at 0.2 + 0.3 = 0.5, later than the next animation, which ends at 0.1. So the animator
    // is still busy at 0.49 and at rest at 0.51, although the repeating one goes on.
    View::animate(0.3, delayed, [&] { view->setAlpha(0); });
    View::animate(0.1, [&] { view->setCenter({10, 10}); });
    EXPECT_TRUE(Animator::shared().isAnimating());
    advance(0.49);
    EXPECT_TRUE(Animator::shared().isAnimating());
    advance(0.02);
    EXPECT_FALSE(Animator::shared().isAnimating());

    Animator::shared().setAnimationsEnabled(false);
    View::animate(1, [&] { view->setAlpha(1); });
    EXPECT_FALSE(Animator::shared().isAnimating()) << "disabled animations take no time";
}

TEST_F(AnimationTest, NestedAnimationsRecordTheirOwnViewsAndZeroDurationsCompleteOnTheNextTurn) {
    auto outer = fnd::make<View>();
    auto inner = fnd::make<View>();
    bool done = false;
    View::animate(0.5, [&] {
        outer->setCenter({10, 10});
        // This call runs to its end inside the outer block, so its record is made first: index 0
        // is the inner animation and index 1 the outer one.
        View::animate(
            0, [&] { inner->setAlpha(0.5); }, [&](bool) { done = true; });
    });
    const auto& records = Animator::shared().records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].involves(*inner));
    EXPECT_FALSE(records[0].involves(*outer));
    EXPECT_TRUE(records[1].involves(*outer));
    EXPECT_FALSE(done);
    // Advancing by zero runs the next turn without moving the clock, which is enough for a
    // duration of 0, while the outer animation still has its half second to go.
    advance(0);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, RepeatingAnimationsNeverComplete) {
    auto view = fnd::make<View>();
    bool done = false;
    ui::AnimationOptions options;
    options.repeat = true;
    View::animate(
        0.1, options, [&] { view->setAlpha(0.3); }, [&](bool) { done = true; });
    // Ten seconds are a hundred rounds of 0.1, and still no completion comes.
    advance(10);
    EXPECT_FALSE(done);
}

TEST_F(AnimationTest, LayerAnimationsApplyTheirLastKeyframeAndCompleteOnTime) {
    auto view = fnd::make<View>(Rect(0, 0, 40, 40));
    std::vector<bool> completions;
    // Keyframes 1, 0.5 and 0.2 over 0.4 seconds, run twice, make 0.8 seconds in all. The
    // completion is therefore missing at 0.79 and there at 0.81.
    view->layer().addAnimation(
        {"opacity", {1, 0.5, 0.2}, 0.4, 2, false, [&](bool f) { completions.push_back(f); }}, "fade");
    // The last keyframe becomes the view's own value at once, without waiting for the two rounds
    // to pass.
    EXPECT_DOUBLE_EQ(view->alpha(), 0.2);
    EXPECT_EQ(view->layer().animationKeys(), std::vector<std::string>{"fade"});
    advance(0.79);
    EXPECT_TRUE(completions.empty());
    advance(0.02);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(view->layer().animationKeys().empty());

    const auto records = Animator::shared().recordsFor(*view);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].keyPath, "opacity");
}

TEST_F(AnimationTest, ForeverRunningLayerAnimationsLeaveTheModelAndEndWhenRemoved) {
    auto view = fnd::make<View>(Rect(0, 0, 40, 40));
    std::vector<bool> completions;
    view->layer().addAnimation({"transform.rotation",
                                {0, 2 * std::numbers::pi},
                                1,
                                ui::LayerAnimation::kRepeatForever,
                                false,
                                [&](bool f) { completions.push_back(f); }},
                               "spin");
    // Unlike a finite animation, which leaves its last keyframe in the view, one that runs forever
    // does not touch the transform.
    EXPECT_TRUE(view->transform().isIdentity());
    advance(30);
    EXPECT_TRUE(completions.empty());
    view->layer().removeAnimation("spin");
    // The completion arrives on the turn after the removal, with false, because the animation was
    // cut off and did not run out.
    advance(0);
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(AnimationTest, ReplacingALayerAnimationEndsTheOldOneUnfinished) {
    auto view = fnd::make<View>(Rect(0, 0, 40, 40));
    std::vector<std::string> ends;
    view->layer().addAnimation({"transform.scale",
                                {1, 2},
                                1,
                                1,
                                false,
                                [&](bool f) { ends.push_back(f ? "first finished" : "first cut"); }},
                               "zoom");
    // Using the key "zoom" again replaces the running animation, since a layer holds one animation
    // under a key.
    view->layer().addAnimation({"transform.scale",
                                {2, 3},
                                1,
                                1,
                                false,
                                [&](bool f) { ends.push_back(f ? "second finished" : "second cut"); }},
                               "zoom");
    // Scale 3 is the last keyframe of the second animation, so nothing of the first one's 2
    // remains.
    EXPECT_EQ(view->transform(), gfx::AffineTransform::scaling(3, 3));
    advance(2);
    // Both completions run once and in order: false for the replaced animation, true for the one
    // that had its full second.
    EXPECT_EQ(ends, (std::vector<std::string>{"first cut", "second finished"}));
}

TEST_F(AnimationTest, DisabledAnimationsStillCompleteButLeaveNoRecord) {
    auto view = fnd::make<View>();
    Animator::shared().setAnimationsEnabled(false);
    bool done = false;
    View::animate(
        5, [&] { view->setAlpha(0); }, [&](bool) { done = true; });
    // No time passes here, yet the five-second animation completes: with animations disabled, the
    // duration is not waited for.
    advance(0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(Animator::shared().records().empty());
}

} // namespace animation_test
