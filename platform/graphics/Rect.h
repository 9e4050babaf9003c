#pragma once

#include <iosfwd>

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Size.h"

namespace gfx {

// An origin and a size in points. A negative width or height is allowed and
// read as extending to the left or upwards: the min/max accessors always
// give the standardized edges.
//
// The null rectangle (Rect::null()) is what an intersection of disjoint
// rectangles gives; it is empty, contains nothing and is ignored by union.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
    constexpr Rect(double x, double y, double width, double height) : origin(x, y), size(width, height) {}

    static Rect null();
    bool isNull() const;
    // Null, or no area.
    bool isEmpty() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;
    double height() const;
    Point center() const { return {midX(), midY()}; }

    // The same rectangle with a non-negative width and height.
    Rect standardized() const;

    // Shrinks by dx on the left and right and by dy at the top and bottom.
    // Gives null when that leaves a negative width or height.
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;

    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    // True when the two share some area; touching edges do not count.
    bool intersects(const Rect& other) const;

    // Left and top edges are inside, right and bottom edges are not, so that
    // neighbouring rectangles never both contain a point.
    bool contains(const Point& point) const;
    bool contains(const Rect& other) const;

    // The smallest rectangle on whole points that encloses this one.
    Rect integral() const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& rect);

} // namespace gfx
