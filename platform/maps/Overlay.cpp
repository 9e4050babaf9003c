/*
 * Lets an overlay's bounding rectangle decide where it counts as drawn.
 */
#include "platform/maps/Overlay.h"

namespace maps {

bool Overlay::intersectsMapRect(const MapRect& rect) const {
    return boundingMapRect().intersects(rect);
}

} // namespace maps
