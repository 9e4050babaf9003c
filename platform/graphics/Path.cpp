/*
 * Records a shape as a list of elements in plain numbers and replays it into a cairo context when
 * it is drawn or asked about. The static builders start from an empty path and use the add
 * methods, which are made of the basic steps. Those steps keep track of the current point and the
 * start of the subpath, which later steps depend on. Bounds, containment and transformation replay
 * the elements into a fresh scratch context, so cairo does the geometry and the path itself is not
 * changed.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo.h>

namespace gfx {

namespace {

// Path geometry questions are answered by cairo on a tiny scratch surface.
struct ScratchContext {
    // One pixel is enough because nothing is painted here: cairo answers extents and fill queries
    // from the path, whatever the surface's size. This member must stay ahead of cr, whose
    // initializer uses it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~ScratchContext() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// Half the shorter side is the largest radius at which two arcs on one side still fit: in a 40 ×
// 20 rectangle a radius of 30 becomes 10. width() and height() are never negative, so the upper
// bound cannot fall below the lower one, which std::clamp requires.
double limitedRadius(double radius, const Rect& rect) {
    return std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
}

// The control distance that makes a cubic Bézier follow a quarter circle.
constexpr double kQuarterCircleKappa = 0.5522847498307936;

} // namespace

// A null rectangle gives an empty path, because addRect adds nothing for it.
Path Path::rect(const Rect& rect) {
    Path path;
    path.addRect(rect);
    return path;
}

Path Path::roundedRect(const Rect& rect, double radius) {
    return roundedRect(rect, CornerRadii::uniform(radius));
}

// The plain path has three lines and a close, while a rounded one with zero radii would carry an
// extra line back to its start.
Path Path::rectWithCornerRadius(const Rect& rect, double radius) {
    return radius > 0 ? roundedRect(rect, radius) : Path::rect(rect);
}

Path Path::roundedRect(const Rect& rect, const CornerRadii& radii) {
    Path path;
    path.addRoundedRect(rect, radii);
    return path;
}

Path Path::ellipse(const Rect& rect) {
    Path path;
    path.addEllipse(rect);
    return path;
}

// The point is kept twice: as the place the next step starts from, and as the place closePath()
// returns to.
void Path::moveTo(Point point) {
    elements_.push_back({Kind::MoveTo, {point}});
    current_ = subpathStart_ = point;
    hasCurrentPoint_ = true;
}

// Cairo would take a line without a current point as a mere move, so the starting point at the
// origin is recorded as an element of its own.
void Path::lineTo(Point point) {
    if (!hasCurrentPoint_) {
        moveTo(Point());
    }
    elements_.push_back({Kind::LineTo, {point}});
    current_ = point;
}

// Without a current point the curve starts at its first control point, which is also what cairo
// does.
void Path::curveTo(Point control1, Point control2, Point end) {
    if (!hasCurrentPoint_) {
        moveTo(control1);
    }
    elements_.push_back({Kind::CurveTo, {control1, control2, end}});
    current_ = end;
}

void Path::quadCurveTo(Point control, Point end) {
    if (!hasCurrentPoint_) {
        moveTo(control);
    }
    // A quadratic curve equals the cubic whose control points lie two thirds of the way from each
    // end to the quadratic's control point. From (0, 0) by (3, 3) to (6, 0) they are (2, 2) and
    // (4, 2).
    const Point start = current_;
    const Point c1(start.x + 2.0 / 3 * (control.x - start.x), start.y + 2.0 / 3 * (control.y - start.y));
    const Point c2(end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y));
    curveTo(c1, c2, end);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Element arc{Kind::Arc, {center}};
    arc.radius = std::max(radius, 0.0);
    arc.startAngle = startAngle;
    arc.endAngle = endAngle;
    arc.clockwise = clockwise;
    elements_.push_back(arc);
    // Cairo may add or take away full turns to make the end angle follow the start in the chosen
    // direction. That leaves this point as it is, since cosine and sine repeat with each turn.
    current_ = Point(center.x + arc.radius * std::cos(endAngle), center.y + arc.radius * std::sin(endAngle));
    // Only an arc that opens the path sets the subpath's start; otherwise the arc continues the
    // subpath already begun.
    if (!hasCurrentPoint_) {
        subpathStart_ =
            Point(center.x + arc.radius * std::cos(startAngle), center.y + arc.radius * std::sin(startAngle));
    }
    hasCurrentPoint_ = true;
}

void Path::closePath() {
    if (!hasCurrentPoint_) {
        return;
    }
    elements_.push_back({Kind::Close, {}});
    // A line added after closing, without a move, starts from here.
    current_ = subpathStart_;
}

void Path::addRect(const Rect& rect) {
    if (rect.isNull()) {
        return;
    }
    moveTo({rect.minX(), rect.minY()});
    lineTo({rect.maxX(), rect.minY()});
    lineTo({rect.maxX(), rect.maxY()});
    lineTo({rect.minX(), rect.maxY()});
    closePath();
}

// Runs clockwise on screen from the end of the top left corner. Each line stops where the next arc
// starts, so the line that cairo draws to an arc's start has no length. At a corner with radius 0
// the line reaches the corner itself and no arc is added.
void Path::addRoundedRect(const Rect& rect, const CornerRadii& radii) {
    if (rect.isNull()) {
        return;
    }
    const double tl = limitedRadius(radii.topLeft, rect);
    const double tr = limitedRadius(radii.topRight, rect);
    const double br = limitedRadius(radii.bottomRight, rect);
    const double bl = limitedRadius(radii.bottomLeft, rect);
    const double left = rect.minX(), right = rect.maxX(), top = rect.minY(), bottom = rect.maxY();
    constexpr double pi = M_PI;
    moveTo({left + tl, top});
    lineTo({right - tr, top});
    if (tr > 0) {
        // Angles grow clockwise with y pointing down, so -π/2 is the top of the circle and 0 its
        // right side. Each further corner starts where the last one ended, a quarter turn on.
        addArc({right - tr, top + tr}, tr, -pi / 2, 0, true);
    }
    lineTo({right, bottom - br});
    if (br > 0) {
        addArc({right - br, bottom - br}, br, 0, pi / 2, true);
    }
    lineTo({left + bl, bottom});
    if (bl > 0) {
        addArc({left + bl, bottom - bl}, bl, pi / 2, pi, true);
    }
    lineTo({left, top + tl});
    if (tl > 0) {
        addArc({left + tl, top + tl}, tl, pi, 3 * pi / 2, true);
    }
    closePath();
}

void Path::addEllipse(const Rect& rect) {
    if (rect.isNull()) {
        return;
    }
    const double rx = rect.width() / 2, ry = rect.height() / 2;
    const double cx = rect.midX(), cy = rect.midY();
    const double kx = rx * kQuarterCircleKappa, ky = ry * kQuarterCircleKappa;
    // Four quarter curves, from the rightmost point through the bottom, left and top. They are
    // curves rather than an Arc element because an arc has a single radius.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    closePath();
}

void Path::addPath(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // An empty `other` has no current point, and this path's own must then survive.
    if (other.hasCurrentPoint_) {
        current_ = other.current_;
        subpathStart_ = other.subpathStart_;
        hasCurrentPoint_ = true;
    }
}

// Does not begin a new path, so elements join what the context already holds, and coordinates go
// through the transform in force at the time of the call.
void Path::appendTo(cairo_t* cr) const {
    for (const Element& e : elements_) {
        switch (e.kind) {
        case Kind::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Kind::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Kind::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case Kind::Arc:
            if (e.clockwise) {
                cairo_arc(cr, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle);
            } else {
                cairo_arc_negative(cr, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle);
            }
            break;
        case Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

Rect Path::boundingBox() const {
    // Cairo reports zeros for an empty path, which would read as a rectangle at the origin and
    // widen a union; null is ignored there.
    if (isEmpty()) {
        return Rect::null();
    }
    ScratchContext scratch;
    appendTo(scratch.cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_path_extents(scratch.cr, &x1, &y1, &x2, &y2);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool Path::contains(Point point, FillRule rule) const {
    if (isEmpty()) {
        return false;
    }
    ScratchContext scratch;
    appendTo(scratch.cr);
    cairo_set_fill_rule(scratch.cr,
                        rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    return cairo_in_fill(scratch.cr, point.x, point.y);
}

Path Path::transformed(const AffineTransform& transform) const {
    // Arcs stop being circular under a general transform, so they are taken
    // as the curves cairo makes of them.
    ScratchContext scratch;
    // The scratch context has no transform of its own, so the copied coordinates are still in this
    // path's space.
    appendTo(scratch.cr);
    std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> flat(cairo_copy_path(scratch.cr),
                                                                      &cairo_path_destroy);
    Path result;
    // Each entry is a header followed by its points, and its length counts the header too: a curve
    // has length 4, with points at indexes 1 to 3.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* data = &flat->data[i];
        auto point = [&](int index) {
            return transform.apply(Point(data[index].point.x, data[index].point.y));
        };
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
            result.moveTo(point(1));
            break;
        case CAIRO_PATH_LINE_TO:
            result.lineTo(point(1));
            break;
        case CAIRO_PATH_CURVE_TO:
            result.curveTo(point(1), point(2), point(3));
            break;
        case CAIRO_PATH_CLOSE_PATH:
            result.closePath();
            break;
        }
    }
    return result;
}

} // namespace gfx
