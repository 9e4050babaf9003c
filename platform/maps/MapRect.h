#pragma once

#include <iosfwd>

#include "platform/maps/MapPoint.h"
#include "platform/maps/MapSize.h"

namespace maps {

// An origin and a size in map points. Like the screen's rectangles, the null
// rectangle (what disjoint rectangles intersect to) contains nothing and is
// ignored by union.
struct MapRect {
    MapPoint origin;
    MapSize size;

    // The side of the square world: 2^28 map points.
    static constexpr double kWorldWidth = 268435456.0;

    static constexpr MapRect make(double x, double y, double width, double height) {
        return {{x, y}, {width, height}};
    }
    static constexpr MapRect world() { return make(0, 0, kWorldWidth, kWorldWidth); }
    static MapRect null();
    bool isNull() const;
    bool isEmpty() const;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    MapPoint center() const { return {midX(), midY()}; }

    MapRect offsetBy(double dx, double dy) const {
        return make(origin.x + dx, origin.y + dy, size.width, size.height);
    }
    // Grows by dx on the left and right and by dy at the top and bottom
    // (shrinks for negative values); null when nothing is left.
    MapRect insetBy(double dx, double dy) const;
    MapRect intersection(const MapRect& other) const;
    MapRect unionWith(const MapRect& other) const;
    // Shares some area; touching edges do not count.
    bool intersects(const MapRect& other) const;
    // Left and top edges inside, right and bottom edges not.
    bool contains(const MapPoint& point) const;
    bool contains(const MapRect& other) const;

    friend constexpr bool operator==(const MapRect&, const MapRect&) = default;
};

std::ostream& operator<<(std::ostream& out, const MapRect& rect);

} // namespace maps
