#include <gtest/gtest.h>

#include <atomic>

#include "MapTestSupport.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/Overlay.h"
#include "platform/maps/OverlayView.h"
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
    std::atomic<int> draws{0};
    bool canDrawMapRect(const maps::MapRect&, double) override { return ready.load(); }
    void drawMapRect(const maps::MapRect&, double, gfx::DrawingContext& context) override {
        ++draws;
        context.setFillColor(gfx::Color::withRGB255(200, 30, 30));
        context.fillRect(rectForMapRect(overlay()->boundingMapRect()));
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
    map->addOverlay(overlay);
    settle();
    ASSERT_TRUE(view);
    view->ready = false;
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

} // namespace overlay_view_test
