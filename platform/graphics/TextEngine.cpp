/*
 * Sets up Pango for the thread that asks and turns fonts into Pango descriptions. Layouts made
 * from the context inherit its font options and its renderer for inline images, so attachments are
 * painted by the same call that draws the text.
 */
#include "platform/graphics/TextEngine.h"

#include <memory>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

namespace gfx {

namespace {

// Inline images travel through Pango as shape attributes; this draws one
// where Pango puts it. The current point is the shape's origin on the baseline.
void drawAttachment(cairo_t* cr, PangoAttrShape* shape, gboolean pathOnly, gpointer) {
    // Pango also calls this when it only wants outlines, and an image has none to give.
    if (pathOnly || !shape->data) {
        return;
    }
    const auto& image = *static_cast<std::shared_ptr<const Image>*>(shape->data);
    const double width = static_cast<double>(shape->logical_rect.width) / PANGO_SCALE;
    const double height = static_cast<double>(shape->logical_rect.height) / PANGO_SCALE;
    if (!image || width <= 0 || height <= 0 || image->pixelWidth() == 0 || image->pixelHeight() == 0) {
        return;
    }
    // The current point must be read before cairo_new_path() below, which discards it.
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    cairo_save(cr);
    cairo_translate(cr, x + static_cast<double>(shape->logical_rect.x) / PANGO_SCALE,
                    y + static_cast<double>(shape->logical_rect.y) / PANGO_SCALE);
    cairo_new_path(cr);
    // The rectangle is laid down in points before the scaling, which is meant for the image alone.
    // A 40 pixel wide image in a 20 point box is then drawn at a factor of 0.5.
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_scale(cr, width / image->pixelWidth(), height / image->pixelHeight());
    cairo_set_source_surface(cr, image->cairoSurface(), 0, 0);
    // Repeats the edge pixels outwards, so that filtering at the border does not mix in
    // transparency and leave faded edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_fill(cr);
    cairo_restore(cr);
}

struct ThreadContext {
    PangoContext* context = nullptr;

    ThreadContext() {
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(context, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        // The context has taken its own copy of the options.
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_cairo_context_set_shape_renderer(context, drawAttachment, nullptr, nullptr);
    }
    // Runs when the thread ends. The font map belongs to Pango and is not released here.
    ~ThreadContext() { g_object_unref(context); }
};

PangoWeight pangoWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::UltraLight:
        return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::Light:
        return PANGO_WEIGHT_LIGHT;
    case FontWeight::Regular:
        return PANGO_WEIGHT_NORMAL;
    case FontWeight::Medium:
        return PANGO_WEIGHT_MEDIUM;
    case FontWeight::Semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::Bold:
        return PANGO_WEIGHT_BOLD;
    case FontWeight::ExtraBold:
        return PANGO_WEIGHT_ULTRABOLD;
    case FontWeight::Black:
        return PANGO_WEIGHT_HEAVY;
    }
    // Reached only by a value outside the enumerators.
    return PANGO_WEIGHT_NORMAL;
}

} // namespace

// Built on a thread's first call. The pointer is borrowed: callers must not release it or hand it
// to another thread.
PangoContext* TextEngine::context() {
    thread_local ThreadContext threadContext;
    return threadContext.context;
}

PangoFontDescription* TextEngine::describe(const Font& font, double scale) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.familyName().c_str());
    pango_font_description_set_weight(description, pangoWeight(font.weight()));
    pango_font_description_set_style(description, font.isItalic() ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    // An absolute size is in Pango units and bypasses the resolution: 12 points at scale 0.5 gives
    // 12 × 0.5 × 1024 = 6144.
    pango_font_description_set_absolute_size(description, font.pointSize() * scale * PANGO_SCALE);
    return description;
}

} // namespace gfx
