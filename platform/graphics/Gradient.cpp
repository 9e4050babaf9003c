/*
 * Pairs colours with locations to build a gradient's stops, kept in the order given and not
 * sorted.
 */
#include "platform/graphics/Gradient.h"

#include <algorithm>

namespace gfx {

Gradient::Gradient(const std::vector<Color>& colors, const std::vector<double>& locations) {
    const bool evenlySpread = locations.size() != colors.size();
    for (size_t i = 0; i < colors.size(); ++i) {
        double location = 0;
        if (!evenlySpread) {
            location = std::clamp(locations[i], 0.0, 1.0);
        } else if (colors.size() > 1) {
            // Three colours land at 0, 0.5 and 1. A lone colour stays at 0, which avoids dividing
            // by zero.
            location = static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        }
        stops_.push_back({location, colors[i].isPattern() ? Color::clearColor() : colors[i]});
    }
}

} // namespace gfx
