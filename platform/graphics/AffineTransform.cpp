/*
 * Composes, inverts and applies 2-D affine maps. The step builders delegate to concatenated, which
 * multiplies matrices for row vectors, so its left operand acts first.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gfx {

AffineTransform AffineTransform::rotation(double radians) {
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0, 0};
}

// The new step goes on the left and so is scaled by this transform: scaling(2, 2).translated(5, 0)
// moves the origin to (10, 0).
AffineTransform AffineTransform::translated(double dx, double dy) const {
    return translation(dx, dy).concatenated(*this);
}

AffineTransform AffineTransform::scaled(double sx, double sy) const {
    return scaling(sx, sy).concatenated(*this);
}

AffineTransform AffineTransform::rotated(double radians) const {
    return rotation(radians).concatenated(*this);
}

AffineTransform AffineTransform::concatenated(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    const double det = determinant();
    // Also refuses NaN and overflowed determinants. The zero test is exact, so a tiny determinant
    // still yields an inverse, with very large entries.
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    return AffineTransform(d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det,
                           (b * tx - a * ty) / det);
}

Point AffineTransform::apply(const Point& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(const Size& s) const {
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& rect) const {
    if (rect.isNull()) {
        return rect;
    }
    // After a rotation any corner may be the extreme one, so all four are needed: a 4 by 2
    // rectangle at the origin turned 90 degrees spans x from -2 to 0 and y from 0 to 4.
    const std::array<Point, 4> corners = {
        apply(Point(rect.minX(), rect.minY())), apply(Point(rect.maxX(), rect.minY())),
        apply(Point(rect.minX(), rect.maxY())), apply(Point(rect.maxX(), rect.maxY()))};
    const auto byX = std::ranges::minmax(corners, {}, &Point::x);
    const auto byY = std::ranges::minmax(corners, {}, &Point::y);
    return Rect(byX.min.x, byY.min.y, byX.max.x - byX.min.x, byY.max.y - byY.min.y);
}

} // namespace gfx
