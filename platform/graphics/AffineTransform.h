#pragma once

#include <optional>

#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

namespace gfx {

// A 2-D affine map:  x' = a·x + c·y + tx,  y' = b·x + d·y + ty.
// With the y axis pointing down, a positive rotation turns clockwise on screen.
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a, double b, double c, double d, double tx, double ty)
        : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static constexpr AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    // Each of these first applies the new step and then this transform, the
    // way drawing code builds a transform up from the outside in.
    AffineTransform translated(double tx, double ty) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double radians) const;
    // This transform followed by `then`.
    AffineTransform concatenated(const AffineTransform& then) const;

    // Nothing when the transform squashes the plane onto a line or a point.
    std::optional<AffineTransform> inverted() const;
    double determinant() const { return a * d - b * c; }
    bool isIdentity() const { return *this == identity(); }

    Point apply(const Point& point) const;
    // Sizes are vectors: the translation does not apply.
    Size apply(const Size& size) const;
    // The bounding box of the transformed corners.
    Rect apply(const Rect& rect) const;

    friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace gfx
