#pragma once

#include "platform/maps/Annotation.h"

namespace maps {

// The extent of a region in degrees.
struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

// The part of the map that is visible: its centre and its extent.
struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
};

} // namespace maps
