#pragma once

namespace gfx {
class DrawingContext;
struct Rect;
} // namespace gfx

// The application's dark bar look, shared by navigation bars, toolbars and
// header views: a gradient from RGB 35/255 at the top to 4/255 at the
// bottom, and a black line along the bottom edge.
class KRBarDrawing {
public:
    // Fills `rect` (not beyond it) with the gradient.
    static void drawGradient(gfx::DrawingContext& context, const gfx::Rect& rect);
    // A 1-point black line centred on the bottom edge, so that its upper
    // half shows inside `rect`.
    static void drawBottomLine(gfx::DrawingContext& context, const gfx::Rect& rect);
};
