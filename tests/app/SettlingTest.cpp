/*
 * Puts work of different kinds on the main loop, waits with Settling, then reads the flags and
 * pictures that work left behind. Delayed calls, a repeating timer and an animation show what the
 * wait takes into account; a call that keeps posting itself shows how it ends without success. The
 * last test joins the wait to map drawing and compares pixels of a rendered window. The main loop
 * and the tile store are shared by the whole process, so tests drain or clear them before relying
 * on them.
 */
#include <gtest/gtest.h>

#include "app/Settling.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapView.h"
#include "platform/maps/TileWorkQueue.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace settling_test {

using host::Settling;

class SettlingTest : public velmora::test::UiTest {};

TEST_F(SettlingTest, WaitsForWorkAndAnimationsDueSoonButNotForTimersThatRepeat) {
    auto& loop = fnd::MainLoop::main();
    // What a test before may have left under way ends first.
    ASSERT_TRUE(Settling::waitUntilSettled(fnd::MainLoop::kHangLimitSeconds));
    int ticks = 0;
    auto ticking = loop.scheduleRepeating(0.02, [&] { ++ticks; });
    EXPECT_TRUE(Settling::isSettled()) << "a repeating timer alone leaves the application settled";

    bool shown = false;
    // The 1.5 here has to lie within kHorizonSeconds and the 30 further down beyond it. The
    // animation of 0.3 ends earlier, so this call decides how long the wait lasts.
    loop.postAfter(1.5, [&] { shown = true; });
    auto view = fnd::make<ui::View>(gfx::Rect(0, 0, 10, 10));
    ui::View::animate(0.3, [&] { view->setAlpha(0); });
    EXPECT_FALSE(Settling::isSettled());

    const double start = fnd::Clock::monotonic();
    EXPECT_TRUE(Settling::waitUntilSettled(fnd::MainLoop::kHangLimitSeconds));
    EXPECT_TRUE(shown);
    EXPECT_GE(fnd::Clock::monotonic() - start, 1.5) << "the virtual clock moved on to the delayed work";
    EXPECT_LT(fnd::Clock::monotonic() - start, 1.5 + 2 * Settling::kHorizonSeconds);

    bool farAway = false;
    loop.postAfter(30, [&] { farAway = true; });
    EXPECT_TRUE(Settling::waitUntilSettled(fnd::MainLoop::kHangLimitSeconds));
    EXPECT_FALSE(farAway) << "work beyond the horizon is not waited for";
    // The callback counts into a local of this test, while the loop lives on.
    ticking->invalidate();
}

TEST_F(SettlingTest, GivesUpAtItsLimitWhenWorkKeepsComing) {
    auto& loop = fnd::MainLoop::main();
    // Captured by reference so that it can post itself: each run leaves another call due in 0.5,
    // and the loop never runs dry.
    std::function<void()> again = [&] { loop.postAfter(0.5, again); };
    again();
    EXPECT_FALSE(Settling::waitUntilSettled(0.3));
    bool stopAsked = false;
    // The assignment is also the lambda's result, so the first time it is asked it returns true
    // and ends the wait, long before the limit of 10.
    EXPECT_FALSE(Settling::waitUntilSettled(10, [&] { return stopAsked = true; }));
    EXPECT_TRUE(stopAsked);
}

// A map asks for its tiles only when drawn, and a headless run draws only
// for its screenshot: settling gets the shown maps' tiles drawn first, so
// the screenshot taken right after shows land where land is.
TEST_F(SettlingTest, WaitsUntilTheShownMapsHaveDrawnTheirTiles) {
    velmora::test::TempHome home;
    // Tiles still in memory from earlier would make a map ready without any waiting.
    maps::BaseMapTiles::shared().clearMemory();
    const struct {
        maps::MapType type;
        // Far from the shown region and different in each round, so neither the shown map nor the
        // round before loads the hidden map's tiles for it.
        maps::Coordinate hiddenCentre;
    } cases[] = {
        {maps::MapType::Standard, {-30, 140}},
        {maps::MapType::Hybrid, {-20, 130}},
    };
    // Both points lie four degrees of longitude from the region's centre at -2, one on land and
    // one at sea.
    const maps::Coordinate france{47.0, 2.0};
    const maps::Coordinate biscay{46.0, -6.0};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(maps::mapTypeName(c.type)));
        auto window = showWindow();
        auto map = fnd::make<maps::MapView>(window->bounds());
        map->setMapType(c.type);
        map->setRegion({{46.5, -2.0}, {8, 16}});
        window->addSubview(map);
        // Behind the shown one, as a screen left below another.
        auto hidden = fnd::make<maps::MapView>(window->bounds());
        hidden->setHidden(true);
        hidden->setMapType(maps::MapType::Satellite);
        hidden->setRegion({c.hiddenCentre, {5, 5}});
        window->addSubview(hidden);

        ASSERT_TRUE(Settling::waitUntilSettled(fnd::MainLoop::kHangLimitSeconds));
        EXPECT_TRUE(map->visibleTilesReady());
        EXPECT_FALSE(hidden->visibleTilesReady()) << "a hidden map is not waited for";
        auto shot = ui::Renderer(2).render(*window);
        ASSERT_TRUE(shot);
        const gfx::Point land = map->convertCoordinateToPoint(france, map.get());
        const gfx::Point sea = map->convertCoordinateToPoint(biscay, map.get());
        // The renderer draws at scale 2, so points are doubled into pixels and the cast drops the
        // fraction: x 100.3 becomes column 200.
        const int landX = static_cast<int>(land.x * 2), landY = static_cast<int>(land.y * 2);
        const gfx::Color seaColor = shot->colorAtPixel(static_cast<int>(sea.x * 2), static_cast<int>(sea.y * 2));
        // The standard map paints land in one known colour; the hybrid one shows imagery, where
        // only the balance of green and blue can be relied on.
        if (c.type == maps::MapType::Standard) {
            EXPECT_TRUE(velmora::test::pixelIs(*shot, landX, landY, maps::BaseMapStyle::land()))
                << velmora::test::describePixel(*shot, landX, landY);
        } else {
            const gfx::Color landColor = shot->colorAtPixel(landX, landY);
            EXPECT_GT(landColor.green(), landColor.blue()) << "the whole-Earth image shows its land";
        }
        EXPECT_GT(seaColor.blue(), seaColor.red());
        map->removeFromSuperview();
        hidden->removeFromSuperview();
    }
    // The hidden maps' tiles go to the home's caches; the home stays until they are written.
    fnd::MainLoop::main().pumpUntil([] { return maps::TileWorkQueue::shared().pendingCount() == 0; }, 60);
}

} // namespace settling_test
