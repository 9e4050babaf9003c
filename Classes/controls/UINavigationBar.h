#pragma once

namespace gfx {
class DrawingContext;
struct Rect;
} // namespace gfx
namespace ui {
class NavigationBar;
}

// The application's drawing of every navigation bar: the bar gradient over
// the whole height, then the bottom line.
class UINavigationBar {
public:
    static void drawRect(ui::NavigationBar& bar, gfx::DrawingContext& context, const gfx::Rect& rect);

    // Makes drawRect() the drawing of every navigation bar (start-up does
    // this); remove goes back to the platform's look.
    static void installAppearance();
    static void removeAppearance();
};
