/*
 * Turns the map's visible rect into the area, corner coordinates and pixel-free point size of a
 * forecast picture. North and south are cut to the world, while west and east stay as they are
 * unless the whole world shows.
 */
#include "Classes/map/ForecastPictureArea.h"

#include <algorithm>
#include <cmath>

#include "platform/maps/MapGeometry.h"

namespace {

constexpr double kPictureWorld = maps::MapRect::kWorldWidth;
// The map zoomed out as far as it goes shows the world's width, give or
// take what the division leaves.
constexpr double kPictureWholeWorldShare = 1 - 1e-9;

// Not wrapped on purpose: x at 1.25 world widths gives 270, not -90.
double pictureLongitudeAt(double x) {
    return x / kPictureWorld * 360.0 - 180.0;
}

double pictureWholePoints(double mapPoints, double zoomScale) {
    // A size that is not finite, or rounds to 0, becomes 1.
    const double points = std::round(mapPoints * zoomScale);
    return std::isfinite(points) ? std::max(1.0, points) : 1.0;
}

} // namespace

ForecastPictureArea ForecastPictureArea::ofVisibleMap(const maps::MapRect& visible, double zoomScale) {
    const double top = std::clamp(visible.minY(), 0.0, kPictureWorld);
    // Using top as the lower limit keeps the height from going negative when the visible rect lies
    // wholly outside the world.
    const double bottom = std::clamp(visible.maxY(), top, kPictureWorld);
    const bool wholeWorld = visible.size.width >= kPictureWorld * kPictureWholeWorldShare;
    const double left = wholeWorld ? 0.0 : visible.minX();
    const double right = wholeWorld ? kPictureWorld : visible.maxX();

    ForecastPictureArea area;
    area.mapRect = maps::MapRect::make(left, top, right - left, bottom - top);
    area.center = maps::coordinateForMapPoint(area.mapRect.center());
    area.width = pictureWholePoints(area.mapRect.size.width, zoomScale);
    area.height = pictureWholePoints(area.mapRect.size.height, zoomScale);
    area.north = maps::coordinateForMapPoint({left, top}).latitude;
    area.south = maps::coordinateForMapPoint({left, bottom}).latitude;
    area.west = pictureLongitudeAt(left);
    area.east = pictureLongitudeAt(right);
    return area;
}
