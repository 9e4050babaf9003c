#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Size.h"

namespace gfx {

// A drop shadow: a copy of what is drawn, in one colour, moved by `offset`
// (a positive height moves it down) and softened by `blur` points. Offset and
// blur are in the target's points and do not follow the current transform.
struct Shadow {
    Size offset;
    double blur = 0;
    Color color = Color::withWhite(0, 1.0 / 3);

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

} // namespace gfx
