#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Classes/map/ForecastPictureArea.h"
#include "Classes/map/OverlayImage.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapViewport.h"

namespace forecast_picture_area_test {

constexpr double kWorld = maps::MapRect::kWorldWidth;
constexpr double kEdge = maps::kMaxMercatorLatitude;

// A map of `width` by `height` points centred at `center`, at a zoom level or
// zoomed out as far as it goes, as the map view holds it.
maps::MapViewport viewport(double width, double height, maps::Coordinate center, std::optional<double> zoom) {
    maps::MapViewport view;
    view.size = {width, height};
    view.center = maps::mapPointForCoordinate(center);
    view.zoomScale = zoom ? std::exp2(*zoom - 20) : maps::MapViewport::minimumZoomScale(view.size);
    return view.clamped();
}

// The picture covers the visible map wherever the map shows the world: the
// map as it stands inside the world, across the date line with corners
// beyond 180 degrees, and the whole world where the map shows all of it
// (zoomed out, dragged, turned), never more than the world north to south.
TEST(ForecastPictureAreaTest, ThePictureCoversTheVisibleMapAtEveryZoomAndPlace) {
    struct Case {
        const char* name;
        maps::MapViewport view;
        double west;
        double east;
        double north;
        double south;
        double centerLongitude;
        double width;
        double height;
    };
    const double tabletNorth = maps::coordinateForMapPoint({0, kWorld / 2 - 450 * std::exp2(15)}).latitude;
    const Case cases[] = {
        {"inside the world", viewport(768, 900, {0, 10}, 5), 10 - 16.875, 10 + 16.875, tabletNorth,
         -tabletNorth, 10, 768, 900},
        {"across the date line, east", viewport(768, 900, {0, 179}, 5), 162.125, 195.875, tabletNorth,
         -tabletNorth, 179, 768, 900},
        {"across the date line, west", viewport(768, 900, {0, -179}, 5), -195.875, -162.125, tabletNorth,
         -tabletNorth, -179, 768, 900},
        {"the world, upright", viewport(768, 900, {0, 0}, std::nullopt), -180, 180, kEdge, -kEdge, 0, 768,
         768},
        {"the world, dragged east", viewport(768, 900, {20, 90}, std::nullopt), -180, 180, kEdge, -kEdge, 0,
         768, 768},
        {"the world, dragged west", viewport(768, 900, {0, -135}, std::nullopt), -180, 180, kEdge, -kEdge, 0,
         768, 768},
        {"the world, a phone", viewport(320, 460, {0, 170}, std::nullopt), -180, 180, kEdge, -kEdge, 0, 320,
         320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const maps::MapRect visible = c.view.visibleMapRect();
        const ForecastPictureArea area = ForecastPictureArea::ofVisibleMap(visible, c.view.zoomScale);
        EXPECT_NEAR(area.west, c.west, 1e-6);
        EXPECT_NEAR(area.east, c.east, 1e-6);
        EXPECT_NEAR(area.north, c.north, 1e-6);
        EXPECT_NEAR(area.south, c.south, 1e-6);
        EXPECT_NEAR(area.center.longitude, c.centerLongitude, 1e-6);
        EXPECT_DOUBLE_EQ(area.width, c.width);
        EXPECT_DOUBLE_EQ(area.height, c.height);

        // Placed by its corners, the picture lies where it was drawn for.
        OverlayImage placed;
        placed.setOverlayTopLeftCoordinate({area.north, area.west});
        placed.setOverlayTopRightCoordinate({area.north, area.east});
        placed.setOverlayBottomLeftCoordinate({area.south, area.west});
        const maps::MapRect rect = placed.overlayBoundingMapRect();
        EXPECT_NEAR(rect.minX(), area.mapRect.minX(), 1);
        EXPECT_NEAR(rect.minY(), area.mapRect.minY(), 1);
        EXPECT_NEAR(rect.size.width, area.mapRect.size.width, 1);
        EXPECT_NEAR(rect.size.height, area.mapRect.size.height, 1);

        // It covers every place of the visible map that lies in the world,
        // on the copy of the world the map shows there.
        const maps::MapRect inWorld =
            visible.intersection(maps::MapRect::make(visible.minX(), 0, visible.size.width, kWorld));
        const bool covered =
            area.mapRect.contains(inWorld.insetBy(1, 1)) || area.mapRect.size.width >= kWorld * (1 - 1e-9);
        EXPECT_TRUE(covered) << "visible " << visible << ", picture " << area.mapRect;
    }
}

} // namespace forecast_picture_area_test
