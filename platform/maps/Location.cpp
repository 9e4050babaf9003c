/*
 * Measures how far apart two fixes are from their coordinates alone, ignoring altitude.
 */
#include "platform/maps/Location.h"

#include "platform/maps/MapGeometry.h"

namespace maps {

double Location::distanceFromLocation(const Location& other) const {
    return metersBetweenCoordinates(coordinate, other.coordinate);
}

} // namespace maps
