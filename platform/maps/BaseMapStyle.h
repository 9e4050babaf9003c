#pragma once

#include "platform/graphics/Color.h"

namespace maps {

// The colours and line widths of the offline base map: light land on a blue
// sea (lakes as blue as the sea) with thin grey borders and dark grey place
// names, and light lines and names over the satellite image.
struct BaseMapStyle {
    static gfx::Color sea() { return gfx::Color::withRGB255(166, 205, 227); }
    static gfx::Color land() { return gfx::Color::withRGB255(242, 239, 228); }
    static gfx::Color coast() { return gfx::Color::withRGB255(128, 168, 194); }
    static gfx::Color border() { return gfx::Color::withRGB255(150, 150, 150); }
    // Where the satellite image has nothing (beyond the poles of the image).
    static gfx::Color space() { return gfx::Color::withRGB255(12, 22, 38); }
    static gfx::Color hybridCoast() { return gfx::Color::withRGB255(255, 255, 255, 0.55); }
    static gfx::Color hybridBorder() { return gfx::Color::withRGB255(255, 236, 160, 0.85); }
    // Rivers too narrow to show their water as a band: a deeper blue that
    // stands out on the land.
    static gfx::Color riverLine() { return gfx::Color::withRGB255(120, 172, 210); }
    static gfx::Color internalBorder() { return gfx::Color::withRGB255(175, 170, 185); }
    static gfx::Color placeName() { return gfx::Color::withRGB255(70, 70, 70); }
    static gfx::Color placeNameHalo() { return gfx::Color::withRGB255(255, 255, 255, 0.8); }
    static gfx::Color hybridPlaceName() { return gfx::Color::withRGB255(255, 255, 255); }
    static gfx::Color hybridPlaceNameHalo() { return gfx::Color::withRGB255(0, 0, 0, 0.6); }

    // The data's credit in the map's corner.
    static gfx::Color attribution() { return gfx::Color::withRGB255(60, 60, 60); }
    static gfx::Color attributionBackground() { return gfx::Color::withRGB255(255, 255, 255, 0.65); }

    // Line widths in points.
    static constexpr double kCoastWidth = 0.5;
    static constexpr double kBorderWidth = 0.8;
    static constexpr double kInternalBorderWidth = 0.6;
    // Text sizes in points.
    static constexpr double kPlaceNameSize = 11;
    static constexpr double kAttributionSize = 9;
};

} // namespace maps
