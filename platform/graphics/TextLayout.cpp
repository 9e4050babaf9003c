/*
 * Lays out styled text in a box with Pango, then measures and draws it. Construction does all the
 * work: it finds the font scale, lays the text out at that scale and applies the limits on lines
 * and height. After that the layout is only read, so size, position and drawing all rest on the
 * same line boxes. Positions are worked out for the rectangle given in each call, which may differ
 * from the box used for the layout.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextEngine.h"

namespace gfx {

namespace {

// The logical box of one line, in points from the layout's top left corner.
struct LineBox {
    double x, y, width, height;
    double bottom() const { return y + height; }
};

double points(int pangoUnits) {
    return static_cast<double>(pangoUnits) / PANGO_SCALE;
}
// Rounds to the nearest unit rather than down, so a value that came from points() returns
// unchanged.
int pangoUnits(double points) {
    return static_cast<int>(std::lround(points * PANGO_SCALE));
}
// Expects a value from 0 to 1, as anything outside does not fit in 16 bits.
guint16 colorChannel(double value) {
    return static_cast<guint16>(std::lround(value * 65535));
}

// Pango calls this whenever it duplicates a shape attribute. Each copy gets a shared_ptr of its
// own on the heap, so destroyAttachment can delete every one exactly once while the image itself
// is shared.
gpointer copyAttachment(gconstpointer data) {
    return new std::shared_ptr<const Image>(*static_cast<const std::shared_ptr<const Image>*>(data));
}

void destroyAttachment(gpointer data) {
    delete static_cast<std::shared_ptr<const Image>*>(data);
}

// Takes a range in bytes of the UTF-8 text, with `end` left out. The list owns the attribute
// afterwards.
void insertAttribute(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end) {
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

// `start` is the run's byte offset in the whole text. Lengths are multiplied by `scale`, so that
// images and letter spacing shrink along with the glyphs.
void addRunAttributes(PangoAttrList* list, const AttributedString::Run& run, size_t start, double scale) {
    const size_t end = start + run.text.size();
    if (run.attachment) {
        const TextAttachment& attachment = *run.attachment;
        // An attachment without a size of its own takes the image's.
        const Size size =
            attachment.size.isEmpty() && attachment.image ? attachment.image->size() : attachment.size;
        // The box is relative to the baseline with y pointing down, so its top is negative. A
        // height of 20 with an offset of -4 puts the top at -16 and the bottom 4 points below the
        // baseline.
        PangoRectangle box{0, pangoUnits(-(size.height + attachment.baselineOffset) * scale),
                           pangoUnits(size.width * scale), pangoUnits(size.height * scale)};
        // Pango owns the data from here and frees it with destroyAttachment.
        auto* image = new std::shared_ptr<const Image>(attachment.image);
        insertAttribute(list,
                        pango_attr_shape_new_with_data(&box, &box, image, copyAttachment, destroyAttachment),
                        start, end);
        // The image replaces the run's text, so font and colours have nothing to act on.
        return;
    }
    const TextAttributes& attributes = run.attributes;
    if (attributes.font) {
        PangoFontDescription* description = TextEngine::describe(*attributes.font, scale);
        insertAttribute(list, pango_attr_font_desc_new(description), start, end);
        // The attribute keeps a copy of the description.
        pango_font_description_free(description);
    }
    // A pattern has no single colour to hand to Pango; such a run is drawn in the colour that
    // draw() sets for the whole text.
    if (attributes.color && !attributes.color->isPattern()) {
        const Color& c = *attributes.color;
        insertAttribute(
            list,
            pango_attr_foreground_new(colorChannel(c.red()), colorChannel(c.green()), colorChannel(c.blue())),
            start, end);
        // Pango's colour attribute has no alpha, which therefore travels as a second attribute
        // over the same range.
        insertAttribute(list, pango_attr_foreground_alpha_new(colorChannel(c.alpha())), start, end);
    }
    if (attributes.backgroundColor && !attributes.backgroundColor->isPattern()) {
        const Color& c = *attributes.backgroundColor;
        insertAttribute(
            list,
            pango_attr_background_new(colorChannel(c.red()), colorChannel(c.green()), colorChannel(c.blue())),
            start, end);
        insertAttribute(list, pango_attr_background_alpha_new(colorChannel(c.alpha())), start, end);
    }
    // An unset value adds nothing, while an explicit false asks for no underline.
    if (attributes.underline) {
        insertAttribute(
            list,
            pango_attr_underline_new(*attributes.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE),
            start, end);
    }
    if (attributes.kerning) {
        insertAttribute(list, pango_attr_letter_spacing_new(pangoUnits(*attributes.kerning * scale)), start,
                        end);
    }
}

// Adds a box before it asks for the next line, so the result has at least one entry, even for
// empty text. Code that uses front() and back() after a layout relies on this.
std::vector<LineBox> lineBoxes(PangoLayout* layout) {
    std::vector<LineBox> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        lines.push_back(
            {points(logical.x), points(logical.y), points(logical.width), points(logical.height)});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines;
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::TruncateHead:
        return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

// The share of the spare space that goes before the text: with 40 points to spare, centring moves
// it by 20. Justified text counts as left aligned here.
double alignmentFactor(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Center:
        return 0.5;
    case TextAlignment::Right:
        return 1;
    default:
        return 0;
    }
}

double alignmentFactor(VerticalAlignment alignment) {
    switch (alignment) {
    case VerticalAlignment::Center:
        return 0.5;
    case VerticalAlignment::Bottom:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// The finished layout and the decisions made about it. `pango` is owned here, and `lines`
// describes its current state, so whatever changes one must refresh the other. Once build() has
// run, visibleLines is at least 1 and at most lines.size(), which makes indexing up to
// visibleLines - 1 valid.
struct TextLayout::Layout {
    AttributedString text;
    TextStyle style;
    Size box;
    PangoLayout* pango = nullptr;
    double scale = 1;
    bool widthLimited = false;
    std::vector<LineBox> lines;
    size_t visibleLines = 0;
    bool truncated = false;
    bool clipsLines = false;

    Layout(AttributedString t, const TextStyle& s, Size b) : text(std::move(t)), style(s), box(b) {
        // The search for a scale leaves the layout of its last trial behind, so build() has to lay
        // the text out once more at the scale chosen.
        scale = shrinkScale();
        build(scale, true);
    }
    ~Layout() { release(); }

    void release() {
        if (pango) {
            g_object_unref(pango);
            pango = nullptr;
        }
    }

    // In this mode the line is left unwrapped at its full width, and draw() cuts it at the sides
    // of the rectangle.
    bool singleLineClip() const {
        return style.numberOfLines == 1 && style.lineBreakMode == LineBreakMode::Clip;
    }

    // Lays the text out at `fontScale`, wrapped to the box when
    // `wrapToWidth`; no line limits yet.
    void layOut(double fontScale, bool wrapToWidth) {
        // Trials call this repeatedly, so the previous layout is let go first.
        release();
        pango = pango_layout_new(TextEngine::context());
        // Run offsets below are byte positions in this string, so it has to hold the runs' text in
        // the same order.
        const std::string string = text.string();
        pango_layout_set_text(pango, string.data(), static_cast<int>(string.size()));
        // The style's font covers text whose run names no font.
        PangoFontDescription* description = TextEngine::describe(style.font, fontScale);
        pango_layout_set_font_description(pango, description);
        pango_font_description_free(description);

        PangoAttrList* attributes = pango_attr_list_new();
        size_t start = 0;
        for (const AttributedString::Run& run : text.runs()) {
            addRunAttributes(attributes, run, start, fontScale);
            start += run.text.size();
        }
        pango_layout_set_attributes(pango, attributes);
        // The layout holds its own reference to the list.
        pango_attr_list_unref(attributes);

        pango_layout_set_alignment(pango, style.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                          : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                    : PANGO_ALIGN_LEFT);
        pango_layout_set_justify(pango, style.alignment == TextAlignment::Justified);
        // Spacing is not multiplied by the font scale, so shrunken text keeps the full distance
        // between lines.
        pango_layout_set_spacing(pango, pangoUnits(std::max(style.lineSpacing, 0.0)));
        // Word wrapping still breaks inside a word that is wider than the box, rather than letting
        // it stick out.
        pango_layout_set_wrap(pango, style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR
                                                                                    : PANGO_WRAP_WORD_CHAR);
        // Recorded because it decides who aligns the text: Pango within the box's width when true,
        // origin() when false.
        widthLimited = wrapToWidth && box.width > 0 && !singleLineClip();
        pango_layout_set_width(pango, widthLimited ? pangoUnits(box.width) : -1);
        lines = lineBoxes(pango);
    }

    // The smaller of the style's line count and the number of lines that fit the height, but at
    // least one. With lines ending at 14, 28 and 42 a height of 30 allows two, and a height of 10
    // still allows one. A count or height that is not positive sets no limit.
    size_t allowedLines() const {
        size_t allowed = style.numberOfLines > 0 ? static_cast<size_t>(style.numberOfLines) : SIZE_MAX;
        if (box.height > 0) {
            size_t fitting = 0;
            // The small slack keeps a line that fits exactly from being dropped through rounding
            // to Pango units.
            while (fitting < lines.size() && lines[fitting].bottom() <= box.height + 0.01) {
                ++fitting;
            }
            allowed = std::min(allowed, std::max<size_t>(fitting, 1));
        }
        return allowed;
    }

    void build(double fontScale, bool applyLimits) {
        // Wrapping comes before the limits so that overflow can be seen: text too wide for a
        // single truncated line shows up here as a second line.
        layOut(fontScale, true);
        visibleLines = lines.size();
        truncated = false;
        clipsLines = singleLineClip() || style.lineBreakMode == LineBreakMode::Clip;
        if (!applyLimits) {
            return;
        }
        const size_t allowed = allowedLines();
        if (lines.size() > allowed) {
            truncated = true;
            if (truncates(style.lineBreakMode)) {
                // Pango shortens the last line that fits the height and
                // carries the ellipsis there.
                const double limit = lines[allowed - 1].bottom() + lines[allowed].height / 2;
                pango_layout_set_ellipsize(pango, ellipsizeMode(style.lineBreakMode));
                pango_layout_set_height(pango, pangoUnits(limit));
                // Shortening changed the layout, so the boxes are read again, and their number may
                // now differ from `allowed`.
                lines = lineBoxes(pango);
                visibleLines = std::min(lines.size(), allowed);
            } else {
                // The surplus lines stay in the Pango layout; draw() hides them with a clip.
                visibleLines = allowed;
                clipsLines = true;
            }
        }
        // An unwrapped line can be cut at the side without there being too many lines, so its
        // width is checked separately.
        if (singleLineClip() && box.width > 0 && lines.front().width > box.width + 0.01) {
            truncated = true;
        }
    }

    // Tries a scale by really laying the text out, which replaces `pango`, `lines` and
    // `widthLimited`. For a single line only the width matters.
    bool fitsAt(double fontScale) {
        if (style.numberOfLines == 1) {
            // Compared as Pango compares when it wraps to the box: a line a
            // hair wider than the box would wrap, and be cut, once laid out.
            layOut(fontScale, false);
            return lines.empty() || pangoUnits(lines.front().width) <= pangoUnits(box.width);
        }
        layOut(fontScale, true);
        const bool linesFit =
            style.numberOfLines <= 0 || lines.size() <= static_cast<size_t>(style.numberOfLines);
        const bool heightFits = box.height <= 0 || lines.back().bottom() <= box.height + 0.01;
        return linesFit && heightFits;
    }

    // The largest font scale down to the style's minimum at which the text fits the box.
    double shrinkScale() {
        const double minimum = style.minimumScaleFactor;
        // The trial layout comes last because it is the costly test. A minimum outside the range
        // between 0 and 1 turns shrinking off, as does a box without a width.
        if (minimum <= 0 || minimum >= 1 || box.width <= 0 || text.isEmpty() || fitsAt(1)) {
            return 1;
        }
        if (style.numberOfLines == 1) {
            // Width grows in proportion to the size with unhinted fonts, so
            // one step usually lands; the loop guards against rounding.
            layOut(1, false);
            double scale = std::max(minimum, box.width / std::max(lines.front().width, 1e-6));
            for (int attempt = 0; attempt < 8 && scale > minimum && !fitsAt(scale); ++attempt) {
                // The minimum is accepted even if the text is still too wide there; build() then
                // truncates or clips it.
                scale = std::max(minimum, scale * 0.98);
            }
            return scale;
        }
        // Wrapping makes the height jump with the scale, so it is searched by halving. From 0.5 to
        // 1, twelve steps narrow the gap to about 0.0001. `fitting` only moves to scales that
        // passed, and stays at the minimum when none did.
        double fitting = minimum, failing = 1;
        for (int step = 0; step < 12; ++step) {
            const double middle = (fitting + failing) / 2;
            (fitsAt(middle) ? fitting : failing) = middle;
        }
        return fitting;
    }

    // Covers only the lines that are shown. Empty text has no size, although Pango keeps a line
    // box for it.
    Size visibleSize() const {
        if (text.isEmpty() || lines.empty()) {
            return {};
        }
        double width = 0;
        for (size_t i = 0; i < visibleLines; ++i) {
            width = std::max(width, lines[i].width);
        }
        // Measured from the first line's top to the last visible line's bottom, so the spacing
        // between lines is included but none after the last.
        const double height = lines[visibleLines - 1].bottom() - lines.front().y;
        if (singleLineClip() && box.width > 0) {
            width = std::min(width, box.width);
        }
        return {width, height};
    }
};

// Plain text becomes an attributed string, so that both kinds take the same route.
TextLayout::TextLayout(std::string_view text, const TextStyle& style, Size box)
    : layout_(std::make_unique<Layout>(AttributedString(std::string(text)), style, box)) {}

TextLayout::TextLayout(const AttributedString& text, const TextStyle& style, Size box)
    : layout_(std::make_unique<Layout>(text, style, box)) {}

// Defined here because unique_ptr needs the complete Layout to delete it. A moved-from object
// holds no layout and may only be destroyed or assigned to.
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

Size TextLayout::size() const {
    return layout_->visibleSize();
}
// Empty text counts as no lines, despite the one line box it has.
int TextLayout::lineCount() const {
    return layout_->text.isEmpty() ? 0 : static_cast<int>(layout_->visibleLines);
}
bool TextLayout::isTruncated() const {
    return layout_->truncated;
}
double TextLayout::fontScale() const {
    return layout_->scale;
}
// The distance from the layout's top down to the baseline of its first line.
double TextLayout::firstBaseline() const {
    return points(pango_layout_get_baseline(layout_->pango));
}

// Does a complete layout and throws it away; a caller that also draws the text can keep a
// TextLayout and ask it for size().
Size TextLayout::measure(std::string_view text, const TextStyle& style, Size box) {
    return TextLayout(text, style, box).size();
}

Size TextLayout::measure(const AttributedString& text, const TextStyle& style, Size box) {
    return TextLayout(text, style, box).size();
}

// Where the visible text's top left corner goes for `rect`, except that wrapped lines may start
// further right within the box. Must not be given a null rectangle, whose edges are infinite; the
// callers here return before that.
Point TextLayout::origin(const Rect& rect) const {
    const Layout& l = *layout_;
    const Size extent = size();
    double x = rect.minX();
    if (!l.widthLimited && rect.width() > 0) {
        // A text 60 points wide in a rectangle of 100 moves by 40 when right aligned. One that is
        // wider than the rectangle gives a negative shift and sticks out on the left, or on both
        // sides when centred.
        x += alignmentFactor(l.style.alignment) * (rect.width() - extent.width);
    }
    double y = rect.minY();
    if (rect.height() > 0) {
        y += alignmentFactor(l.style.verticalAlignment) * (rect.height() - extent.height);
    }
    return {x, y};
}

Rect TextLayout::textRect(const Rect& rect) const {
    const Layout& l = *layout_;
    if (l.text.isEmpty() || l.lines.empty() || rect.isNull()) {
        return Rect::null();
    }
    const Point at = origin(rect);
    const Size extent = size();
    if (!l.widthLimited) {
        return {at, extent};
    }
    // Wrapped lines are aligned by Pango inside the box's width.
    double left = l.lines.front().x;
    // Finds the span from the leftmost start to the rightmost end of the visible lines. Centred
    // lines covering 20 to 80 and 30 to 70 give 20 to 80.
    double right = left;
    for (size_t i = 0; i < l.visibleLines; ++i) {
        left = std::min(left, l.lines[i].x);
        right = std::max(right, l.lines[i].x + l.lines[i].width);
    }
    return {at.x + left, at.y, right - left, extent.height};
}

Rect TextLayout::inkRect(const Rect& rect) const {
    const Rect text = textRect(rect);
    if (text.isNull()) {
        return text;
    }
    const Layout& l = *layout_;
    PangoRectangle ink;
    pango_layout_get_extents(l.pango, &ink, nullptr);
    const Point at = origin(rect);
    // Ink extents count from the layout's top, so the first line's offset is taken off to match
    // the origin used by draw().
    const Rect glyphs(at.x + points(ink.x), at.y - l.lines.front().y + points(ink.y), points(ink.width),
                      points(ink.height));
    // The extents include lines beyond the visible ones; the intersection removes them.
    return glyphs.intersection(text);
}

void TextLayout::draw(DrawingContext& context, const Rect& rect) const {
    const Layout& l = *layout_;
    if (l.text.isEmpty() || rect.isNull()) {
        return;
    }
    const Size extent = size();
    // Plain names rather than a structured binding: the lambdas below use
    // them, which not every compiler allows for bindings.
    const Point start = origin(rect);
    const double x = start.x;
    const double y = start.y;
    // A pattern cannot serve as a plain source colour, so black stands in.
    const Color color = l.style.color.isPattern() ? Color::blackColor() : l.style.color;

    // Everything the layout paints (glyphs, attachments, background runs)
    // lies in the union of its ink and logical boxes.
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(l.pango, &ink, &logical);
    // Moves the layout up by the first line's offset, so that this line's top lands on `y`.
    const double originY = y - l.lines.front().y;
    const int reachX = std::min(ink.x, logical.x);
    const int reachY = std::min(ink.y, logical.y);
    const Rect reach(x + points(reachX), originY + points(reachY),
                     points(std::max(ink.x + ink.width, logical.x + logical.width) - reachX),
                     points(std::max(ink.y + ink.height, logical.y + logical.height) - reachY));

    auto guard = context.savedState();
    if (l.style.shadow) {
        // Without a shadow in the style, the one already set on the context stays in force.
        context.setShadow(l.style.shadow);
    }
    context.drawWithEffects(
        [&](cairo_t* cr) {
            // Keeps the clip and the colour from reaching whatever is drawn next.
            cairo_save(cr);
            if (l.clipsLines) {
                // Only Clip mode cuts at the sides. Other modes just hide the surplus lines below,
                // so the clip reaches 100000 points to the left of the text and as far to the
                // right, which leaves overhanging glyphs whole.
                const bool clipSides = l.style.lineBreakMode == LineBreakMode::Clip && rect.width() > 0;
                const double left = clipSides ? rect.minX() : x - 1e5;
                const double width = clipSides ? rect.width() : 2e5;
                // A path left over in the context would otherwise become part of the clip.
                cairo_new_path(cr);
                cairo_rectangle(cr, left, y, width, extent.height);
                cairo_clip(cr);
            }
            // Applies to text without a colour attribute of its own.
            cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
            // Must follow the clip, which clears the current point; Pango puts the layout's top
            // left corner there.
            cairo_move_to(cr, x, originY);
            pango_cairo_show_layout(cr, l.pango);
            cairo_restore(cr);
        },
        1, reach);
}

} // namespace gfx
