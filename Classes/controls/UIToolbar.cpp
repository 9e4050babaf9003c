/*
 * Paints toolbars through the platform's appearance hook, with the toolbar's tag read at each
 * drawing.
 */
#include "Classes/controls/UIToolbar.h"

#include "Classes/controls/KRBarDrawing.h"
#include "platform/ui/Toolbar.h"

void UIToolbar::drawRect(ui::Toolbar& toolbar, gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (toolbar.tag() == 0) {
        KRBarDrawing::drawGradient(context, rect);
    }
    // Tag 0 passes both tests, so its line lands on top of the gradient; tag 1 passes this one
    // alone.
    if (toolbar.tag() <= 1) {
        KRBarDrawing::drawBottomLine(context, rect);
    }
}

void UIToolbar::installAppearance() {
    ui::Toolbar::setAppearanceDrawHook(&UIToolbar::drawRect);
}

void UIToolbar::removeAppearance() {
    ui::Toolbar::setAppearanceDrawHook({});
}
