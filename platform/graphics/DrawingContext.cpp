/*
 * Draws shapes, gradients, images and text through a cairo context, adding the shadow and overall
 * alpha that cairo has no setting for. Path methods extend cairo's one current path; fillPath()
 * and strokePath() take it away and wrap the drawing in a callback for drawWithEffects().
 * drawEffects() runs that callback first into a shadow mask, if there is a shadow, and then on
 * cr_, directly or inside a group when alpha is below 1. State is split between cairo's own stack
 * and states_, which save() and restore() must move together. Text is handed to TextLayout, which
 * is given this context to draw into.
 */
#include "platform/graphics/DrawingContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>

#include <cairo.h>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextStyle.h"

namespace gfx {

namespace {

// Each enumerator has its own case and there is no default label, so a compiler can warn when a
// new mode is left out. The return after the switch serves values outside the enumeration.
cairo_operator_t cairoOperator(BlendMode mode) {
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    // Cairo's IN, OUT, DEST_IN and DEST_ATOP are unbounded operators: they also change pixels
    // outside the drawn shape, as far as the clip reaches. Set a clip first to confine them.
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::Xor:
        return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_fill_rule_t cairoFillRule(FillRule rule) {
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

AffineTransform toTransform(const cairo_matrix_t& m) {
    // Both types list the x axis first and then the y axis, so b pairs with yx and c with xy.
    // Swapping these two would turn rotations the other way.
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

cairo_matrix_t toCairoMatrix(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

using PathHandle = std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)>;

// Moves the current path out of the context. The path is not part of what cairo_save() keeps, and
// cairo_fill() and cairo_stroke() consume it, so a drawing that runs twice needs its own copy. The
// copy is in user-space coordinates and must be appended under the same matrix to land in the same
// place.
PathHandle takeCurrentPath(cairo_t* cr) {
    PathHandle path(cairo_copy_path(cr), &cairo_path_destroy);
    cairo_new_path(cr);
    return path;
}

// A newly created cairo context starts with default stroke settings, so a stroke's shadow would
// otherwise have the wrong width, caps or dashes. With no dashes the count is 0, which sets a
// solid line.
void copyStrokeSettings(cairo_t* from, cairo_t* to) {
    cairo_set_line_width(to, cairo_get_line_width(from));
    cairo_set_line_cap(to, cairo_get_line_cap(from));
    cairo_set_line_join(to, cairo_get_line_join(from));
    cairo_set_miter_limit(to, cairo_get_miter_limit(from));
    cairo_set_antialias(to, cairo_get_antialias(from));
    const int dashes = cairo_get_dash_count(from);
    std::vector<double> lengths(static_cast<size_t>(dashes));
    double offset = 0;
    cairo_get_dash(from, lengths.data(), &offset);
    cairo_set_dash(to, lengths.data(), dashes, offset);
}

// The smallest box (left, top, right, bottom; right and bottom exclusive)
// holding every pixel of an alpha mask that is not blank; none when all are.
std::optional<std::array<int, 4>> inkBox(const unsigned char* data, int width, int height, int stride) {
    // The box starts inverted, with the left and top at the far edges, so the first inked row
    // replaces these values through min and max.
    std::array<int, 4> box = {width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        const unsigned char* rowEnd = row + width;
        const unsigned char* first = std::find_if(row, rowEnd, [](unsigned char a) { return a != 0; });
        if (first == rowEnd) {
            continue;
        }
        // Searches the row from its right end. base() of a reverse iterator points one past the
        // element found, which is the exclusive right edge: for the row 0 0 5 7 0 the box runs
        // from 2 to 4.
        const auto last = std::find_if(std::make_reverse_iterator(rowEnd), std::make_reverse_iterator(row),
                                       [](unsigned char a) { return a != 0; });
        box[0] = std::min(box[0], static_cast<int>(first - row));
        box[2] = std::max(box[2], static_cast<int>(last.base() - row));
        box[1] = std::min(box[1], y);
        // Rows are visited from top to bottom, so the last inked row has the final say.
        box[3] = y + 1;
    }
    // Without ink the right edge is still 0, so it cannot exceed the left one.
    if (box[2] <= box[0]) {
        return std::nullopt;
    }
    return box;
}

// Three passes of a box blur come close to a Gaussian; it blurs the alpha
// of a shadow mask in place.
void boxBlurAlpha(unsigned char* data, int width, int height, int stride, int radius) {
    if (radius <= 0) {
        return;
    }
    // Holds the unblurred values of one row or column, since the blur overwrites its input. It is
    // sized for the longer direction because both use it.
    std::vector<unsigned char> line(static_cast<size_t>(std::max(width, height)));
    const int window = 2 * radius + 1;
    auto blurLine = [&](unsigned char* start, int count, int step) {
        for (int i = 0; i < count; ++i) {
            line[static_cast<size_t>(i)] = start[i * step];
        }
        // The sum over the window centred on pixel 0. Positions outside the line count as 0, so
        // alpha fades towards the borders of the area instead of being repeated there.
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += (i >= 0 && i < count) ? line[static_cast<size_t>(i)] : 0;
        }
        for (int i = 0; i < count; ++i) {
            start[i * step] = static_cast<unsigned char>((sum + window / 2) / window);
            // The window slides by one pixel: one value leaves on the left and one enters on the
            // right. The work per pixel therefore does not grow with the radius.
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            sum -= (leaving >= 0) ? line[static_cast<size_t>(leaving)] : 0;
            sum += (entering < count) ? line[static_cast<size_t>(entering)] : 0;
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            blurLine(data + y * stride, width, 1);
        }
        for (int x = 0; x < width; ++x) {
            // A step of one stride moves down the column, so the same code blurs vertically.
            blurLine(data + x, height, stride);
        }
    }
}

// The device-space box that the clip allows, as whole pixels.
std::array<double, 4> deviceClipBox(cairo_t* cr) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    std::array<double, 4> box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    // Under a rotation or a flip a different corner can become the leftmost or topmost one, so the
    // box is gathered from the four transformed corners.
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x1, y2}, std::pair{x2, y2}}) {
        cairo_user_to_device(cr, &x, &y);
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    // Unbounded targets report enormous clips; no shadow needs more than this.
    constexpr double kLimit = 16384;
    // Rounding outwards keeps partly covered pixels inside the box.
    box[0] = std::floor(std::max(box[0], -kLimit));
    box[1] = std::floor(std::max(box[1], -kLimit));
    box[2] = std::ceil(std::min(box[2], kLimit));
    box[3] = std::ceil(std::min(box[3], kLimit));
    return box;
}

// The whole-pixel device box around a user-space rectangle, one pixel wider
// on each side so that smoothed edges stay inside.
std::array<double, 4> deviceBoxOfRect(cairo_t* cr, const Rect& rect) {
    std::array<double, 4> box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (auto [x, y] : {std::pair{rect.minX(), rect.minY()}, std::pair{rect.maxX(), rect.minY()},
                        std::pair{rect.minX(), rect.maxY()}, std::pair{rect.maxX(), rect.maxY()}}) {
        cairo_user_to_device(cr, &x, &y);
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    // Device edges at 10.4 and 20.2 become 9 and 22.
    return {std::floor(box[0]) - 1, std::floor(box[1]) - 1, std::ceil(box[2]) + 1, std::ceil(box[3]) + 1};
}

} // namespace

// Takes its own reference to cr, so the caller keeps and releases its own. The matrix found here
// becomes the base that currentTransform() factors out; a scale set on cr later would count as
// part of the drawing's transform. states_ begins with one entry, which restore() leaves in place.
DrawingContext::DrawingContext(cairo_t* cr, double baseScale)
    : cr_(cairo_reference(cr)), baseScale_(baseScale > 0 ? baseScale : 1), states_(1) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    baseTransform_ = toTransform(matrix);
}

std::unique_ptr<DrawingContext> DrawingContext::forSurface(cairo_surface_t* surface, double scale) {
    cairo_t* cr = cairo_create(surface);
    // The scaling has to happen before the constructor reads the matrix, so that it becomes part
    // of the base transform. A scale of zero or less is left out, as cairo cannot invert such a
    // zero matrix, and the constructor then uses a base scale of 1.
    if (scale > 0) {
        cairo_scale(cr, scale, scale);
    }
    auto context = std::make_unique<DrawingContext>(cr, scale);
    // Drops the reference from cairo_create(); the context holds another, which keeps cr alive.
    cairo_destroy(cr);
    return context;
}

DrawingContext::~DrawingContext() {
    // Undoes saves that were not matched by a restore, so that another holder of the same cairo_t
    // gets its state stack back at the depth it had.
    while (states_.size() > 1) {
        restore();
    }
    cairo_destroy(cr_);
}

// ---- graphics state -------------------------------------------------------

void DrawingContext::save() {
    // Cairo's stack keeps the matrix, clip, operator and line settings, while states_ keeps the
    // colours, alpha, blend mode and shadow. Both must grow together. The current path belongs to
    // neither and carries on through save() and restore().
    cairo_save(cr_);
    states_.push_back(states_.back());
}

void DrawingContext::restore() {
    // An unmatched restore is ignored here, because cairo_restore() without a save puts the cairo
    // context into an error state that cannot be cleared.
    if (states_.size() <= 1) {
        return;
    }
    cairo_restore(cr_);
    states_.pop_back();
}

void DrawingContext::setFillColor(const Color& color) {
    state().fill = color;
}
void DrawingContext::setStrokeColor(const Color& color) {
    state().stroke = color;
}
const Color& DrawingContext::fillColor() const {
    return state().fill;
}
const Color& DrawingContext::strokeColor() const {
    return state().stroke;
}
void DrawingContext::setAlpha(double alpha) {
    state().alpha = std::clamp(alpha, 0.0, 1.0);
}
double DrawingContext::alpha() const {
    return state().alpha;
}

void DrawingContext::setBlendMode(BlendMode mode) {
    state().blendMode = mode;
    // The mode is kept twice: cairo uses its copy when drawing, and blendMode() answers from
    // states_. Both copies are saved and restored together.
    cairo_set_operator(cr_, cairoOperator(mode));
}

BlendMode DrawingContext::blendMode() const {
    return state().blendMode;
}
void DrawingContext::setShadow(const std::optional<Shadow>& shadow) {
    state().shadow = shadow;
}

void DrawingContext::setShadow(Size offset, double blur, const Color& color) {
    // A negative blur counts as 0, which gives a sharp shadow.
    state().shadow = Shadow{offset, std::max(blur, 0.0), color};
}

const std::optional<Shadow>& DrawingContext::shadow() const {
    return state().shadow;
}
void DrawingContext::setLineWidth(double width) {
    cairo_set_line_width(cr_, std::max(width, 0.0));
}
double DrawingContext::lineWidth() const {
    return cairo_get_line_width(cr_);
}

void DrawingContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}

void DrawingContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}

void DrawingContext::setMiterLimit(double limit) {
    cairo_set_miter_limit(cr_, limit);
}

void DrawingContext::setLineDash(const std::vector<double>& lengths, double phase) {
    // Cairo enters an error state for a negative dash length or a list of nothing but zeros, so
    // such a list gives a solid line, as does an empty one. {4, 0} is accepted, {0, 0} is not.
    const bool usable = std::any_of(lengths.begin(), lengths.end(), [](double l) { return l > 0; }) &&
                        std::none_of(lengths.begin(), lengths.end(), [](double l) { return l < 0; });
    if (!usable) {
        cairo_set_dash(cr_, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
}

void DrawingContext::setShouldAntialias(bool antialias) {
    // In cairo this setting governs shapes; the smoothing of text comes from its font options.
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// ---- transform ------------------------------------------------------------

void DrawingContext::translate(double dx, double dy) {
    concat(AffineTransform::translation(dx, dy));
}
void DrawingContext::scale(double sx, double sy) {
    concat(AffineTransform::scaling(sx, sy));
}
void DrawingContext::rotate(double radians) {
    concat(AffineTransform::rotation(radians));
}

// Puts the transform in front of the current matrix, so it acts on the coordinates of later
// drawing calls. translate(), scale() and rotate() come through here and share its check for
// transforms that cairo cannot invert.
void DrawingContext::concat(const AffineTransform& transform) {
    const bool finite = std::isfinite(transform.a) && std::isfinite(transform.b) &&
                        std::isfinite(transform.c) && std::isfinite(transform.d) &&
                        std::isfinite(transform.tx) && std::isfinite(transform.ty);
    if (!finite || !transform.inverted()) {
        // cairo would put the whole context into an error state for good. A
        // view scaled to nothing (an animation's start, say) draws nothing
        // instead, until the state is restored.
        PathHandle path = takeCurrentPath(cr_);
        // An empty clip makes later drawing paint nothing, while the matrix stays as it was.
        // cairo_clip() consumes the current path, so the caller's path is taken out first and put
        // back afterwards.
        cairo_rectangle(cr_, 0, 0, 0, 0);
        cairo_clip(cr_);
        cairo_append_path(cr_, path.get());
        return;
    }
    const cairo_matrix_t m = toCairoMatrix(transform);
    cairo_transform(cr_, &m);
}

AffineTransform DrawingContext::currentTransform() const {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    // With a base scale of 2, translate(10, 0) puts an offset of 20 into cairo's matrix; the
    // inverse of the base takes that factor out again. If the base has no inverse, the full matrix
    // is returned.
    const auto baseInverse = baseTransform_.inverted();
    return baseInverse ? toTransform(matrix).concatenated(*baseInverse) : toTransform(matrix);
}

// ---- the current path -----------------------------------------------------

void DrawingContext::beginPath() {
    cairo_new_path(cr_);
}
void DrawingContext::moveTo(Point p) {
    cairo_move_to(cr_, p.x, p.y);
}

void DrawingContext::lineTo(Point p) {
    // Without a current point cairo would treat the line as a bare move and draw nothing. Here the
    // line starts at the origin instead.
    if (!cairo_has_current_point(cr_)) {
        cairo_move_to(cr_, 0, 0);
    }
    cairo_line_to(cr_, p.x, p.y);
}

void DrawingContext::curveTo(Point c1, Point c2, Point end) {
    // With no current point the curve starts at its first control point.
    if (!cairo_has_current_point(cr_)) {
        cairo_move_to(cr_, c1.x, c1.y);
    }
    cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void DrawingContext::quadCurveTo(Point control, Point end) {
    if (!cairo_has_current_point(cr_)) {
        cairo_move_to(cr_, control.x, control.y);
    }
    double x = 0, y = 0;
    cairo_get_current_point(cr_, &x, &y);
    // Cairo has cubic curves only. The same quadratic curve results when each cubic control point
    // lies two thirds of the way from an end point to the quadratic control: from (0, 0) by (3, 3)
    // to (6, 0) they are (2, 2) and (4, 2).
    cairo_curve_to(cr_, x + 2.0 / 3 * (control.x - x), y + 2.0 / 3 * (control.y - y),
                   end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y), end.x,
                   end.y);
}

void DrawingContext::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Path arc;
    arc.addArc(center, radius, startAngle, endAngle, clockwise);
    arc.appendTo(cr_);
}

void DrawingContext::closePath() {
    cairo_close_path(cr_);
}
void DrawingContext::addRect(const Rect& rect) {
    Path::rect(rect).appendTo(cr_);
}

void DrawingContext::addRoundedRect(const Rect& rect, const CornerRadii& radii) {
    Path::roundedRect(rect, radii).appendTo(cr_);
}

void DrawingContext::addEllipse(const Rect& rect) {
    Path::ellipse(rect).appendTo(cr_);
}
void DrawingContext::addPath(const Path& path) {
    path.appendTo(cr_);
}

bool DrawingContext::isPathEmpty() const {
    // Counts the elements of a copy of the path, so the cost grows with the path's length.
    PathHandle path(cairo_copy_path(cr_), &cairo_path_destroy);
    return path->num_data == 0;
}

// Uses up the current path, as strokePath() does; a caller that wants to paint it again has to
// keep a copy, as fillAndStrokePath() does.
void DrawingContext::fillPath(FillRule rule) {
    PathHandle path = takeCurrentPath(cr_);
    const Color color = state().fill;
    // The callback can run twice, on the shadow mask's context and on cr_. A new context has no
    // path, colour or fill rule of ours, so the callback sets each of them from captured values.
    drawWithEffects(
        [&](cairo_t* cr) {
            cairo_new_path(cr);
            cairo_append_path(cr, path.get());
            cairo_set_fill_rule(cr, cairoFillRule(rule));
            setSourceColor(cr, color);
            cairo_fill(cr);
        },
        sourceAlpha(color));
}

void DrawingContext::strokePath() {
    PathHandle path = takeCurrentPath(cr_);
    const Color color = state().stroke;
    drawWithEffects(
        [&](cairo_t* cr) {
            // The mask has a context of its own with default line settings. A group redirects cr_
            // itself, so there the settings are already in place.
            if (cr != cr_) {
                copyStrokeSettings(cr_, cr);
            }
            cairo_new_path(cr);
            cairo_append_path(cr, path.get());
            setSourceColor(cr, color);
            cairo_stroke(cr);
        },
        sourceAlpha(color));
}

void DrawingContext::fillAndStrokePath(FillRule rule) {
    // fillPath() consumes the path, so a copy is kept for the stroke. The two are separate
    // drawings: each casts its own shadow and is faded by itself, so at an alpha below 1 the fill
    // shows through the inner half of the line.
    PathHandle path(cairo_copy_path(cr_), &cairo_path_destroy);
    fillPath(rule);
    cairo_append_path(cr_, path.get());
    strokePath();
}

void DrawingContext::clip(FillRule rule) {
    // A clip intersects the one already set and consumes the path. It can only shrink; to widen it
    // again, restore() a state saved before.
    cairo_set_fill_rule(cr_, cairoFillRule(rule));
    cairo_clip(cr_);
}

// ---- shapes ---------------------------------------------------------------

void DrawingContext::fillRect(const Rect& rect) {
    // The shape helpers build on the shared current path, so a path the caller has begun is
    // discarded here.
    beginPath();
    addRect(rect);
    fillPath();
}

void DrawingContext::strokeRect(const Rect& rect) {
    beginPath();
    addRect(rect);
    strokePath();
}

void DrawingContext::clearRect(const Rect& rect) {
    // Goes to cairo directly instead of through drawWithEffects(), so alpha, shadow and blend mode
    // have no influence. The matrix and clip still apply, and restoring brings the former operator
    // back.
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    Path::rect(rect).appendTo(cr_);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void DrawingContext::fillEllipse(const Rect& rect) {
    fill(Path::ellipse(rect));
}
void DrawingContext::strokeEllipse(const Rect& rect) {
    stroke(Path::ellipse(rect));
}
void DrawingContext::fillRoundedRect(const Rect& rect, double radius) {
    fill(Path::roundedRect(rect, radius));
}
void DrawingContext::strokeRoundedRect(const Rect& rect, double radius) {
    stroke(Path::roundedRect(rect, radius));
}

void DrawingContext::strokeLine(Point from, Point to) {
    beginPath();
    moveTo(from);
    lineTo(to);
    strokePath();
}

void DrawingContext::fill(const Path& path, FillRule rule) {
    beginPath();
    addPath(path);
    fillPath(rule);
}

void DrawingContext::stroke(const Path& path) {
    beginPath();
    addPath(path);
    strokePath();
}

void DrawingContext::clipToRect(const Rect& rect) {
    beginPath();
    addRect(rect);
    clip();
}

void DrawingContext::clipToPath(const Path& path, FillRule rule) {
    beginPath();
    addPath(path);
    clip(rule);
}

Rect DrawingContext::clipBoundingBox() const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The extents are in user space. Under a rotation they enclose the clip and can be larger than
    // it.
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

// ---- gradients ------------------------------------------------------------

void DrawingContext::drawLinearGradient(const Gradient& gradient, Point start, Point end,
                                        GradientExtend extend) {
    // Start and end are user-space points. The one pattern serves both the shadow pass and the
    // real one, which finish before drawWithEffects() returns, so it is released after that call.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const Gradient::Stop& stop : gradient.stops()) {
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red(), stop.color.green(),
                                          stop.color.blue(), stop.color.alpha());
    }
    // Each mode other than None pads at both ends; for the one-sided modes the clip below then
    // removes one side.
    cairo_pattern_set_extend(pattern, extend == GradientExtend::None ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double length = std::hypot(dx, dy);
    // Equal points give no direction to clip along, so the clip is left out.
    const bool oneSided =
        length > 0 && (extend == GradientExtend::BeforeStart || extend == GradientExtend::AfterEnd);
    drawWithEffects([&](cairo_t* cr) {
        cairo_save(cr);
        if (oneSided) {
            // cairo pads both ends or neither; a half-plane clip removes the
            // side that must stay unpainted.
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
            // The distance from the start to the farthest corner of the clip box, plus the
            // gradient's length and 1 to spare. For a start at (0, 0), an end at (10, 0) and a
            // clip of 100 by 50, it is about 111.8 + 10 + 1 = 122.8. A rectangle this large covers
            // the clip at any angle.
            const double reach = std::hypot(std::max(std::abs(x1 - start.x), std::abs(x2 - start.x)),
                                            std::max(std::abs(y1 - start.y), std::abs(y2 - start.y))) +
                                 length + 1;
            cairo_save(cr);
            cairo_translate(cr, start.x, start.y);
            // Turns the x axis along the gradient, with the start at 0 and the end at `length`.
            cairo_rotate(cr, std::atan2(dy, dx));
            cairo_new_path(cr);
            if (extend == GradientExtend::AfterEnd) {
                // From the start onwards, so what lies before the start stays unpainted.
                cairo_rectangle(cr, 0, -reach, reach, 2 * reach);
            } else {
                // From far before the start up to x = length, where the gradient ends.
                cairo_rectangle(cr, -reach, -reach, reach + length, 2 * reach);
            }
            // Drops the rotation before the source is set, because the pattern's points are in the
            // caller's coordinates. The rectangle survives, since the path is not part of the
            // saved state, and cairo_clip() then uses it.
            cairo_restore(cr);
            cairo_clip(cr);
        }
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_restore(cr);
    });
    cairo_pattern_destroy(pattern);
}

void DrawingContext::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius,
                                        Point endCenter, double endRadius, GradientExtend extend) {
    // Cairo does not accept negative radii, so they count as 0.
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(startRadius, 0.0), endCenter.x,
                                    endCenter.y, std::max(endRadius, 0.0));
    for (const Gradient::Stop& stop : gradient.stops()) {
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red(), stop.color.green(),
                                          stop.color.blue(), stop.color.alpha());
    }
    cairo_pattern_set_extend(pattern, extend == GradientExtend::None ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    drawWithEffects([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_restore(cr);
    });
    cairo_pattern_destroy(pattern);
}

// ---- images ---------------------------------------------------------------

void DrawingContext::drawImage(const Image& image, const Rect& rect) {
    // Also keeps the divisions below from dividing by zero.
    if (rect.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0) {
        return;
    }
    // User units per image pixel: a bitmap 200 pixels wide in a rectangle 100 wide gives 0.5.
    const double sx = rect.size.width / image.pixelWidth();
    const double sy = rect.size.height / image.pixelHeight();
    // Turned, a filled rectangle is composited scanline by scanline; a plain
    // paint of the image is several times faster and looks the same where
    // a clear border of two device pixels leaves nothing for the padding to
    // keep crisp.
    cairo_matrix_t device;
    cairo_get_matrix(cr_, &device);
    // Nonzero off-diagonal entries mean a rotation or a skew.
    const bool turned = device.xy != 0 || device.yx != 0;
    // Device pixels per image pixel along the axis where there are fewer. With sx and sy of 0.5
    // under a scale of 2 and any rotation this is 1, so a clear border of 2 image pixels is just
    // wide enough for the plain paint.
    const double deviceScale =
        std::min(std::hypot(device.xx * sx, device.yx * sx), std::hypot(device.xy * sy, device.yy * sy));
    const bool plainPaint = turned && image.transparentBorder() * deviceScale >= 2;
    drawWithEffects([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_new_path(cr);
        if (!plainPaint) {
            // Added before the translation and scaling, because the rectangle is in the caller's
            // units. Cairo transforms path points as they are added, so the later calls do not
            // move it.
            cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        }
        cairo_translate(cr, rect.origin.x, rect.origin.y);
        cairo_scale(cr, sx, sy);
        // Cairo fixes the position of a source by the matrix in force when it is set, so the
        // translation and scaling have to come first. Image pixel (0, 0) then falls on the
        // rectangle's origin.
        cairo_set_source_surface(cr, image.cairoSurface(), 0, 0);
        if (plainPaint) {
            cairo_paint(cr);
        } else {
            // Padding keeps the edge pixels crisp instead of fading them into
            // the transparency around the image when it is scaled.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    });
}

void DrawingContext::drawImage(const Image& image, Point point) {
    drawImage(image, Rect(point, image.size()));
}

void DrawingContext::drawTiledImage(const Image& image, const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    drawWithEffects([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        // The tiles are laid out from the user-space origin, not from the corner of rect, so
        // neighbouring rectangles filled under the same matrix join without a break in the
        // pattern.
        setTileSource(cr, image);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

// ---- text -----------------------------------------------------------------

void DrawingContext::drawText(std::string_view text, Point point, const Font& font, const Color& color) {
    TextStyle style;
    style.font = font;
    style.color = color;
    // The layout is made with an empty Size, and its own size() then gives the rectangle to draw
    // in.
    TextLayout layout(text, style, Size());
    layout.draw(*this, Rect(point, layout.size()));
}

void DrawingContext::drawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    // A temporary layout is built for each call. A caller that draws the same text repeatedly can
    // keep a TextLayout and call its draw() instead.
    TextLayout(text, style, rect.size).draw(*this, rect);
}

void DrawingContext::drawText(const AttributedString& text, const Rect& rect, const TextStyle& style) {
    TextLayout(text, style, rect.size).draw(*this, rect);
}

// ---- effects --------------------------------------------------------------

void DrawingContext::setSourceColor(cairo_t* cr, const Color& color) const {
    if (!color.isPattern()) {
        cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
        return;
    }
    // The alpha of a pattern colour is not applied here; fillPath() and strokePath() pass it on
    // through sourceAlpha(). The image is not null, since withPatternImage() turns a null one into
    // the clear colour.
    setTileSource(cr, *color.patternImage());
}

void DrawingContext::setTileSource(cairo_t* cr, const Image& tile) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.cairoSurface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t matrix;
    // A pattern matrix maps user space to the pattern's pixels, so it scales up where the tile
    // shrinks: at a scale of 2, one user unit covers two pixels and a tile of 20 pixels repeats
    // every 10 units.
    cairo_matrix_init_scale(&matrix, tile.scale(), tile.scale());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    // cairo_set_source() holds a reference of its own, so the pattern lives on as the source.
    cairo_pattern_destroy(pattern);
}

double DrawingContext::sourceAlpha(const Color& color) const {
    // A plain colour already carries its alpha in the source that setSourceColor() sets. Returning
    // it here as well would apply it twice and turn 0.5 into 0.25.
    return color.isPattern() ? color.alpha() : 1;
}

void DrawingContext::drawWithEffects(const std::function<void(cairo_t*)>& draw, double extraAlpha) {
    drawEffects(draw, extraAlpha, std::nullopt);
}

void DrawingContext::drawWithEffects(const std::function<void(cairo_t*)>& draw, double extraAlpha,
                                     const Rect& reach) {
    // The box is worked out now, under the matrix the drawing will use. The rectangle has to
    // enclose the whole drawing, because whatever lies outside can be cut off from the group and
    // the shadow.
    drawEffects(draw, extraAlpha, deviceBoxOfRect(cr_, reach));
}

// Both forms of drawWithEffects() end here. The callback has to draw the same thing each time it
// runs and leave the matrix and clip as it found them, since it may run for the shadow and then
// for the drawing itself.
void DrawingContext::drawEffects(const std::function<void(cairo_t*)>& draw, double extraAlpha,
                                 const std::optional<std::array<double, 4>>& reach) {
    // The two factors multiply: a state alpha of 0.5 and a pattern alpha of 0.5 give 0.25. At 0
    // the shadow is left out along with the drawing.
    const double alpha = state().alpha * std::clamp(extraAlpha, 0.0, 1.0);
    if (alpha <= 0) {
        return;
    }
    // The shadow goes first so that, in the normal blend mode, the drawing covers it.
    if (state().shadow && state().shadow->color.alpha() > 0) {
        drawShadow(draw, *state().shadow, alpha, reach);
    }
    // At full alpha no group is needed, and the drawing meets the target directly with the blend
    // mode already set on cr_.
    if (alpha >= 1) {
        draw(cr_);
        return;
    }
    cairo_save(cr_);
    if (reach) {
        // A whole-pixel device rectangle around the drawing: nothing drawn is
        // cut off and no edge is smoothed, so only the group's size changes.
        cairo_matrix_t matrix;
        cairo_get_matrix(cr_, &matrix);
        // The box is in device pixels, so the clip is set under the identity matrix. The caller's
        // matrix must be back before draw() runs.
        cairo_identity_matrix(cr_);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, (*reach)[0], (*reach)[1], (*reach)[2] - (*reach)[0], (*reach)[3] - (*reach)[1]);
        cairo_clip(cr_);
        cairo_set_matrix(cr_, &matrix);
    }
    // The drawing is collected at full strength and faded once as a whole. Fading each part
    // instead would let overlapping parts show through one another.
    cairo_push_group(cr_);
    // Inside the group parts are simply laid over each other. Popping the group brings back the
    // saved operator, so the blend mode takes effect once, when the group is painted onto the
    // target.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    draw(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

// The shape is drawn once more into an alpha mask in device space, blurred,
// and the shadow colour is painted through that mask, moved by the offset.
// The blur is three box-blur passes, close to a Gaussian of about half the
// blur radius as standard deviation.
void DrawingContext::drawShadow(const std::function<void(cairo_t*)>& draw, const Shadow& shadow, double alpha,
                                const std::optional<std::array<double, 4>>& reach) {
    // The offset is scaled by the base scale and not by the current matrix, so rotating or scaling
    // the drawing does not change where its shadow falls. At a base scale of 2 a height of 3 is 6
    // device pixels.
    const double dx = shadow.offset.width * baseScale_;
    const double dy = shadow.offset.height * baseScale_;
    // A blur of 4 at a base scale of 2 gives sqrt(65) / 2, about 4.03, and so a radius of 4. A
    // blur of 0 gives 0.5, which rounds to 1: the margin is then 3, though the blur itself is
    // skipped below.
    const int blurRadius =
        static_cast<int>(std::lround(std::sqrt(std::pow(shadow.blur * baseScale_, 2) + 1) / 2));
    // Each of the three passes spreads the ink by one radius.
    const int margin = 3 * blurRadius;
    // The box in which the shadow may show, as opposed to where the shape itself lies.
    auto clipBox = deviceClipBox(cr_);
    if (reach) {
        // Only the drawing's own pixels can cast a shadow.
        clipBox[0] = std::max(clipBox[0], (*reach)[0] + dx);
        clipBox[1] = std::max(clipBox[1], (*reach)[1] + dy);
        clipBox[2] = std::min(clipBox[2], (*reach)[2] + dx);
        clipBox[3] = std::min(clipBox[3], (*reach)[3] + dy);
    }
    // Goes back from where the shadow shows to where the shape that casts it lies, plus the margin
    // from which blurred ink can drift in. For a clip from 0 to 100, dx of 10 and a margin of 12,
    // the mask starts at -22 and is 124 wide.
    const double left = std::floor(clipBox[0] - dx) - margin;
    const double top = std::floor(clipBox[1] - dy) - margin;
    const int width = static_cast<int>(std::ceil(clipBox[2] - dx) + margin - left);
    const int height = static_cast<int>(std::ceil(clipBox[3] - dy) + margin - top);
    // The size is tested after adding the margin, because a drawing just outside the clip can
    // still blur into it. A clip starting at 100, a drawing ending at 98 and a margin of 12 leave
    // a mask from 88 to 110.
    if (width <= 0 || height <= 0) {
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    // On failure the shadow is dropped, and drawEffects() goes on to paint the drawing itself.
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    // Makes device pixel (left, top) the mask's first pixel. With the matrix copied from cr_, the
    // drawing then lands on the mask just where it would on the target.
    cairo_surface_set_device_offset(mask, -left, -top);
    cairo_t* maskContext = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    cairo_set_matrix(maskContext, &matrix);
    // The mask records only coverage, so the colours drawn do not matter, but their transparency
    // does. The overall alpha is left out here and applied with the shadow colour.
    draw(maskContext);
    cairo_destroy(maskContext);
    // Cairo requires a flush before the pixels are read directly, and cairo_surface_mark_dirty()
    // after they are changed.
    cairo_surface_flush(mask);
    // A layer's shadow is drawn with a mask as large as the clip, often the
    // whole screen, while its shape covers a part of it. Blurring and
    // painting only around the shape gives the same pixels: the blur spreads
    // no further than `margin`, and beyond that the mask stays blank.
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    const auto ink = inkBox(data, width, height, stride);
    if (!ink) {
        cairo_surface_destroy(mask);
        return;
    }
    // The inked box grows by the blur's spread but stays within the mask, so the blur cannot reach
    // outside its memory.
    const int shadowLeft = std::max((*ink)[0] - margin, 0);
    const int shadowTop = std::max((*ink)[1] - margin, 0);
    const int shadowRight = std::min((*ink)[2] + margin, width);
    const int shadowBottom = std::min((*ink)[3] + margin, height);
    if (shadow.blur > 0) {
        // Blurs a window of the mask: the pointer starts at the window's first pixel, while the
        // stride stays that of the whole mask.
        boxBlurAlpha(data + static_cast<std::ptrdiff_t>(shadowTop) * stride + shadowLeft, shadowRight - shadowLeft,
                     shadowBottom - shadowTop, stride, blurRadius);
        cairo_surface_mark_dirty(mask);
    }
    cairo_save(cr_);
    // The mask's position is in device pixels, so the caller's matrix is set aside until the
    // restore.
    cairo_identity_matrix(cr_);
    // Whole pixels, one more on each side for a mask placed between pixels.
    cairo_rectangle(cr_, std::floor(left + dx + shadowLeft) - 1, std::floor(top + dy + shadowTop) - 1,
                    shadowRight - shadowLeft + 3, shadowBottom - shadowTop + 3);
    // Limits the paint to the shadow's surroundings. A left edge at 10.4 and a width of 20 give a
    // clip from 9 to 32, which holds the mask's 10.4 to 30.4.
    cairo_clip(cr_);
    // The overall alpha fades the shadow along with the drawing: a shadow colour of alpha 0.5 at
    // an overall 0.5 is painted at 0.25.
    cairo_set_source_rgba(cr_, shadow.color.red(), shadow.color.green(), shadow.color.blue(),
                          shadow.color.alpha() * alpha);
    // The mask's device offset already places it over the shape, so only the shadow's offset is
    // given. Painting on cr_ means the caller's clip and blend mode apply to the shadow too.
    cairo_mask_surface(cr_, mask, dx, dy);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
}

} // namespace gfx
