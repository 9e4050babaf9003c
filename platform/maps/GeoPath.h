#pragma once

#include <vector>

#include "platform/maps/MapRect.h"

namespace maps {

// One ring of an area or one line of the base map, projected to map points,
// with the box around it so that drawing can pass over what lies elsewhere.
// `level` is what the data set says of it: a shoreline's hierarchy level, a
// river's or a border's class; 0 where the data says nothing.
struct GeoPath {
    MapRect bounds;
    std::vector<MapPoint> points;
    int level = 0;

    // False, leaving `out` as it was, for fewer than two points or points
    // that all lie on one spot (which would draw as a dot).
    static bool make(std::vector<MapPoint>&& points, int level, GeoPath& out);
};

struct GeoLayer {
    std::vector<GeoPath> paths;
};

} // namespace maps
