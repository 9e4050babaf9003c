#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/Rect.h"

namespace ui {

// Stable, compact text for dumps: numbers without trailing zeros
// ("12", "0.5"), rectangles as "(x,y,w,h)", texts in double quotes with
// line breaks shown as \n.
std::string describeNumber(double number);
std::string describeRect(const gfx::Rect& rect);
std::string describeText(std::string_view text);

} // namespace ui
