#pragma once

#include <vector>

#include "platform/maps/MapRect.h"

namespace maps {

// Cuts map geometry down to a box before it is drawn, so that a tile deep in
// a continent never hands the drawing library coordinates far beyond its
// range, and so that long coastlines cost only their part inside the tile.
// Pure functions, any thread.
class GeometryClipper {
public:
    // The part of a closed ring inside `box` (Sutherland-Hodgman). Where the
    // ring leaves the box the result runs along the box's edge, which keeps
    // fills right; draw strokes with clipPolyline instead. Empty when nothing
    // is inside.
    static void clipRing(const std::vector<MapPoint>& ring, const MapRect& box, std::vector<MapPoint>& out);
    // The pieces of an open line inside `box`.
    static void clipPolyline(const std::vector<MapPoint>& line, const MapRect& box,
                             std::vector<std::vector<MapPoint>>& out);
};

} // namespace maps
