/*
 * Checks the conversions between coordinates, map points, regions and view points. Map points lie
 * on a square Mercator world with x growing eastwards from longitude -180 and y growing southwards
 * from the northern limit. Most tests convert a value and then convert it back or measure it
 * another way, so that an error in one direction shows. The viewport tests add the rule for a
 * world that repeats east and west: which copy of a point or rectangle is meant.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapViewport.h"

namespace map_geometry_test {

using maps::Coordinate;
using maps::MapPoint;
using maps::MapRect;

// The world is as high as it is wide, so this length also serves for y.
constexpr double kWorld = MapRect::kWorldWidth;

TEST(MapGeometryTest, CoordinatesAndMapPointsConvertBothWays) {
    struct Case {
        const char* name;
        Coordinate coordinate;
        MapPoint point;
    };
    // The expected x is (longitude + 180) / 360 of the world's width: 8 degrees east gives 188 /
    // 360, and 90 degrees east gives 0.75.
    const Case cases[] = {
        {"origin", {0, 0}, {kWorld / 2, kWorld / 2}},
        {"west edge", {0, -180}, {0, kWorld / 2}},
        {"east edge", {0, 180}, {kWorld, kWorld / 2}},
        {"north edge", {maps::kMaxMercatorLatitude, 0}, {kWorld / 2, 0}},
        {"south edge", {-maps::kMaxMercatorLatitude, 90}, {kWorld * 0.75, kWorld}},
        {"north sea", {54.2, 8.0}, {kWorld * (188.0 / 360.0), 85935367.783}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MapPoint point = maps::mapPointForCoordinate(c.coordinate);
        EXPECT_NEAR(point.x, c.point.x, 1e-3);
        EXPECT_NEAR(point.y, c.point.y, 1);
        const Coordinate back = maps::coordinateForMapPoint(point);
        EXPECT_NEAR(back.latitude, c.coordinate.latitude, 1e-9);
        // Signs are ignored because 180 and -180 are the same meridian, and the east edge may be
        // read back as either.
        EXPECT_NEAR(std::abs(back.longitude), std::abs(c.coordinate.longitude), 1e-9);
    }
}

TEST(MapGeometryTest, PolesLandOnTheWorldsEdgesAndLongitudesWrap) {
    // Mercator's y grows without bound towards the poles, so a latitude beyond the limit has to be
    // held at the world's edge.
    EXPECT_NEAR(maps::mapPointForCoordinate({90, 0}).y, 0, 1e-3);
    EXPECT_NEAR(maps::mapPointForCoordinate({-90, 0}).y, kWorld, 1e-3);
    // Beyond the date line: the next copy of the world, read back normalised.
    const MapPoint east = maps::mapPointForCoordinate({10, 190});
    EXPECT_GT(east.x, kWorld);
    EXPECT_NEAR(maps::coordinateForMapPoint(east).longitude, -170, 1e-9);
    // A quarter of the world west of the left edge is longitude -180 - 90 = -270, which is the
    // same as 90.
    EXPECT_NEAR(maps::coordinateForMapPoint({-kWorld / 4, kWorld / 2}).longitude, 90, 1e-9);
    // 540 less two full turns is -180. The normalised range thus includes -180 and leaves out 180.
    EXPECT_DOUBLE_EQ(maps::normalizedLongitude(540), 180 - 360);
    EXPECT_DOUBLE_EQ(maps::normalizedLongitude(-181), 179);
}

TEST(MapGeometryTest, RegionsAndMapRectsConvertBothWays) {
    const maps::CoordinateRegion region{{54.2, 8.0}, {2.0, 4.0}};
    const MapRect rect = maps::mapRectForCoordinateRegion(region);
    EXPECT_NEAR(rect.size.width, kWorld * 4.0 / 360.0, 1e-6);
    // Mercator stretches the northern half.
    EXPECT_GT(maps::mapPointForCoordinate(region.center).y - rect.minY(),
              rect.maxY() - maps::mapPointForCoordinate(region.center).y);
    const maps::CoordinateRegion back = maps::coordinateRegionForMapRect(rect);
    EXPECT_NEAR(back.span.latitudeDelta, 2.0, 1e-9);
    EXPECT_NEAR(back.span.longitudeDelta, 4.0, 1e-9);
    EXPECT_NEAR(back.center.longitude, 8.0, 1e-9);
    // The rect's middle lies a little north of the region's middle latitude.
    EXPECT_GT(back.center.latitude, 54.2);
    EXPECT_LT(back.center.latitude, 54.3);
}

TEST(MapGeometryTest, RegionsByDistanceAndDistancesAgree) {
    struct Case {
        const char* name;
        Coordinate center;
    };
    // At the date line the eastern end of the region lies at about 180.008 degrees, so the
    // distance has to work with a longitude beyond 180.
    for (const Case& c :
         {Case{"equator", {0, 0}}, Case{"north sea", {54.2, 8.0}}, Case{"date line", {-40, 179.99}}}) {
        SCOPED_TRACE(c.name);
        // The longitude span must widen as the parallels shrink: 3000 metres are about 0.027
        // degrees at the equator but about 0.046 at latitude 54.2.
        const auto region = maps::coordinateRegionWithDistance(c.center, 3000, 3000);
        const double northSouth = maps::metersBetweenCoordinates(
            {c.center.latitude - region.span.latitudeDelta / 2, c.center.longitude},
            {c.center.latitude + region.span.latitudeDelta / 2, c.center.longitude});
        const double eastWest = maps::metersBetweenCoordinates(
            {c.center.latitude, c.center.longitude - region.span.longitudeDelta / 2},
            {c.center.latitude, c.center.longitude + region.span.longitudeDelta / 2});
        EXPECT_NEAR(northSouth, 3000, 1);
        EXPECT_NEAR(eastWest, 3000, 1);
    }
}

TEST(MapGeometryTest, ValidRegions) {
    struct Case {
        const char* name;
        maps::CoordinateRegion region;
        bool valid;
    };
    // Each region is the centre's latitude and longitude, then the two spans. Spans of exactly 180
    // and 360 still count as valid. NAN needs its own row because every ordering comparison with
    // it is false, so a test for "too small or too large" would let it through.
    const Case cases[] = {
        {"small", {{54, 8}, {1, 1}}, true},
        {"the world", {{0, 0}, {180, 360}}, true},
        {"zero span", {{0, 0}, {0, 0}}, true},
        {"too tall", {{0, 0}, {198, 10}}, false},
        {"too wide", {{0, 0}, {10, 396}}, false},
        {"negative span", {{0, 0}, {-1, 1}}, false},
        {"latitude off the globe", {{91, 0}, {1, 1}}, false},
        {"longitude off the globe", {{0, 181}, {1, 1}}, false},
        {"not a number", {{NAN, 0}, {1, 1}}, false},
        {"infinite span", {{0, 0}, {1, INFINITY}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maps::isValidRegion(c.region), c.valid);
    }
}

TEST(MapGeometryTest, ViewportPlacesPointsOnTheNearestCopyOfTheWorld) {
    maps::MapViewport viewport;
    viewport.size = {320, 480};
    viewport.zoomScale = 1.0 / 4096;
    viewport.center = maps::mapPointForCoordinate({0, 179.9});
    const gfx::Point across = viewport.pointForMapPoint(maps::mapPointForCoordinate({0, -179.9}));
    // The two longitudes are 0.2 degrees apart across the date line, so the point belongs a little
    // right of the middle, x = 160. Its copy in the same world would lie almost a whole world to
    // the left.
    EXPECT_GT(across.x, 160);
    EXPECT_LT(across.x, 320);
    const MapPoint back = viewport.mapPointForPoint(across);
    // The way back keeps the copy that was shown, so x lies beyond the world's width and is not
    // wrapped.
    EXPECT_GT(back.x, kWorld);
    // Clamping brings the centre back into the world and keeps the view
    // inside the world's height.
    viewport.center = {kWorld + 10, -5};
    const maps::MapViewport clamped = viewport.clamped();
    // The centre's x wraps round to 10. Its y moves down until the top of the view meets the top
    // of the world: half the height is 240 points, at 4096 map points each.
    EXPECT_DOUBLE_EQ(clamped.center.x, 10);
    EXPECT_DOUBLE_EQ(clamped.center.y, 240.0 * 4096);
    viewport.zoomScale = 1e-12;
    // The smallest scale makes the world just as wide as the view. The width decides here,
    // although the view is higher than it is wide.
    EXPECT_DOUBLE_EQ(viewport.clamped().zoomScale, 320 / kWorld);
    viewport.zoomScale = 1e6;
    EXPECT_DOUBLE_EQ(viewport.clamped().zoomScale, maps::MapViewport::kMaximumZoomScale);
}

// Zoomed out, the view is as wide as the world: the tiles at its edges lie a
// world's width from the copy nearest the centre, and are drawn where they lie.
TEST(MapGeometryTest, ViewportPlacesRectanglesInPlaceOrOnTheNearestCopy) {
    maps::MapViewport viewport;
    viewport.size = {768, 900};
    viewport.zoomScale = 768 / kWorld;
    // The view's left edge lies at 0.24 - 0.5 = -0.26 of the world. The rectangle below runs from
    // -0.5 to -0.25, so a strip of 0.01 of the world, 7.68 points, is in sight at the left.
    viewport.center = {0.24 * kWorld, kWorld / 2};
    const maps::MapRect leftEdge = maps::MapRect::make(-0.5 * kWorld, 0, kWorld / 4, kWorld / 4);
    const gfx::Rect inPlace = viewport.rectForMapRectInPlace(leftEdge);
    EXPECT_NEAR(inPlace.minX(), 384 - 0.74 * 768, 1e-6);
    EXPECT_NEAR(inPlace.maxX(), 384 - 0.49 * 768, 1e-6);
    // The world's top is half of 768 points above the middle of the view, which is at 450, so the
    // rectangle starts at 66.
    EXPECT_NEAR(inPlace.minY(), 450 - 384, 1e-6);
    EXPECT_DOUBLE_EQ(inPlace.height(), 192);
    // The rectangle's middle, -0.375, is 0.615 of the world from the centre, more than half. Its
    // next copy at 0.625 is 0.385 away and wins, which moves the result right by 768 points.
    EXPECT_NEAR(viewport.rectForMapRect(leftEdge).minX(), inPlace.minX() + 768, 1e-6)
        << "the nearest copy of its middle is the world's next one";
    // A null rectangle has to stay null and not turn into a place in the view.
    EXPECT_TRUE(viewport.rectForMapRectInPlace(maps::MapRect::null()).isNull());
}

} // namespace map_geometry_test
