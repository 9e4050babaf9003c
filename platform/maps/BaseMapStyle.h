#pragma once

#include "platform/graphics/Color.h"

namespace maps {

// The colours and line widths of the offline base map: light land on a blue
// sea with thin grey borders, and light lines over the satellite image.
struct BaseMapStyle {
    static gfx::Color sea() { return gfx::Color::withRGB255(166, 205, 227); }
    static gfx::Color land() { return gfx::Color::withRGB255(242, 239, 228); }
    static gfx::Color coast() { return gfx::Color::withRGB255(128, 168, 194); }
    static gfx::Color border() { return gfx::Color::withRGB255(150, 150, 150); }
    // Where the satellite image has nothing (beyond the poles of the image).
    static gfx::Color space() { return gfx::Color::withRGB255(12, 22, 38); }
    static gfx::Color hybridCoast() { return gfx::Color::withRGB255(255, 255, 255, 0.55); }
    static gfx::Color hybridBorder() { return gfx::Color::withRGB255(255, 236, 160, 0.85); }

    // Line widths in points.
    static constexpr double kCoastWidth = 0.5;
    static constexpr double kBorderWidth = 0.8;
};

} // namespace maps
