#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "MapTestSupport.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/Overlay.h"
#include "platform/maps/OverlayView.h"
#include "platform/maps/TileWorkQueue.h"
#include "platform/ui/Renderer.h"
#include "support/TempHome.h"

namespace overlay_view_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

class Box : public maps::Overlay {
public:
    explicit Box(maps::MapRect rect) : rect_(rect) {}
    maps::Coordinate coordinate() const override { return maps::coordinateForMapPoint(rect_.center()); }
    maps::MapRect boundingMapRect() const override { return rect_; }

private:
    maps::MapRect rect_;
};

// Fills its overlay's rectangle in one colour, once it is allowed to; counts
// its calls, which come from the drawing threads.
class FillView : public maps::OverlayView {
public:
    using maps::OverlayView::OverlayView;
    std::atomic<bool> ready{true};
    std::atomic<int> asked{0};
    std::atomic<int> draws{0};
    bool canDrawMapRect(const maps::MapRect&, double) override {
        ++asked;
        return ready.load();
    }
    void drawMapRect(const maps::MapRect&, double, gfx::DrawingContext& context) override {
        ++draws;
        context.setFillColor(gfx::Color::withRGB255(200, 30, 30));
        context.fillRect(rectForMapRect(overlay()->boundingMapRect()));
    }
};

// Covers whatever it is asked to draw in a half-transparent colour whose
// green the test may change.
class TintView : public maps::OverlayView {
public:
    using maps::OverlayView::OverlayView;
    std::atomic<int> green{30};
    void drawMapRect(const maps::MapRect& mapRect, double, gfx::DrawingContext& context) override {
        context.setFillColor(gfx::Color::withRGB255(200, green.load(), 30, 0.5));
        context.fillRect(rectForMapRect(mapRect));
    }
};

class OverlayViewTest : public maps_test::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        maps::BaseMapTiles::shared().clearMemory();
        map->setRegion({{54.2, 8.0}, {1, 1}});
        delegate->makeOverlayView = [this](const std::shared_ptr<maps::Overlay>& overlay) {
            view = fnd::make<FillView>(overlay);
            return view;
        };
    }
    // Adds the overlay with a view that cannot draw yet.
    void addNotReady(const std::shared_ptr<maps::Overlay>& overlay) {
        delegate->makeOverlayView = [this](const std::shared_ptr<maps::Overlay>& shown) {
            view = fnd::make<FillView>(shown);
            view->ready = false;
            return view;
        };
        map->addOverlay(overlay);
        settle();
        ASSERT_TRUE(view);
    }
    // Runs the drawing threads and what they post back, without a frame.
    static bool tileWorkDone() {
        const bool done = pump([] { return maps::TileWorkQueue::shared().pendingCount() == 0; });
        settle();
        return done;
    }
    std::shared_ptr<gfx::Image> renderWhenReady() {
        EXPECT_TRUE(pump([&] { return map->visibleTilesReady(); }));
        return ui::Renderer(2).render(*map);
    }

    velmora::test::TempHome home;
    std::shared_ptr<FillView> view;
};

TEST_F(OverlayViewTest, OverlaysAreDrawnOverTheBaseMapAtTheirAlpha) {
    // The middle third of the screen, across.
    const maps::MapRect rect = map->mapRectForRect({0, 190, 320, 190});
    auto overlay = std::make_shared<Box>(rect);
    map->addOverlay(overlay);
    settle();
    ASSERT_TRUE(view);
    EXPECT_EQ(map->viewForOverlay(overlay), view);
    EXPECT_EQ(view->rectForMapRect(rect), gfx::Rect(0, 0, rect.size.width, rect.size.height));
    view->setAlpha(0.5);
    auto image = renderWhenReady();
    ASSERT_TRUE(image);
    EXPECT_GT(view->draws.load(), 0);
    const gfx::Color outside = image->colorAtPixel(40, 40);
    const gfx::Color inside = image->colorAtPixel(40, 2 * 284);
    // Half the overlay's red over whatever lies beneath.
    EXPECT_GT(inside.red(), 0.6) << describePixel(*image, 40, 2 * 284);
    EXPECT_LT(inside.green(), outside.green());
    EXPECT_FALSE(pixelIs(*image, 40, 40, gfx::Color::withRGB255(200, 30, 30), 60))
        << describePixel(*image, 40, 40);

    map->removeOverlay(overlay);
    EXPECT_TRUE(map->overlays().empty());
    auto without = renderWhenReady();
    EXPECT_FALSE(pixelIs(*without, 40, 2 * 284, inside, 10)) << describePixel(*without, 40, 2 * 284);
    EXPECT_GT(without->colorAtPixel(40, 2 * 284).blue(), inside.blue());
}

TEST_F(OverlayViewTest, AViewThatCannotDrawYetIsAskedAgainAfterSetNeedsDisplay) {
    const maps::MapRect rect = map->mapRectForRect({100, 200, 100, 100});
    auto overlay = std::make_shared<Box>(rect);
    addNotReady(overlay);
    auto before = renderWhenReady();
    EXPECT_EQ(view->draws.load(), 0);
    EXPECT_FALSE(pixelIs(*before, 300, 500, gfx::Color::withRGB255(200, 30, 30), 10));
    view->ready = true;
    view->setNeedsDisplayInMapRect(rect, map->zoomScale());
    settle();
    auto after = renderWhenReady();
    EXPECT_GT(view->draws.load(), 0);
    EXPECT_TRUE(pixelIs(*after, 300, 500, gfx::Color::withRGB255(200, 30, 30), 10))
        << describePixel(*after, 300, 500);
}

// A layer whose tile arrives (the view asks to be drawn again) is drawn
// then, not at the next frame something else happens to draw: a map on a
// screen that does not change would never show it.
TEST_F(OverlayViewTest, ALayerAsksForItsTilesWhenAddedAndMovedAndDrawsThemWhenTheyArrive) {
    const maps::MapRect rect = map->mapRectForRect({100, 200, 100, 100});
    auto overlay = std::make_shared<Box>(rect);
    addNotReady(overlay);
    ASSERT_TRUE(tileWorkDone());
    EXPECT_GT(view->asked.load(), 0) << "the visible tiles are asked for without a frame";
    EXPECT_EQ(view->draws.load(), 0);

    view->ready = true;
    view->setNeedsDisplayInMapRect(rect, map->zoomScale());
    settle();
    ASSERT_TRUE(tileWorkDone());
    EXPECT_GT(view->draws.load(), 0) << "the arrived tile is drawn before any frame";
    const int drawn = view->draws.load();
    auto frame = ui::Renderer(2).render(*map);
    EXPECT_TRUE(pixelIs(*frame, 300, 500, gfx::Color::withRGB255(200, 30, 30), 10))
        << "the first frame shows it: " << describePixel(*frame, 300, 500);

    // Zooming in asks for the tiles of the new view, again without a frame.
    map->setVisibleMapRect(rect);
    settle();
    ASSERT_TRUE(tileWorkDone());
    EXPECT_GT(view->draws.load(), drawn);
}

// A frame keeps each place's base tile and layer tiles blended together;
// what it shows must be what blending them in every frame shows, and a
// layer tile drawn anew must show at once.
TEST_F(OverlayViewTest, AHalfTransparentLayerShowsTheSamePixelsFrameAfterFrameAndNewTilesAtOnce) {
    std::shared_ptr<TintView> tint;
    delegate->makeOverlayView = [&tint](const std::shared_ptr<maps::Overlay>& overlay) {
        tint = fnd::make<TintView>(overlay);
        return tint;
    };
    // Whole tiles: one map tile on 256 points, so no tile is stretched.
    const double mapPointsPerPoint = 4096;
    const maps::MapPoint centre = maps::mapPointForCoordinate({54.2, 8.0});
    const gfx::Size size = map->bounds().size;
    map->setVisibleMapRect(maps::MapRect::make(
        centre.x - size.width / 2 * mapPointsPerPoint, centre.y - size.height / 2 * mapPointsPerPoint,
        size.width * mapPointsPerPoint, size.height * mapPointsPerPoint));
    settle();
    auto bare = renderWhenReady();
    map->addOverlay(std::make_shared<Box>(maps::MapRect::world()));
    settle();
    ASSERT_TRUE(tint);

    // The place names' credit lies over the layers.
    const gfx::Rect credit = map->attributionRect();
    const auto expectTinted = [&](const gfx::Image& frame, int green) {
        int differing = 0;
        for (int y = 1; y < frame.pixelHeight(); y += 13) {
            for (int x = 1; x < frame.pixelWidth(); x += 11) {
                if (credit.insetBy(-1, -1).contains({x / 2.0, y / 2.0})) {
                    continue;
                }
                const gfx::Color under = bare->colorAtPixel(x, y);
                const gfx::Color seen = frame.colorAtPixel(x, y);
                const bool same =
                    std::abs(seen.red() - (0.5 * 200 / 255 + 0.5 * under.red())) <= 2.0 / 255 &&
                    std::abs(seen.green() - (0.5 * green / 255 + 0.5 * under.green())) <= 2.0 / 255 &&
                    std::abs(seen.blue() - (0.5 * 30 / 255 + 0.5 * under.blue())) <= 2.0 / 255;
                if (!same && ++differing <= 3) {
                    ADD_FAILURE() << describePixel(frame, x, y) << " over " << describePixel(*bare, x, y);
                }
            }
        }
        EXPECT_EQ(differing, 0);
    };
    auto first = renderWhenReady();
    expectTinted(*first, 30);
    auto second = ui::Renderer(2).render(*map);
    EXPECT_TRUE(second->pngData() == first->pngData()) << "the next frame shows the same pixels";

    tint->green = 220;
    tint->setNeedsDisplay();
    settle();
    expectTinted(*renderWhenReady(), 220);
}

} // namespace overlay_view_test
