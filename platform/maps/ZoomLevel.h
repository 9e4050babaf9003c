#pragma once

#include "platform/graphics/Size.h"
#include "platform/maps/CoordinateRegion.h"

namespace maps {

// The map's zoom levels: a Mercator pixel space whose circumference is 2^28
// pixels at level 20 (half of it, 134,217,728, is the offset of the centre
// and the circumference divided by 2 pi the radius), as wide as the map's
// world of map points. At level z one view point covers 2^(20 - z) of those
// pixels, so the world is 2^(8 + z) points wide and the zoom scale (view
// points per map point) is 2^(z - 20): the screen's own level, 21 plus the
// base-2 logarithm of the zoom scale, is one above the level centred at.
// Pure functions, any thread.

// Centring at a level never goes beyond this one.
inline constexpr double kMaxZoomLevel = 28;

// The span that a view of `viewSize` points shows at `zoomLevel` around
// `center`: the view's size at that level's scale around the centre's pixel,
// turned back into degrees (pixels rounded half away from zero, as the
// level's pixel space has whole pixels).
CoordinateSpan spanForZoomLevel(const Coordinate& center, double zoomLevel, gfx::Size viewSize);

// View points per map point at a level, and back.
double zoomScaleForZoomLevel(double zoomLevel);
double zoomLevelForZoomScale(double zoomScale);

} // namespace maps
