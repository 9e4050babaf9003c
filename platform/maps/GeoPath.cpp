/*
 * Builds a path with its bounding box from projected points, turning away input that has no extent
 * to draw.
 */
#include "platform/maps/GeoPath.h"

#include <algorithm>

namespace maps {

bool GeoPath::make(std::vector<MapPoint>&& points, int level, GeoPath& out) {
    if (points.size() < 2) {
        return false;
    }
    const auto byX = std::ranges::minmax(points, {}, &MapPoint::x);
    const auto byY = std::ranges::minmax(points, {}, &MapPoint::y);
    const double minX = byX.min.x, maxX = byX.max.x, minY = byY.min.y, maxY = byY.max.y;
    // Both extents must be zero to fail: (0,0) and (5,0) pass as a flat line.
    if (minX == maxX && minY == maxY) {
        return false;
    }
    out.bounds = MapRect::make(minX, minY, maxX - minX, maxY - minY);
    out.points = std::move(points);
    out.level = level;
    return true;
}

} // namespace maps
