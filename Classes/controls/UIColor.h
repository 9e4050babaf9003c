#pragma once

#include "platform/graphics/Color.h"

// Colours the application adds to the platform's.
class UIColor {
public:
    // RGB (81, 102, 145)/255, opaque: text of table cells that cannot be edited.
    static const gfx::Color& tableCellNonEditableTextColor();
};
