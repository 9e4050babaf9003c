#pragma once

#include "platform/maps/Annotation.h"

namespace maps {

// One position fix. Negative accuracies, course and speed mean unknown.
struct Location {
    Coordinate coordinate;
    double altitude = 0;
    // Metres around the coordinate.
    double horizontalAccuracy = 0;
    double verticalAccuracy = -1;
    // Degrees clockwise from true north.
    double course = -1;
    // Metres per second.
    double speed = -1;
    // Seconds since 1970-01-01 UTC (fnd::Clock::now() when the fix came in).
    double timestamp = 0;

    // Great-circle distance in metres.
    double distanceFromLocation(const Location& other) const;
};

} // namespace maps
