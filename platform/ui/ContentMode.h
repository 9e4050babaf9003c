#pragma once

#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

namespace ui {

// How content of its own size (an image, say) sits in a view's bounds.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Where content of `contentSize` is drawn inside `bounds`; it may reach beyond
// them (aspect fill, or content larger than the bounds).
gfx::Rect rectForContentMode(ContentMode mode, gfx::Size contentSize, const gfx::Rect& bounds);

} // namespace ui
