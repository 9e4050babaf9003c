/*
 * Draws pictures into an in-memory cairo surface and reads them back as PNG bytes or single
 * colours. The drawing methods of a canvas share one cairo context, set up by the constructor with
 * the point-to-pixel scale and with round joins and caps; a method that changes the operator,
 * antialiasing, dash or cap puts it back, because later calls count on it. Text takes a detour
 * through one process-wide shaper, which caches positioned glyphs under a lock, so that drawing
 * them needs none. Cairo stores premultiplied colours, and png() and pixel() turn them back to
 * straight alpha on the way out.
 */
#include "tools/standin-server/Canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>
#include <unordered_map>

#include "tools/standin-server/PngWriter.h"

namespace standin {

namespace {

constexpr const char* kCanvasFontFamily = "DejaVu Sans";
// Shaping a text costs far more than drawing it; the labels of graphs and
// tiles repeat ("12:00", "10", "kts"), so each thread keeps its shaped lines.
constexpr std::size_t kShapedLineLimit = 512;

// Gives 0 to 15, or -1 for anything that is not a hex digit; test for that before combining two
// digits into a byte.
int canvasHexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One line of text shaped once: its glyphs by font, ready to draw.
struct ShapedLine {
    // Glyph positions count from the left end of the line and its baseline, so drawing only has to
    // move the origin there. `font` is a counted reference owned by the line.
    struct Run {
        cairo_scaled_font_t* font = nullptr;
        std::vector<cairo_glyph_t> glyphs;
    };

    // In canvas points: shape() has already divided Pango's units by PANGO_SCALE.
    double width = 0.0;
    double height = 0.0;
    // From the top of the line.
    double baseline = 0.0;
    std::vector<Run> runs;

    ShapedLine() = default;
    // A copy would share the font references without adding to their counts, and the second
    // destructor would release them again.
    ShapedLine(const ShapedLine&) = delete;
    ShapedLine& operator=(const ShapedLine&) = delete;
    ~ShapedLine() {
        for (Run& run : runs) {
            cairo_scaled_font_destroy(run.font);
        }
    }
};

// Shapes lines of text once per process. Pango's font maps are not
// thread-safe and loading fonts into a new one costs a good part of a second,
// so one font map serves every thread under a lock; the shaped glyphs and
// their cairo fonts are immutable and shared.
class TextShaper {
public:
    // Hinting and metric rounding are off so that glyph shapes and advances are not fitted to
    // whole pixels: one shaped line is drawn on canvases of any scale, and the scale is not part
    // of the cache key.
    TextShaper() {
        fontMap_ = pango_cairo_font_map_new();
        context_ = pango_font_map_create_context(fontMap_);
        pango_cairo_context_set_resolution(context_, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context_, options);
        // Pango keeps its own copy of the options, so these can go.
        cairo_font_options_destroy(options);
    }
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // The lock stays held while a missing line is shaped, since the font map may serve only one
    // thread at a time. The caller gets shared ownership, so its line outlives a clearing of the
    // cache by another thread.
    std::shared_ptr<const ShapedLine> line(std::string_view text, double size, bool bold) {
        std::string key;
        key.reserve(text.size() + 16);
        // Size in hundredths, a weight letter, then the text: "10" at 12 points regular becomes
        // "1200r10". The letter ends the digits of the size, so a text that starts with digits
        // cannot run into them. Sizes that round to the same hundredth share one shaped line.
        key.append(std::to_string(std::lround(size * 100.0)));
        key.push_back(bold ? 'b' : 'r');
        key.append(text);
        std::scoped_lock lock(mutex_);
        if (auto found = lines_.find(key); found != lines_.end()) {
            return found->second;
        }
        // A full cache is emptied whole instead of tracking which lines are old; the labels still
        // in use are shaped again at their next call.
        if (lines_.size() >= kShapedLineLimit) {
            lines_.clear();
        }
        std::shared_ptr<const ShapedLine> shaped = shape(text, size, bold);
        lines_.emplace(std::move(key), shaped);
        return shaped;
    }

private:
    // Call it only with `mutex_` held, as it works on the shared context. Pango lays out the text,
    // then the glyphs are copied out with a running x, so that nothing of the layout is needed
    // afterwards except the fonts, which are referenced.
    std::unique_ptr<ShapedLine> shape(std::string_view text, double size, bool bold) const {
        PangoLayout* layout = pango_layout_new(context_);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, kCanvasFontFamily);
        pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        // Pango counts in units of 1/1024: size 12 is passed as 12288. An absolute size is not
        // converted through the resolution.
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));

        auto shaped = std::make_unique<ShapedLine>();
        PangoRectangle logical;
        // The logical box is used, not the ink: its height comes from the font, so "10" and "kts"
        // sit on the same baseline when centred on the same y.
        pango_layout_get_extents(layout, nullptr, &logical);
        shaped->width = static_cast<double>(logical.width) / PANGO_SCALE;
        shaped->height = static_cast<double>(logical.height) / PANGO_SCALE;
        shaped->baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        double x = 0.0;
        // The line belongs to the layout, so it has to be read before the layout is released.
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        for (GSList* item = line != nullptr ? line->runs : nullptr; item != nullptr; item = item->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(item->data);
            ShapedLine::Run glyphs;
            // Pango only lends this font; the extra reference keeps it alive after the layout is
            // gone, until ~ShapedLine() drops it.
            glyphs.font = cairo_scaled_font_reference(
                pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font)));
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
                // Empty glyphs and characters the fonts lack are not drawn, but their width still
                // moves x below, so they leave a gap and the following glyphs keep their places.
                if (glyph.glyph != PANGO_GLYPH_EMPTY && (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) {
                    glyphs.glyphs.push_back({glyph.glyph,
                                             x + static_cast<double>(glyph.geometry.x_offset) / PANGO_SCALE,
                                             static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE});
                }
                x += static_cast<double>(glyph.geometry.width) / PANGO_SCALE;
            }
            shaped->runs.push_back(std::move(glyphs));
        }
        g_object_unref(layout);
        return shaped;
    }

    std::mutex mutex_;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const ShapedLine>> lines_;
};

// A function static is initialised once even when several threads arrive together, so they all get
// the same shaper.
TextShaper& textShaper() {
    // Never destroyed: pictures may still be drawn while the process exits.
    static auto* shaper = new TextShaper();
    return *shaper;
}

void setColour(cairo_t* cr, const Rgba& colour) {
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
}

// With the path emptied there is no current point, and cairo takes the first line_to as a move_to.
// The path is left open; a caller that wants an area closes it.
void addPolyline(cairo_t* cr, const std::vector<CanvasPoint>& points) {
    cairo_new_path(cr);
    for (const CanvasPoint& point : points) {
        cairo_line_to(cr, point.x, point.y);
    }
}

// Divides the alpha out of a stored channel, rounding to nearest: channel 64 at alpha 128 gives
// (16320 + 64) / 128 = 128. `alpha` must not be 0. The cap at 255 catches a channel larger than
// its alpha.
std::uint8_t unpremultiplied(std::uint32_t channel, std::uint32_t alpha) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

} // namespace

std::optional<Rgba> Rgba::fromHex(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    } else if (text.starts_with("#")) {
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Alpha, red, green, blue. Eight digits fill it from index 0; six start at index 1 and leave
    // the alpha at 255. "0x80FF0000" gives {128, 255, 0, 0}, which is red 1 with alpha 128 / 255,
    // about 0.5.
    int bytes[4] = {255, 0, 0, 0};
    const std::size_t count = text.size() / 2;
    const std::size_t first = count == 4 ? 0 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        const int high = canvasHexDigit(text[2 * i]);
        const int low = canvasHexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[first + i] = high * 16 + low;
    }
    return fromBytes(bytes[1], bytes[2], bytes[3], bytes[0] / 255.0);
}

// The colours are bytes, but `alpha` is already a fraction from 0 to 1. Nothing is clamped, so
// values out of range pass through.
Rgba Rgba::fromBytes(int red, int green, int blue, double alpha) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

// Both pointers are set together or stay null, and a null `cr` is what isValid() goes by. Each is
// owned here and released with the canvas.
struct Canvas::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    ~Impl() {
        if (cr != nullptr) {
            cairo_destroy(cr);
        }
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
};

// A negative size becomes 0, and a scale that is zero, negative, infinite or NaN becomes 1, so
// width() and height() never divide by zero.
Canvas::Canvas(int pixelWidth, int pixelHeight, double scale)
    : pixelWidth_(std::max(0, pixelWidth)), pixelHeight_(std::max(0, pixelHeight)),
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0), impl_(std::make_unique<Impl>()) {
    // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion, more than a 32-bit int
    // holds, and has to be compared with the limit unwrapped. A refused canvas reports its size as
    // 0 by 0.
    if (pixelWidth_ == 0 || pixelHeight_ == 0 ||
        static_cast<long long>(pixelWidth_) * pixelHeight_ > kMaximumPixels) {
        pixelWidth_ = 0;
        pixelHeight_ = 0;
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
    // Cairo reports failure through the status of the surface and does not return null, so the
    // status decides, and the failed surface is still handed back to cairo.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        pixelWidth_ = 0;
        pixelHeight_ = 0;
        return;
    }
    impl_->surface = surface;
    impl_->cr = cairo_create(surface);
    // From here on every coordinate, line width and font size is in points; on a canvas of scale 2
    // a line width of 1 covers two pixels.
    cairo_scale(impl_->cr, scale_, scale_);
    cairo_set_line_join(impl_->cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(impl_->cr, CAIRO_LINE_CAP_ROUND);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
Canvas::~Canvas() = default;

bool Canvas::isValid() const {
    return impl_->cr != nullptr;
}

void Canvas::fill(const Rgba& colour) {
    if (!isValid()) {
        return;
    }
    cairo_save(impl_->cr);
    // The default operator would blend a translucent colour with the old pixels; SOURCE stores the
    // colour and its alpha as they are. The restore below brings the default back.
    cairo_set_operator(impl_->cr, CAIRO_OPERATOR_SOURCE);
    setColour(impl_->cr, colour);
    cairo_paint(impl_->cr);
    cairo_restore(impl_->cr);
}

void Canvas::fillRect(double x, double y, double width, double height, const Rgba& colour, bool replace) {
    if (!isValid() || width <= 0 || height <= 0) {
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, width, height);
    setColour(cr, colour);
    if (replace) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_fill(cr);
        // The operator stays in the context, so it goes back to OVER by hand; otherwise the next
        // shape would replace pixels where it should blend.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else {
        cairo_fill(cr);
    }
}

void Canvas::strokeSegments(const std::vector<CanvasPoint>& ends, double lineWidth, const Rgba& colour) {
    if (!isValid() || ends.size() < 2) {
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_new_path(cr);
    // Takes the points two by two; with an odd number the last one is left out, so three points
    // draw one segment.
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        cairo_move_to(cr, ends[i].x, ends[i].y);
        cairo_line_to(cr, ends[i + 1].x, ends[i + 1].y);
    }
    // The path built above survives, as cairo_save() covers the drawing settings but not the path.
    cairo_save(cr);
    // Grid lines and ticks stay crisp: they lie on whole pixels anyway.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Round caps would stretch each end by half the line width; with butt caps a tick stops at its
    // end point.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, lineWidth);
    setColour(cr, colour);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Canvas::strokePolyline(const std::vector<CanvasPoint>& points, double lineWidth, const Rgba& colour,
                            double dash) {
    if (!isValid() || points.size() < 2) {
        return;
    }
    cairo_t* cr = impl_->cr;
    addPolyline(cr, points);
    cairo_set_line_width(cr, lineWidth);
    setColour(cr, colour);
    if (dash > 0) {
        // Lengths on and off along the line. The round caps set by the constructor add half the
        // line width at both ends of a dash: with `dash` 4 and width 2, a dash looks 6 long and a
        // gap 2.
        const double pattern[] = {dash, dash};
        cairo_set_dash(cr, pattern, 2, 0);
        cairo_stroke(cr);
        // The dash pattern is part of the context and would carry over to the next stroke.
        cairo_set_dash(cr, nullptr, 0, 0);
    } else {
        cairo_stroke(cr);
    }
}

void Canvas::fillPolygon(const std::vector<CanvasPoint>& points, const Rgba& colour) {
    if (!isValid() || points.size() < 3) {
        return;
    }
    cairo_t* cr = impl_->cr;
    addPolyline(cr, points);
    cairo_close_path(cr);
    setColour(cr, colour);
    cairo_set_antialias(cr, scale_ >= 2.0 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_FAST);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void Canvas::fillCircle(CanvasPoint centre, double radius, const Rgba& colour) {
    if (!isValid() || radius <= 0) {
        return;
    }
    // cairo_arc() draws a line from an existing current point to the start of the arc, so the
    // circle begins with an empty path.
    cairo_new_path(impl_->cr);
    cairo_arc(impl_->cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    setColour(impl_->cr, colour);
    cairo_fill(impl_->cr);
}

void Canvas::strokeCircle(CanvasPoint centre, double radius, double lineWidth, const Rgba& colour) {
    if (!isValid() || radius <= 0) {
        return;
    }
    cairo_new_path(impl_->cr);
    cairo_arc(impl_->cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_set_line_width(impl_->cr, lineWidth);
    setColour(impl_->cr, colour);
    cairo_stroke(impl_->cr);
}

void Canvas::fillArrow(const CanvasArrow& arrow, const Rgba& colour) {
    fillArrows({arrow}, colour);
}

void Canvas::fillArrows(const std::vector<CanvasArrow>& arrows, const Rgba& colour) {
    if (!isValid() || arrows.empty()) {
        return;
    }
    // A head of half the length on a narrow shaft, pointing up before the
    // turn; in halves of the length.
    static const CanvasPoint kArrowOutline[] = {{0, -1},    {0.55, 0},  {0.16, 0}, {0.16, 1},
                                                {-0.16, 1}, {-0.16, 0}, {-0.55, 0}};
    cairo_t* cr = impl_->cr;
    cairo_new_path(cr);
    for (const CanvasArrow& arrow : arrows) {
        // Such an arrow is skipped without stopping the others.
        if (arrow.length <= 0) {
            continue;
        }
        // The outline is scaled by half the length, turned, then moved to the centre. As y grows
        // downwards, a positive angle turns clockwise: at 90 degrees and length 20 the tip (0,
        // -10) becomes (10, 0), so the arrow points right.
        const double half = arrow.length / 2.0;
        const double radians = arrow.degrees * std::numbers::pi / 180.0;
        const double cosine = std::cos(radians);
        const double sine = std::sin(radians);
        // Separates this outline from the one before, so that the first corner starts afresh and
        // no line joins two arrows.
        cairo_new_sub_path(cr);
        for (const CanvasPoint& corner : kArrowOutline) {
            const double x = corner.x * half;
            const double y = corner.y * half;
            cairo_line_to(cr, arrow.centre.x + x * cosine - y * sine, arrow.centre.y + x * sine + y * cosine);
        }
        cairo_close_path(cr);
    }
    // All outlines wind the same way and are filled at once, so a translucent colour is laid down
    // a single time where arrows overlap.
    setColour(cr, colour);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void Canvas::strokeDashedSegment(CanvasPoint from, CanvasPoint to, double lineWidth, const Rgba& colour,
                                 double dash) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // Must come before the loop: with a dash of 0 the loop would never advance, and a length of 0
    // would be divided by.
    if (dash <= 0 || length <= 0) {
        strokeSegments({from, to}, lineWidth, colour);
        return;
    }
    std::vector<CanvasPoint> ends;
    const double dx = (to.x - from.x) / length;
    const double dy = (to.y - from.y) / length;
    // Steps over one dash and one gap at a time and cuts the last dash at the end point: length 10
    // with `dash` 4 gives 0 to 4 and 8 to 10.
    for (double at = 0; at < length; at += 2 * dash) {
        const double stop = std::min(length, at + dash);
        ends.push_back({from.x + dx * at, from.y + dy * at});
        ends.push_back({from.x + dx * stop, from.y + dy * stop});
    }
    strokeSegments(ends, lineWidth, colour);
}

double Canvas::drawText(std::string_view text, CanvasPoint anchor, double size, const Rgba& colour,
                        TextAlign align, bool bold) {
    if (!isValid() || text.empty() || size <= 0) {
        return 0.0;
    }
    const auto shaped = textShaper().line(text, size, bold);
    const ShapedLine& line = *shaped;
    double x = anchor.x;
    if (align == TextAlign::centre) {
        x -= line.width / 2.0;
    } else if (align == TextAlign::right) {
        x -= line.width;
    }
    // The middle of the line's box goes on the anchor, then down to the baseline, where the glyphs
    // start: anchor 50, height 14 and baseline 11 give 50 - 7 + 11 = 54.
    const double y = anchor.y - line.height / 2.0 + line.baseline;
    cairo_t* cr = impl_->cr;
    setColour(cr, colour);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    for (const ShapedLine::Run& run : line.runs) {
        cairo_set_scaled_font(cr, run.font);
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_restore(cr);
    return line.width;
}

// Needs no valid canvas, unlike drawText(). Both use the same cached line, so measuring first and
// drawing later agree on the width and usually shape only once.
double Canvas::textWidth(std::string_view text, double size, bool bold) {
    if (text.empty() || size <= 0) {
        return 0.0;
    }
    return textShaper().line(text, size, bold)->width;
}

std::string Canvas::png() const {
    if (!isValid()) {
        return {};
    }
    // Finishes pending drawing, so that the memory read below holds the whole picture.
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    const int rowBytes = cairo_image_surface_get_stride(impl_->surface);
    const auto pixelCount = static_cast<std::size_t>(pixelWidth_) * static_cast<std::size_t>(pixelHeight_);
    // A first pass looks for one pixel that is not fully opaque and stops there; the answer sets
    // the bytes per pixel for the whole picture. Rows are found by the stride, which may be longer
    // than the pixels in them.
    bool opaque = true;
    for (int y = 0; y < pixelHeight_ && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * rowBytes);
        for (int x = 0; x < pixelWidth_; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
        }
    }
    // 100 by 50 pixels take 15000 bytes without alpha and 20000 with it.
    const std::size_t channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> bytes(pixelCount * channels);
    std::size_t out = 0;
    for (int y = 0; y < pixelHeight_; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * rowBytes);
        for (int x = 0; x < pixelWidth_; ++x) {
            const std::uint32_t argb = row[x];
            const std::uint32_t alpha = argb >> 24;
            std::uint32_t red = (argb >> 16) & 0xFF;
            std::uint32_t green = (argb >> 8) & 0xFF;
            std::uint32_t blue = argb & 0xFF;
            // Full alpha needs no conversion, and zero alpha would divide by zero.
            if (alpha != 0xFF && alpha != 0) {
                red = unpremultiplied(red, alpha);
                green = unpremultiplied(green, alpha);
                blue = unpremultiplied(blue, alpha);
            }
            bytes[out++] = static_cast<std::uint8_t>(red);
            bytes[out++] = static_cast<std::uint8_t>(green);
            bytes[out++] = static_cast<std::uint8_t>(blue);
            if (!opaque) {
                bytes[out++] = static_cast<std::uint8_t>(alpha);
            }
        }
    }
    auto encoded = opaque ? PngWriter::rgb(pixelWidth_, pixelHeight_, bytes)
                          : PngWriter::rgba(pixelWidth_, pixelHeight_, bytes);
    return encoded.value_or(std::string());
}

// `x` and `y` count pixels, not points, so the canvas scale does not apply.
Rgba Canvas::pixel(int x, int y) const {
    if (!isValid() || x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) {
        return {0, 0, 0, 0};
    }
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    const int rowBytes = cairo_image_surface_get_stride(impl_->surface);
    std::uint32_t argb = 0;
    std::memcpy(&argb, data + static_cast<std::ptrdiff_t>(y) * rowBytes + static_cast<std::ptrdiff_t>(x) * 4,
                sizeof argb);
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 0) {
        return {0, 0, 0, 0};
    }
    return Rgba::fromBytes(unpremultiplied((argb >> 16) & 0xFF, alpha),
                           unpremultiplied((argb >> 8) & 0xFF, alpha), unpremultiplied(argb & 0xFF, alpha),
                           alpha / 255.0);
}

// The memory belongs to the surface and is gone with the canvas. Null when the canvas is not
// valid.
unsigned char* Canvas::pixelData() {
    if (!isValid()) {
        return nullptr;
    }
    cairo_surface_flush(impl_->surface);
    return cairo_image_surface_get_data(impl_->surface);
}

// Bytes from one row to the next, which can exceed four times the width; 0 when the canvas is not
// valid.
int Canvas::stride() const {
    return isValid() ? cairo_image_surface_get_stride(impl_->surface) : 0;
}

} // namespace standin
