/*
 * Gives the stored location's coordinate, or a default one while none is held.
 */
#include "platform/maps/UserLocation.h"

namespace maps {

Coordinate UserLocation::coordinate() const {
    return location_ ? location_->coordinate : Coordinate{};
}

} // namespace maps
