#pragma once

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace gfx {

class Font;

// The Pango side of fonts and text, shared by Font and TextLayout.
//
// Each thread gets its own Pango context (Pango objects are not thread-safe),
// set up so that a layout measures the same at every scale it is drawn at:
// 72 units per inch (one point is one user-space unit), no hinting, and
// glyph positions that are not rounded to whole units.
class TextEngine {
public:
    static PangoContext* context();
    // A new description (the caller frees it) for `font` at `scale` times its size.
    static PangoFontDescription* describe(const Font& font, double scale = 1);
};

} // namespace gfx
