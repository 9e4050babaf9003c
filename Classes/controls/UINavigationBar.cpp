/*
 * Paints navigation bars through the platform's appearance hook. The gradient goes down first
 * because the bottom line would be covered by it, and an empty hook takes the drawing out again.
 */
#include "Classes/controls/UINavigationBar.h"

#include "Classes/controls/KRBarDrawing.h"
#include "platform/ui/NavigationBar.h"

void UINavigationBar::drawRect(ui::NavigationBar&, gfx::DrawingContext& context, const gfx::Rect& rect) {
    KRBarDrawing::drawGradient(context, rect);
    KRBarDrawing::drawBottomLine(context, rect);
}

void UINavigationBar::installAppearance() {
    ui::NavigationBar::setAppearanceDrawHook(&UINavigationBar::drawRect);
}

void UINavigationBar::removeAppearance() {
    ui::NavigationBar::setAppearanceDrawHook({});
}
