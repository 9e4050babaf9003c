#include "platform/maps/GeoPath.h"

#include <algorithm>

namespace maps {

bool GeoPath::make(std::vector<MapPoint>&& points, int level, GeoPath& out) {
    if (points.size() < 2) {
        return false;
    }
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const MapPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (minX == maxX && minY == maxY) {
        return false;
    }
    out.bounds = MapRect::make(minX, minY, maxX - minX, maxY - minY);
    out.points = std::move(points);
    out.level = level;
    return true;
}

} // namespace maps
