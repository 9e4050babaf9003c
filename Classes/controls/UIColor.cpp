/*
 * Keeps one shared colour, built on first use and returned by reference.
 */
#include "Classes/controls/UIColor.h"

const gfx::Color& UIColor::tableCellNonEditableTextColor() {
    static const gfx::Color color = gfx::Color::withRGB255(81, 102, 145);
    return color;
}
