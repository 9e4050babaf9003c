#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BlendMode.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Shadow.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

class AttributedString;
class Font;
class Image;
struct TextStyle;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Where views draw: a cairo context seen in points, with separate fill and
// stroke colours, a global alpha, a blend mode and a drop shadow that apply
// to everything drawn (fills, strokes, images, text), and a graphics-state
// stack that saves all of that together with the transform, the clip and
// the line settings.
//
// Like cairo, the current path is not part of the saved state; fill, stroke
// and clip consume it.
//
// One context is used by one thread at a time.
class DrawingContext {
public:
    // Draws through `cr` (the context keeps a reference). `baseScale` is the
    // number of device pixels per point under cr's current transform; shadow
    // offsets and blur, which do not follow later transforms, use it.
    explicit DrawingContext(cairo_t* cr, double baseScale = 1);
    // Draws into `surface` (a renderer's window surface, say), `scale` pixels
    // per point.
    static std::unique_ptr<DrawingContext> forSurface(cairo_surface_t* surface, double scale = 1);
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    cairo_t* cairo() const { return cr_; }
    double baseScale() const { return baseScale_; }

    // ---- graphics state -------------------------------------------------
    void save();
    // Restoring more often than saving is ignored.
    void restore();
    // Saves now and restores when the returned guard goes away.
    class [[nodiscard]] StateGuard {
    public:
        explicit StateGuard(DrawingContext& context) : context_(&context) { context.save(); }
        ~StateGuard() {
            if (context_) {
                context_->restore();
            }
        }
        StateGuard(StateGuard&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}
        StateGuard(const StateGuard&) = delete;
        StateGuard& operator=(const StateGuard&) = delete;
        StateGuard& operator=(StateGuard&&) = delete;

    private:
        DrawingContext* context_;
    };
    StateGuard savedState() { return StateGuard(*this); }

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    const Color& fillColor() const;
    const Color& strokeColor() const;
    void setAlpha(double alpha);
    double alpha() const;
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    void setShadow(const std::optional<Shadow>& shadow);
    void setShadow(Size offset, double blur, const Color& color);
    const std::optional<Shadow>& shadow() const;

    void setLineWidth(double width);
    double lineWidth() const;
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Alternating on and off lengths; empty for a solid line.
    void setLineDash(const std::vector<double>& lengths, double phase = 0);
    void setShouldAntialias(bool antialias);

    // ---- transform --------------------------------------------------------
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& transform);
    // User space to the space the context started in (points of the target).
    AffineTransform currentTransform() const;

    // ---- the current path ---------------------------------------------------
    void beginPath();
    void moveTo(Point point);
    void lineTo(Point point);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void closePath();
    void addRect(const Rect& rect);
    void addRoundedRect(const Rect& rect, const CornerRadii& radii);
    void addEllipse(const Rect& rect);
    void addPath(const Path& path);
    bool isPathEmpty() const;

    void fillPath(FillRule rule = FillRule::NonZero);
    void strokePath();
    void fillAndStrokePath(FillRule rule = FillRule::NonZero);
    // Narrows the clip to the current path.
    void clip(FillRule rule = FillRule::NonZero);

    // ---- shapes (the current path is left empty) ------------------------------
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rectangle transparent, whatever the blend mode.
    void clearRect(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    void fillRoundedRect(const Rect& rect, double radius);
    void strokeRoundedRect(const Rect& rect, double radius);
    void strokeLine(Point from, Point to);
    void fill(const Path& path, FillRule rule = FillRule::NonZero);
    void stroke(const Path& path);
    void clipToRect(const Rect& rect);
    void clipToPath(const Path& path, FillRule rule = FillRule::NonZero);
    // The clip's bounds in user space.
    Rect clipBoundingBox() const;

    // ---- gradients (they fill the clip) ---------------------------------------
    void drawLinearGradient(const Gradient& gradient, Point start, Point end,
                            GradientExtend extend = GradientExtend::None);
    // Beyond its circles a radial gradient is either painted on both sides
    // (any extension) or not at all.
    void drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, GradientExtend extend = GradientExtend::None);

    // ---- images ---------------------------------------------------------------
    // Scaled to fill `rect`.
    void drawImage(const Image& image, const Rect& rect);
    // At its own size with its top-left corner at `point`.
    void drawImage(const Image& image, Point point);
    // Repeated over `rect`, the tiles lined up with user space's origin.
    void drawTiledImage(const Image& image, const Rect& rect);

    // ---- text -----------------------------------------------------------------
    // One line in `font`, its line box's top-left corner at `point`.
    void drawText(std::string_view text, Point point, const Font& font, const Color& color);
    void drawText(std::string_view text, const Rect& rect, const TextStyle& style);
    void drawText(const AttributedString& text, const Rect& rect, const TextStyle& style);

    // Runs `draw` (which sets its own source and paints on the cairo context it
    // is given) with this context's shadow and alpha applied. The blend mode
    // is already set on the context. `extraAlpha` multiplies the alpha.
    void drawWithEffects(const std::function<void(cairo_t*)>& draw, double extraAlpha = 1);
    // The same, where `reach` (in user space) holds all that `draw` paints:
    // the shadow's mask and the faded group are then only as big as the
    // drawing instead of the whole clip, which matters for many small items.
    void drawWithEffects(const std::function<void(cairo_t*)>& draw, double extraAlpha, const Rect& reach);

private:
    struct State {
        Color fill = Color::blackColor();
        Color stroke = Color::blackColor();
        double alpha = 1;
        BlendMode blendMode = BlendMode::Normal;
        std::optional<Shadow> shadow;
    };

    State& state() { return states_.back(); }
    const State& state() const { return states_.back(); }
    void setSourceColor(cairo_t* cr, const Color& color) const;
    static void setTileSource(cairo_t* cr, const Image& tile);
    double sourceAlpha(const Color& color) const;
    void drawShadow(const std::function<void(cairo_t*)>& draw, const Shadow& shadow, double alpha,
                    const std::optional<std::array<double, 4>>& reach);
    void drawEffects(const std::function<void(cairo_t*)>& draw, double extraAlpha,
                     const std::optional<std::array<double, 4>>& reach);
    void paintGradient(void* pattern);

    cairo_t* cr_;
    double baseScale_;
    AffineTransform baseTransform_;
    std::vector<State> states_;
};

} // namespace gfx
