#pragma once

namespace gfx {
class DrawingContext;
struct Rect;
} // namespace gfx
namespace ui {
class Toolbar;
}

// The application's drawing of every toolbar. The toolbar's tag picks how
// much of the bar look it gets: tag 0 the gradient and the bottom line, tag 1
// the line only, any other tag neither (the bar stays clear).
class UIToolbar {
public:
    static void drawRect(ui::Toolbar& toolbar, gfx::DrawingContext& context, const gfx::Rect& rect);

    static void installAppearance();
    static void removeAppearance();
};
