/*
 * Checks how the map's visible region is set, fitted, moved and reported, both from code and
 * through simulated drags and pinches. The tests share one pattern: bring the map to a known
 * region, settle and clear the events, make one change, then compare the geometry and the event
 * list. New geometry is readable at once, while the "did change" event needs a settle, or the end
 * of the animation. The expected numbers rest on a view of 320 x 568 points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MapTestSupport.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/InvalidRegionError.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/ZoomLevel.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace map_view_region_test {

using maps::Coordinate;
using maps::CoordinateRegion;
using velmora::test::EventLog;

class MapViewRegionTest : public maps_test::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // Drops what the map reported while the fixture set it up, so that event lists hold only
        // the test's own changes.
        delegate->events.clear();
    }
};

TEST_F(MapViewRegionTest, SettingARegionCentresItAndFitsItToTheView) {
    struct Case {
        const char* name;
        CoordinateRegion region;
    };
    // The cases differ in the axis that limits the fit. Mercator stretches heights by
    // 1/cos(latitude): at 78 degrees that is about 4.8, so a square span is far taller than the
    // view's 568/320 = 1.775 and height decides. At 54.2 degrees it is about 1.71, so width still
    // decides, just. The region centred on 179.5 reaches past 180 degrees.
    const Case cases[] = {
        {"north sea", {{54.2, 8.0}, {1.0, 1.0}}},
        {"wide", {{-33.9, 18.4}, {0.5, 8.0}}},
        {"near the date line", {{-17.0, 179.5}, {2.0, 2.0}}},
        {"far north", {{78.0, 15.0}, {0.2, 0.2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->setRegion(c.region);
        const CoordinateRegion shown = map->region();
        EXPECT_NEAR(shown.center.latitude, c.region.center.latitude, 1e-9);
        EXPECT_NEAR(shown.center.longitude, c.region.center.longitude, 1e-9);
        // The whole region is visible, and one axis fills the view exactly.
        const maps::MapRect wanted = maps::mapRectForCoordinateRegion(c.region);
        const maps::MapRect visible = map->visibleMapRect();
        // The visible rectangle is grown by one map point on each side, so rounding at an edge
        // that fits exactly does not fail the check.
        EXPECT_TRUE(visible.insetBy(-1, -1).contains(wanted));
        const double widthRatio = wanted.size.width / visible.size.width;
        const double heightFill = std::max(map->mapPointForPoint({0, 0}).y - wanted.minY(), 0.0);
        EXPECT_TRUE(std::abs(widthRatio - 1) < 1e-9 || heightFill < 1) << widthRatio;
        // Asking what would fit must give the same spans as setting the region did.
        const CoordinateRegion fits = map->regionThatFits(c.region);
        EXPECT_NEAR(fits.span.latitudeDelta, shown.span.latitudeDelta, 1e-9);
        EXPECT_NEAR(fits.span.longitudeDelta, shown.span.longitudeDelta, 1e-9);
    }
}

TEST_F(MapViewRegionTest, InvalidRegionsAreRejectedAndTheMapStays) {
    map->setRegion({{54.2, 8.0}, {1, 1}});
    settle();
    delegate->events.clear();
    const maps::MapRect before = map->visibleMapRect();
    // In turn: a span larger than the world, a centre latitude beyond 90, a negative span, a
    // centre that is not a number and an endless span. The world itself, 180 by 360, is still
    // accepted, as a later test shows.
    const CoordinateRegion invalid[] = {{{0, 0}, {198, 396}},
                                        {{95, 0}, {1, 1}},
                                        {{0, 0}, {-1, 2}},
                                        {{NAN, 3}, {1, 1}},
                                        {{0, 0}, {1, INFINITY}}};
    for (const CoordinateRegion& region : invalid) {
        SCOPED_TRACE(maps::InvalidRegionError::describe(region));
        EXPECT_THROW(map->setRegion(region), maps::InvalidRegionError);
        EXPECT_THROW(map->regionThatFits(region), maps::InvalidRegionError);
        // These calls take only a centre, so they can reject a region only when the centre is what
        // is wrong with it.
        if (!maps::isValidCoordinate(region.center)) {
            EXPECT_THROW(map->setCenterCoordinate(region.center, 8.0, false), maps::InvalidRegionError);
            EXPECT_THROW(map->setCenterCoordinate(region.center, false), maps::InvalidRegionError);
        }
    }
    // The loop has already shown that this region throws; here the error is caught to read its
    // text, which gives numbers with a sign and eight decimals.
    try {
        map->setRegion({{0, 0}, {198, 396}});
    } catch (const maps::InvalidRegionError& error) {
        EXPECT_STREQ(error.what(),
                     "Invalid Region <center:+0.00000000, +0.00000000 span:+198.00000000, +396.00000000>");
    }
    // Settling first gives a wrongly posted "did change" the chance to show up in the list.
    settle();
    EXPECT_EQ(map->visibleMapRect(), before);
    EXPECT_EQ(delegate->events, EventLog{});
}

TEST_F(MapViewRegionTest, ChangesAreReportedBeforeAndAfter) {
    map->setRegion({{54.2, 8.0}, {1, 1}}, false);
    // A second change in the same turn joins the first: one "will change" at the start and one
    // "did change" after the settle, not a pair for each call.
    map->setCenterCoordinate({54.0, 8.2}, false);
    EXPECT_EQ(delegate->events, EventLog({"will change"}));
    settle();
    EXPECT_EQ(delegate->events, EventLog({"will change", "did change"}));

    delegate->events.clear();
    // Clears earlier animations, so the count of one below stands for this move alone.
    ui::Animator::shared().clearRecords();
    map->setCenterCoordinate({53.0, 7.0}, true);
    // An animated move is in place at once and settles after its duration.
    EXPECT_NEAR(map->centerCoordinate().latitude, 53.0, 1e-9);
    // Running posted work does not end the animation, so "did change animated" is still absent;
    // only the clock moved on by the full duration brings it.
    settle();
    EXPECT_EQ(delegate->events, EventLog({"will change animated"}));
    advance(maps::MapView::kAnimationDuration);
    EXPECT_EQ(delegate->events, EventLog({"will change animated", "did change animated"}));
    ASSERT_EQ(ui::Animator::shared().records().size(), 1u);
    EXPECT_TRUE(ui::Animator::shared().records()[0].involves(*map));
    EXPECT_EQ(ui::Animator::shared().records()[0].label, "MapView.region");
}

// The zoom-level operations: a level's span for this view centred on the
// place, and level 28 as far as centring goes.
TEST_F(MapViewRegionTest, CentringAtZoomLevels) {
    struct Case {
        const char* name;
        Coordinate center;
        double level;
        double expectedLevel;
    };
    // For level 28 the shortfall is 2 / 1.25 = 1.6 times the width, and log2(1.6) is about 0.68,
    // so the map reports a level near 27.32. Level 31 is held to 28 and ends at the same place.
    const Case cases[] = {
        {"level 1", {0, 0}, 1, 1},
        {"level 11", {0, 0}, 11, 11},
        {"level 11 on the date line", {-17, 180}, 11, 11},
        {"level 20", {10, 10}, 20, 20},
        // 320 points are 1.25 pixels at level 28, which the level's whole
        // pixels round to 2: the map shows 1.6 times as much.
        {"level 28", {0, 0}, 28, 28 - std::log2(1.6)},
        {"beyond 28 stops at 28", {0, 0}, 31, 28 - std::log2(1.6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->setCenterCoordinate(c.center, c.level, false);
        EXPECT_NEAR(map->zoomLevel(), c.expectedLevel, 0.02);
        EXPECT_NEAR(map->centerCoordinate().latitude, c.center.latitude, 1e-6);
        // Longitudes 180 and -180 are the same meridian and the map may report either, so only the
        // size is compared.
        EXPECT_NEAR(std::abs(map->centerCoordinate().longitude), std::abs(c.center.longitude), 1e-6);
        // The level is capped here because the map caps it when centring; the span must then equal
        // the free function's result for a 320 x 568 view exactly.
        const maps::CoordinateSpan span = map->coordinateSpanForZoomLevel(c.center, std::min(c.level, 28.0));
        EXPECT_EQ(span.longitudeDelta,
                  maps::spanForZoomLevel(c.center, std::min(c.level, 28.0), {320, 568}).longitudeDelta);
    }
}

// A rectangle beside a marker (its callout) is brought inside the view less
// the margins by the shortest move, keeping the zoom; an axis along which it
// cannot fit is left alone.
TEST_F(MapViewRegionTest, MovingToShowARectangleMovesTheLeastAndKeepsTheZoom) {
    struct Case {
        const char* name;
        gfx::Rect rect;
        gfx::EdgeInsets margins;
        gfx::Point shift; // how far the content moves
    };
    // Margins run top, left, bottom, right. Past the right edge, the rectangle ends at 230 + 180 =
    // 410 but the room ends at 320 - 10 = 310, so the content shifts by -100. Beside the panel,
    // the room starts at 100 and the rectangle at 60, so it shifts by 40. The last one is 400 wide
    // in a room of 300, so x stays and only y moves, from -20 to 10.
    const Case cases[] = {
        {"inside already", {20, 100, 180, 185}, {10, 10, 10, 10}, {0, 0}},
        {"past the right edge", {230, 300, 180, 185}, {10, 10, 10, 10}, {-100, 0}},
        {"past the left edge and the top", {-60, -40, 180, 185}, {10, 10, 10, 10}, {70, 50}},
        {"past the bottom", {60, 500, 180, 100}, {0, 0, 0, 0}, {0, -32}},
        {"beside a panel that covers the left", {60, 300, 180, 185}, {10, 100, 10, 10}, {40, 0}},
        {"wider than the room: only the top moves", {-40, -20, 400, 185}, {10, 10, 10, 10}, {0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same place and zoom, since the case before may have moved the
        // map.
        map->setCenterCoordinate({37.8, -122.45}, 10, false);
        settle();
        delegate->events.clear();
        const double level = map->zoomLevel();
        // The coordinate under the rectangle's corner is remembered before the move; where it lies
        // on the view afterwards tells how far the content went.
        const Coordinate corner = map->convertPointToCoordinate(c.rect.origin, map.get());

        const bool moved = map->moveToShow(c.rect, c.margins);
        settle();

        EXPECT_EQ(moved, c.shift.x != 0 || c.shift.y != 0);
        // A rectangle that is already inside must cause no events at all, not an empty pair.
        EXPECT_EQ(delegate->events, moved ? EventLog({"will change", "did change"}) : EventLog());
        EXPECT_NEAR(map->zoomLevel(), level, 1e-9);
        const gfx::Point now = map->convertCoordinateToPoint(corner, map.get());
        EXPECT_NEAR(now.x, c.rect.origin.x + c.shift.x, 0.01);
        EXPECT_NEAR(now.y, c.rect.origin.y + c.shift.y, 0.01);
    }
}

TEST_F(MapViewRegionTest, VisibleMapRectWithEdgePadding) {
    // Three degrees of longitude against one of latitude, which Mercator stretches to about 1.6 at
    // this latitude, is wide for the 260 x 508 points left inside the padding, so width is the
    // limit.
    const maps::MapRect target = maps::mapRectForCoordinateRegion({{52.0, 5.0}, {1.0, 3.0}});
    const gfx::EdgeInsets padding = gfx::EdgeInsets::uniform(30);
    map->setVisibleMapRect(target, padding, false);
    const gfx::Rect shown = map->rectForMapRect(target);
    const gfx::Rect padded = map->bounds().insetBy(padding);
    EXPECT_TRUE(padded.insetBy(-0.01, -0.01).contains(shown)) << shown;
    // The rectangle reaches the padding on the axis that limits it.
    EXPECT_NEAR(shown.minX(), 30, 1e-6);
    // 320 less the padding of 30; across the other axis the rectangle is centred in the room left
    // over.
    EXPECT_NEAR(shown.maxX(), 290, 1e-6);
    EXPECT_NEAR(shown.midY(), padded.midY(), 1e-6);
    EXPECT_EQ(map->mapRectThatFits(target, padding), map->visibleMapRect());
}

TEST_F(MapViewRegionTest, NorthAndSouthTheMapStopsAtTheWorldsEdge) {
    // The asked centre lies beyond the highest latitude the projection can show, so the map cannot
    // centre on it and rests against the north edge, where map y is 0.
    map->setRegion({{89.0, 0}, {0.5, 0.5}});
    const maps::MapRect visible = map->visibleMapRect();
    EXPECT_NEAR(visible.minY(), 0, 1e-6);
    EXPECT_LT(map->centerCoordinate().latitude, maps::kMaxMercatorLatitude);
    map->setRegion({{0, 0}, {180, 360}});
    EXPECT_NEAR(map->region().span.longitudeDelta, 360, 1e-9);
    // The scale is view points per map point: with the whole world across the view, 320 points
    // cover the world's width.
    EXPECT_NEAR(map->zoomScale(), 320 / maps::MapRect::kWorldWidth, 1e-15);
}

TEST_F(MapViewRegionTest, ConversionsRoundTrip) {
    map->setRegion({{54.2, 8.0}, {2, 2}});
    const Coordinate places[] = {{54.2, 8.0}, {54.9, 7.2}, {53.5, 9.1}};
    for (const Coordinate& place : places) {
        // A null view means window coordinates; passing the map means its own.
        const gfx::Point inWindow = map->convertCoordinateToPoint(place, nullptr);
        const Coordinate back = map->convertPointToCoordinate(inWindow, nullptr);
        EXPECT_NEAR(back.latitude, place.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, place.longitude, 1e-9);
    }
    // The centre of the region lands in the middle of the view: 320 / 2 and 568 / 2.
    EXPECT_EQ(map->convertCoordinateToPoint({54.2, 8.0}, map.get()), gfx::Point(160, 284));
    const CoordinateRegion region = map->convertRectToRegion(map->bounds(), map.get());
    EXPECT_NEAR(region.span.longitudeDelta, map->region().span.longitudeDelta, 1e-9);
    const gfx::Rect rect = map->convertRegionToRect(map->region(), map.get());
    EXPECT_NEAR(rect.width(), 320, 1e-6);
    // A region's latitudes spread evenly about its centre; the map's edges do not.
    EXPECT_NEAR(rect.height(), 568, 0.5);
}

TEST_F(MapViewRegionTest, DraggingPansTheMapWithWillAndDidChange) {
    map->setRegion({{54.2, 8.0}, {1, 1}});
    settle();
    delegate->events.clear();
    const Coordinate before = map->centerCoordinate();
    const double scale = map->zoomScale();
    ui::Driver(window).drag({200, 300}, {100, 250});
    // The drag itself gives only "will change"; the closing event comes with the posted work.
    EXPECT_EQ(delegate->events, EventLog({"will change"}));
    settle();
    EXPECT_EQ(delegate->events, EventLog({"will change", "did change"}));
    // The finger took the map along: the centre moved east and north by the
    // drag's length.
    const maps::MapPoint expected = maps::mapPointForCoordinate(before);
    const maps::MapPoint now = maps::mapPointForCoordinate(map->centerCoordinate());
    // The finger goes 100 points left and 50 up, so the centre's map x and y both grow. Dividing
    // by the scale turns view points into map points.
    EXPECT_NEAR(now.x - expected.x, 100 / scale, 1e-3);
    EXPECT_NEAR(now.y - expected.y, 50 / scale, 1e-3);
    EXPECT_DOUBLE_EQ(map->zoomScale(), scale);
}

TEST_F(MapViewRegionTest, DraggingAcrossTheDateLineWraps) {
    map->setCenterCoordinate({-17, 179.95}, 11, false);
    settle();
    // A drag of 280 points on a view 320 wide moves the centre by seven eighths of the visible
    // width, enough to carry it from 179.95 over the date line.
    ui::Driver(window).drag({300, 300}, {20, 300});
    settle();
    const double longitude = map->centerCoordinate().longitude;
    EXPECT_LT(longitude, -179);
    // Past 180 the longitude goes on from -180, and the span stays small rather than reaching
    // round the world.
    EXPECT_GE(longitude, -180);
    EXPECT_LT(map->region().span.longitudeDelta, 1);
}

TEST_F(MapViewRegionTest, PinchingZoomsAboutTheFingers) {
    map->setRegion({{54.2, 8.0}, {1, 1}});
    settle();
    delegate->events.clear();
    const double scale = map->zoomScale();
    const Coordinate under = map->convertPointToCoordinate({200, 300}, map.get());
    // The fingers spread from 100 to 200 points apart, so the scale doubles, while the coordinate
    // midway between them must stay where it is.
    ui::Driver(window).pinch({200, 300}, 100, 200);
    EXPECT_NEAR(map->zoomScale(), 2 * scale, 1e-12);
    const Coordinate stillUnder = map->convertPointToCoordinate({200, 300}, map.get());
    EXPECT_NEAR(stillUnder.latitude, under.latitude, 1e-9);
    EXPECT_NEAR(stillUnder.longitude, under.longitude, 1e-9);
    settle();
    EXPECT_EQ(delegate->events, EventLog({"will change", "did change"}));

    map->setZoomEnabled(false);
    // With zooming off, this pinch would otherwise halve the scale; it must stay at twice the
    // first one.
    ui::Driver(window).pinch({200, 300}, 200, 100);
    EXPECT_NEAR(map->zoomScale(), 2 * scale, 1e-12);
}

TEST_F(MapViewRegionTest, ResizingTheMapIsARegionChange) {
    map->setRegion({{54.2, 8.0}, {1, 1}});
    settle();
    delegate->events.clear();
    const double scale = map->zoomScale();
    // The view loses 168 points of height. The map keeps its scale and centre and shows less to
    // the north and south, rather than fitting the old region again.
    map->setFrame({0, 0, 320, 400});
    settle();
    EXPECT_EQ(delegate->events, EventLog({"will change", "did change"}));
    EXPECT_DOUBLE_EQ(map->zoomScale(), scale);
    EXPECT_NEAR(map->centerCoordinate().latitude, 54.2, 1e-9);
}

} // namespace map_view_region_test
