#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Size.h"

namespace gfx {
class Image;
}

namespace ui {

// Which bar shape an appearance setting is for: the usual one, or the
// lower bar of a phone held sideways.
enum class BarMetrics { Default, LandscapePhone };

// How a navigation bar draws a plain title (not a title view). Unset
// members fall back to the appearance of all bars, then to the bar
// style's own: white on dark bars and black on light ones, bold 17 points,
// no shadow.
struct TitleTextAttributes {
    std::optional<gfx::Color> color;
    std::optional<gfx::Font> font;
    std::optional<gfx::Color> shadowColor;
    std::optional<gfx::Size> shadowOffset;
};

using BarBackgroundImages = std::map<BarMetrics, std::shared_ptr<gfx::Image>>;

} // namespace ui
