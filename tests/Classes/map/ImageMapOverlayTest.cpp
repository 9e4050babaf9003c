/*
 * Follows a picture from its corner coordinates to pixels on the map. OverlayImage turns its
 * stored corners into a map rectangle, ImageMapOverlay fixes that place when it is made, and
 * ImageMapOverlayView draws the image there at an opacity taken from the settings. The first tests
 * check these steps one at a time; the last runs them together, with a delegate that supplies the
 * view to a real map, and compares renders with and without the picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "Classes/map/ImageMapOverlay.h"
#include "Classes/map/ImageMapOverlayView.h"
#include "Classes/map/OverlayImage.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace image_map_overlay_test {

using velmora::test::describePixel;

// A picture 20 degrees wide and 10 high. Three corners are set and the fourth is derived: its
// latitude comes from the bottom left and its longitude from the top right. The middle is stored
// separately and is not worked out from the corners.
OverlayImage pictureFrom40Nto30N() {
    OverlayImage picture;
    picture.setMidCoordinate({35, 0});
    picture.setOverlayTopLeftCoordinate({40, -10});
    picture.setOverlayTopRightCoordinate({40, 10});
    picture.setOverlayBottomLeftCoordinate({30, -10});
    return picture;
}

TEST(OverlayImageTest, DerivedCornerAndRectFollowTheStoredCorners) {
    OverlayImage picture = pictureFrom40Nto30N();
    EXPECT_DOUBLE_EQ(picture.overlayBottomRightCoordinate().latitude, 30);
    EXPECT_DOUBLE_EQ(picture.overlayBottomRightCoordinate().longitude, 10);
    const maps::MapPoint topLeft = maps::mapPointForCoordinate({40, -10});
    const maps::MapPoint topRight = maps::mapPointForCoordinate({40, 10});
    const maps::MapPoint bottomLeft = maps::mapPointForCoordinate({30, -10});
    // Map points grow southwards in y, so the height is the bottom value less the top one and
    // comes out positive.
    EXPECT_EQ(picture.overlayBoundingMapRect(),
              maps::MapRect::make(topLeft.x, topLeft.y, topRight.x - topLeft.x, bottomLeft.y - topLeft.y));

    // Moving one stored corner must change both derived values at the next read. The new latitude
    // of 41 does not matter to the width, which depends on longitude alone.
    picture.setOverlayTopRightCoordinate({41, 20});
    EXPECT_DOUBLE_EQ(picture.overlayBottomRightCoordinate().longitude, 20) << "never a stale copy";
    EXPECT_DOUBLE_EQ(picture.overlayBoundingMapRect().size.width,
                     maps::mapPointForCoordinate({41, 20}).x - topLeft.x);
}

TEST(OverlayImageTest, TheOverlayKeepsThePlaceItWasMadeWith) {
    auto picture = std::make_shared<OverlayImage>(pictureFrom40Nto30N());
    // Taken before the picture is changed, as the value the overlay must still report afterwards.
    // The overlay is given a shared pointer, so one that read through it later would move with the
    // picture.
    const maps::MapRect rect = picture->overlayBoundingMapRect();
    auto overlay = ImageMapOverlay::initWithOverlay(picture);
    ASSERT_TRUE(overlay);
    picture->setOverlayTopLeftCoordinate({50, -30});
    picture->setMidCoordinate({1, 1});
    EXPECT_EQ(overlay->boundingMapRect(), rect);
    EXPECT_DOUBLE_EQ(overlay->coordinate().latitude, 35);
    EXPECT_DOUBLE_EQ(overlay->coordinate().longitude, 0);
    EXPECT_FALSE(ImageMapOverlay::initWithOverlay(nullptr));
}

// A stored value that is missing, not above zero or not a number gives 0.65. The others pass
// through a float: 0.3f widened to double is about 0.300000012, which differs from 0.3 by more
// than EXPECT_DOUBLE_EQ allows, so the expected value is cast the same way.
TEST(ImageMapOverlayViewTest, OpacityComesFromTheSettingWhenAboveZero) {
    velmora::test::TempHome home;
    auto api = KRAPI::sharedKRAPI();
    auto overlay = ImageMapOverlay::initWithOverlay(std::make_shared<OverlayImage>(pictureFrom40Nto30N()));
    struct Case {
        const char* name;
        std::optional<fnd::Value> stored;
        double opacity;
    };
    const Case cases[] = {
        {"missing", std::nullopt, 0.65},
        {"zero", fnd::Value(0), 0.65},
        {"negative", fnd::Value(-1), 0.65},
        {"not a number", fnd::Value("abc"), 0.65},
        {"0.3", fnd::Value(0.3), static_cast<double>(0.3f)},
        {"0.3 as text", fnd::Value("0.3"), static_cast<double>(0.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing case saves an empty value over the key, so nothing from an earlier case can
        // remain.
        api->saveSettingsValue(c.stored ? *c.stored : fnd::Value(), "overlay_opacity_setting");
        auto view =
            ImageMapOverlayView::initWithOverlay(overlay, gfx::Image::filled({4, 4}, gfx::Color::redColor()));
        EXPECT_DOUBLE_EQ(view->alpha(), c.opacity);
    }
}

// Hands the map a view for each overlay it asks about. The cast gives null for another kind of
// overlay, so the test adds only ImageMapOverlay objects, and the picture has to be set before the
// map asks.
class PictureDelegate : public maps::MapViewDelegate {
public:
    std::shared_ptr<gfx::Image> picture;
    std::shared_ptr<maps::OverlayView>
    mapViewViewForOverlay(maps::MapView&, const std::shared_ptr<maps::Overlay>& overlay) override {
        return ImageMapOverlayView::initWithOverlay(std::dynamic_pointer_cast<ImageMapOverlay>(overlay),
                                                    picture);
    }
};

class ImageMapOverlayDrawingTest : public velmora::test::UiTest {
protected:
    velmora::test::TempHome home;
};

// The picture's upper half is red and its lower half blue, so an upside-down
// or misplaced picture shows. A picture across the date line reaches past the
// world's edge: its east part shows on the world's other side.
TEST_F(ImageMapOverlayDrawingTest, PictureLiesUprightOverItsRectangleAtItsOpacity) {
    // Saved before a view exists, since the opacity is already in place when initWithOverlay
    // returns. One half lets the picture and the map beneath weigh equally in the pixels.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(0.5), "overlay_opacity_setting");
    gfx::ImageContext canvas({20, 20});
    canvas.context().setFillColor(gfx::Color::redColor());
    canvas.context().fillRect({0, 0, 20, 10});
    canvas.context().setFillColor(gfx::Color::blueColor());
    canvas.context().fillRect({0, 10, 20, 10});
    auto delegate = std::make_shared<PictureDelegate>();
    delegate->picture = canvas.makeImage();

    struct Case {
        const char* name;
        double longitude;
    };
    const Case cases[] = {{"at the prime meridian", 0}, {"across the date line", 180}};
    auto window = showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = fnd::make<maps::MapView>(window->bounds());
        window->addSubview(map);
        map->setDelegate(delegate);
        // The region asks for 30 degrees and the picture takes 20 by 10 in its middle, which
        // leaves bare map around it for the outside probes.
        map->setRegion({{35, c.longitude}, {30, 30}});
        auto& loop = fnd::MainLoop::main();
        // The two renders are compared pixel by pixel, so the tiles must be ready before each one;
        // a tile arriving in between would look like a change made by the overlay.
        ASSERT_TRUE(loop.pumpUntil([&] { return map->visibleTilesReady(); }));
        const ui::Renderer renderer(2);
        auto bare = renderer.render(*map);

        auto picture = std::make_shared<OverlayImage>(pictureFrom40Nto30N());
        picture->setMidCoordinate({35, c.longitude});
        // The longitudes are not wrapped: around 180 the corners are 170 and 190, so east stays
        // greater than west and the rectangle keeps a positive width.
        picture->setOverlayTopLeftCoordinate({40, c.longitude - 10});
        picture->setOverlayTopRightCoordinate({40, c.longitude + 10});
        picture->setOverlayBottomLeftCoordinate({30, c.longitude - 10});
        auto overlay = ImageMapOverlay::initWithOverlay(picture);
        map->addOverlay(overlay);
        ASSERT_TRUE(loop.pumpUntil([&] { return map->visibleTilesReady(); }));
        auto drawn = renderer.render(*map);

        const gfx::Rect rect = map->rectForMapRect(overlay->boundingMapRect());
        struct Probe {
            const char* name;
            gfx::Point point;
            std::optional<gfx::Color> tint;
        };
        // A quarter in from each edge is the middle of a red or blue half, well away from the line
        // where the colours meet.
        const double upper = rect.minY() + rect.height() / 4;
        const double lower = rect.maxY() - rect.height() / 4;
        const double west = rect.minX() + rect.width() / 4;
        const double east = rect.maxX() - rect.width() / 4;
        const Probe probes[] = {
            {"upper west", {west, upper}, gfx::Color::redColor()},
            {"lower west", {west, lower}, gfx::Color::blueColor()},
            {"upper east", {east, upper}, gfx::Color::redColor()},
            {"lower east", {east, lower}, gfx::Color::blueColor()},
            {"left of it", {rect.minX() - 10, rect.midY()}, std::nullopt},
            {"right of it", {rect.maxX() + 10, rect.midY()}, std::nullopt},
            {"below it", {rect.midX(), rect.maxY() + 10}, std::nullopt},
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.name);
            const int x = static_cast<int>(p.point.x * 2);
            const int y = static_cast<int>(p.point.y * 2);
            const gfx::Color base = bare->colorAtPixel(x, y);
            const gfx::Color seen = drawn->colorAtPixel(x, y);
            // The colour expected from blending at 0.5: over a base of 0.8 in each channel, red
            // gives 0.9, 0.4 and 0.4. A probe without a tint expects the bare map unchanged, which
            // shows that the picture does not spill past its rectangle.
            const gfx::Color want = p.tint ? gfx::Color::withRGB(0.5 * p.tint->red() + 0.5 * base.red(),
                                                                 0.5 * p.tint->green() + 0.5 * base.green(),
                                                                 0.5 * p.tint->blue() + 0.5 * base.blue())
                                           : base;
            EXPECT_NEAR(seen.red(), want.red(), 0.03) << describePixel(*drawn, x, y);
            EXPECT_NEAR(seen.green(), want.green(), 0.03) << describePixel(*drawn, x, y);
            EXPECT_NEAR(seen.blue(), want.blue(), 0.03) << describePixel(*drawn, x, y);
        }
        // The window is shared by both cases, so this map leaves before the next one is added.
        map->removeFromSuperview();
    }
}

} // namespace image_map_overlay_test
