#include <gtest/gtest.h>

#include "app/Settling.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/View.h"
#include "support/ui/UiTestSupport.h"

namespace settling_test {

using host::Settling;

class SettlingTest : public velmora::test::UiTest {};

TEST_F(SettlingTest, WaitsForWorkAndAnimationsDueSoonButNotForTimersThatRepeat) {
    auto& loop = fnd::MainLoop::main();
    int ticks = 0;
    auto ticking = loop.scheduleRepeating(0.02, [&] { ++ticks; });
    EXPECT_TRUE(Settling::isSettled()) << "a repeating timer alone leaves the application settled";

    bool shown = false;
    loop.postAfter(1.5, [&] { shown = true; });
    auto view = fnd::make<ui::View>(gfx::Rect(0, 0, 10, 10));
    ui::View::animate(0.3, [&] { view->setAlpha(0); });
    EXPECT_FALSE(Settling::isSettled());

    const double start = fnd::Clock::monotonic();
    EXPECT_TRUE(Settling::waitUntilSettled(10));
    EXPECT_TRUE(shown);
    EXPECT_GE(fnd::Clock::monotonic() - start, 1.5) << "the virtual clock moved on to the delayed work";
    EXPECT_LT(fnd::Clock::monotonic() - start, 1.5 + 2 * Settling::kHorizonSeconds);

    bool farAway = false;
    loop.postAfter(30, [&] { farAway = true; });
    EXPECT_TRUE(Settling::waitUntilSettled(10));
    EXPECT_FALSE(farAway) << "work beyond the horizon is not waited for";
    ticking->invalidate();
}

TEST_F(SettlingTest, GivesUpAtItsLimitWhenWorkKeepsComing) {
    auto& loop = fnd::MainLoop::main();
    std::function<void()> again = [&] { loop.postAfter(0.5, again); };
    again();
    EXPECT_FALSE(Settling::waitUntilSettled(0.3));
    bool stopAsked = false;
    EXPECT_FALSE(Settling::waitUntilSettled(10, [&] { return stopAsked = true; }));
    EXPECT_TRUE(stopAsked);
}

} // namespace settling_test
