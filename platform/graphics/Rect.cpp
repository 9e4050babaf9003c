/*
 * Rectangle arithmetic that accepts negative sizes and a special null value. Operations read edges
 * through the min and max accessors, so a rectangle stored from right to left gives the same
 * result as its standardized form. Null has an infinite origin, and operations test for it first,
 * because arithmetic on infinite edges would give meaningless sizes.
 */
#include "platform/graphics/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace gfx {

Rect Rect::null() {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return Rect(infinity, infinity, 0, 0);
}

bool Rect::isNull() const {
    return std::isinf(origin.x) || std::isinf(origin.y);
}

// Compares with zero rather than testing for less, because a negative size still covers an area.
bool Rect::isEmpty() const {
    return isNull() || size.width == 0 || size.height == 0;
}

// With origin 10 and width -4 the edges are 6 and 10, the middle is 8 and width() is 4.
double Rect::minX() const {
    return std::min(origin.x, origin.x + size.width);
}
double Rect::maxX() const {
    return std::max(origin.x, origin.x + size.width);
}
double Rect::midX() const {
    return origin.x + size.width / 2;
}
double Rect::minY() const {
    return std::min(origin.y, origin.y + size.height);
}
double Rect::maxY() const {
    return std::max(origin.y, origin.y + size.height);
}
double Rect::midY() const {
    return origin.y + size.height / 2;
}
double Rect::width() const {
    return std::abs(size.width);
}
double Rect::height() const {
    return std::abs(size.height);
}

Rect Rect::standardized() const {
    if (isNull()) {
        return *this;
    }
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::insetBy(double dx, double dy) const {
    return insetBy(EdgeInsets(dy, dx, dy, dx));
}

Rect Rect::insetBy(const EdgeInsets& insets) const {
    if (isNull()) {
        return *this;
    }
    // Insets apply to the visible edges, so the signs of the size are removed first.
    const Rect r = standardized();
    const double width = r.size.width - insets.left - insets.right;
    const double height = r.size.height - insets.top - insets.bottom;
    // Exactly zero is kept: a width of 10 inset by 4 and 6 gives an empty rectangle that still has
    // a position, while 4 and 7 give null.
    if (width < 0 || height < 0) {
        return null();
    }
    return Rect(r.origin.x + insets.left, r.origin.y + insets.top, width, height);
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return null();
    }
    const double left = std::max(minX(), other.minX());
    const double right = std::min(maxX(), other.maxX());
    const double top = std::max(minY(), other.minY());
    const double bottom = std::min(maxY(), other.maxY());
    // Rectangles that only touch pass this test: 0 to 10 and 10 to 20 share a strip of width 0,
    // which is not null but is empty, so intersects() says no.
    if (right < left || bottom < top) {
        return null();
    }
    return Rect(left, top, right - left, bottom - top);
}

// An empty rectangle that is not null still counts, and the result stretches to its position.
Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) {
        return other.standardized();
    }
    if (other.isNull()) {
        return standardized();
    }
    const double left = std::min(minX(), other.minX());
    const double top = std::min(minY(), other.minY());
    return Rect(left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top);
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

bool Rect::contains(const Point& point) const {
    return !isEmpty() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

// Shared edges count as inside on all four sides, unlike for points, so a rectangle contains
// itself.
bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return false;
    }
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

Rect Rect::integral() const {
    if (isNull()) {
        return *this;
    }
    // Edges are rounded outwards, not the size: 0.6 to 2.2 becomes 0 to 3, although its width is
    // only 1.6.
    const double left = std::floor(minX());
    const double top = std::floor(minY());
    return Rect(left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top);
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    if (rect.isNull()) {
        return out << "{null}";
    }
    return out << "{{" << rect.origin.x << ", " << rect.origin.y << "}, {" << rect.size.width << ", "
               << rect.size.height << "}}";
}

} // namespace gfx
