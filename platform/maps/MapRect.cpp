/*
 * Does the arithmetic of map rectangles, with a null rectangle, known by its non-finite origin,
 * standing for no place at all. The operations test for null before they calculate, because
 * infinite origins would spoil the sums. Null leaves a union unchanged and makes an intersection
 * null.
 */
#include "platform/maps/MapRect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace maps {

MapRect MapRect::null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return make(inf, inf, 0, 0);
}

bool MapRect::isNull() const {
    return std::isinf(origin.x) || std::isinf(origin.y) || std::isnan(origin.x) || std::isnan(origin.y);
}

bool MapRect::isEmpty() const {
    // Negating the comparison makes a NaN size count as empty too.
    return isNull() || !(size.width > 0) || !(size.height > 0);
}

MapRect MapRect::insetBy(double dx, double dy) const {
    if (isNull()) {
        return null();
    }
    // The inset is taken from both sides: a width of 10 with dx 3 leaves 4, while dx 6 would leave
    // -2 and gives null. Negative values grow the rectangle.
    const MapRect inset = make(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    return inset.size.width < 0 || inset.size.height < 0 ? null() : inset;
}

MapRect MapRect::intersection(const MapRect& other) const {
    if (isNull() || other.isNull()) {
        return null();
    }
    const double x1 = std::max(minX(), other.minX());
    const double y1 = std::max(minY(), other.minY());
    const double x2 = std::min(maxX(), other.maxX());
    const double y2 = std::min(maxY(), other.maxY());
    // Rectangles that only share an edge pass this test and give a result without area, although
    // intersects returns false for them.
    if (x2 < x1 || y2 < y1) {
        return null();
    }
    return make(x1, y1, x2 - x1, y2 - y1);
}

MapRect MapRect::unionWith(const MapRect& other) const {
    if (isNull()) {
        return other;
    }
    if (other.isNull()) {
        return *this;
    }
    const double x1 = std::min(minX(), other.minX());
    const double y1 = std::min(minY(), other.minY());
    return make(x1, y1, std::max(maxX(), other.maxX()) - x1, std::max(maxY(), other.maxY()) - y1);
}

bool MapRect::intersects(const MapRect& other) const {
    if (isNull() || other.isNull()) {
        return false;
    }
    return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
}

bool MapRect::contains(const MapPoint& point) const {
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
    // on a shared edge lies in just one of two neighbours.
    return !isNull() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool MapRect::contains(const MapRect& other) const {
    // Edges may coincide here, so a rectangle that is not null contains itself.
    return !isNull() && !other.isNull() && other.minX() >= minX() && other.maxX() <= maxX() &&
           other.minY() >= minY() && other.maxY() <= maxY();
}

std::ostream& operator<<(std::ostream& out, const MapRect& rect) {
    return out << "{" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", "
               << rect.size.height << "}";
}

} // namespace maps
