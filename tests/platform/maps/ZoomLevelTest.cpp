#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/maps/ZoomLevel.h"

namespace zoom_level_test {

// At the equator a level's longitude span is the view's width in the level's
// pixels: 360 degrees for the 2^28 pixels of the circumference.
TEST(ZoomLevelTest, SpansOfLevelsAtCentres) {
    const gfx::Size phone{320, 480};
    const double radius = std::exp2(27) / std::numbers::pi;
    const double degrees = 180 / std::numbers::pi;
    struct Case {
        const char* name;
        maps::Coordinate center;
        double level;
        double longitudeDelta;
        double latitudeDelta;
        double tolerance;
    };
    const Case cases[] = {
        {"level 1 at the origin", {0, 0}, 1, 225, 167.958518998, 1e-6},
        {"level 11 at the origin", {0, 0}, 11, 0.2197265625, 0.32958939, 1e-6},
        {"level 11 across the date line", {0, 179.99}, 11, 0.2197265625, 0.32958939, 1e-6},
        {"level 11 west of the date line", {0, -179.99}, 11, 0.2197265625, 0.32958939, 1e-6},
        {"level 11 near the north pole",
         {80, 0},
         11,
         0.2197265625,
         0.32958939 * std::cos(80 * std::numbers::pi / 180),
         2e-5},
        {"level 11 near the south pole",
         {-80, 0},
         11,
         0.2197265625,
         0.32958939 * std::cos(80 * std::numbers::pi / 180),
         2e-5},
        {"level 20", {0, 0}, 20, 320 * 360.0 / std::exp2(28), 480 * 360.0 / std::exp2(28), 1e-9},
        // 320 points are 1.25 pixels at level 28: the edges round outwards to
        // two whole pixels, 480 points (1.875 pixels) to two as well.
        {"level 28", {0, 0}, 28, 2 / radius * degrees, 2 / radius * degrees, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const maps::CoordinateSpan span = maps::spanForZoomLevel(c.center, c.level, phone);
        EXPECT_NEAR(span.longitudeDelta, c.longitudeDelta, c.tolerance);
        EXPECT_NEAR(span.latitudeDelta, c.latitudeDelta, c.tolerance);
    }
}

TEST(ZoomLevelTest, ZoomScalesOfLevels) {
    struct Case {
        double level;
        double scale;
    };
    for (const Case& c : {Case{20, 1}, Case{21, 2}, Case{1, std::exp2(-19)}, Case{28, 256}}) {
        SCOPED_TRACE(c.level);
        EXPECT_DOUBLE_EQ(maps::zoomScaleForZoomLevel(c.level), c.scale);
        EXPECT_DOUBLE_EQ(maps::zoomLevelForZoomScale(c.scale), c.level);
    }
}

} // namespace zoom_level_test
