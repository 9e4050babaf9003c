#pragma once

#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"

typedef struct _cairo cairo_t;

namespace gfx {

enum class FillRule { NonZero, EvenOdd };

// Radii of the four corners of a rounded rectangle.
struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static constexpr CornerRadii uniform(double radius) { return {radius, radius, radius, radius}; }
};

// A shape made of straight lines, cubic curves and arcs, built apart from
// any context so that views can keep one (a shadow outline, a hit area) and
// draw, fill or clip with it later.
class Path {
public:
    static Path rect(const Rect& rect);
    static Path roundedRect(const Rect& rect, double radius);
    static Path roundedRect(const Rect& rect, const CornerRadii& radii);
    // A rounded rectangle, or the plain rectangle's path when `radius` is not positive.
    static Path rectWithCornerRadius(const Rect& rect, double radius);
    static Path ellipse(const Rect& rect);

    void moveTo(Point point);
    // A line from the current point; from the origin when there is none.
    void lineTo(Point point);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    // An arc of the circle around `center`, from `startAngle` to `endAngle`
    // (radians from the +x axis). Clockwise as seen on screen, where y points
    // down, means increasing angles. A line joins the current point to the
    // arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void closePath();

    // Each of these adds a closed subpath. Radii are limited to half the
    // shorter side.
    void addRect(const Rect& rect);
    void addRoundedRect(const Rect& rect, const CornerRadii& radii);
    void addEllipse(const Rect& rect);
    void addPath(const Path& other);

    bool isEmpty() const { return elements_.empty(); }
    // The area the path covers when filled, control points aside; null when empty.
    Rect boundingBox() const;
    bool contains(Point point, FillRule rule = FillRule::NonZero) const;
    Path transformed(const AffineTransform& transform) const;

    // Appends the path to a cairo context's current path.
    void appendTo(cairo_t* cr) const;

private:
    enum class Kind { MoveTo, LineTo, CurveTo, Arc, Close };
    struct Element {
        Kind kind;
        Point points[3];
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        bool clockwise = true;
    };
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
    bool hasCurrentPoint_ = false;
};

} // namespace gfx
