#pragma once

#include "platform/maps/Annotation.h"
#include "platform/maps/MapRect.h"

namespace maps {

// Something drawn over an area of the map rather than at a point: its
// coordinate (the annotation's) and the rectangle it covers. The map asks
// its delegate for an OverlayView that draws it.
class Overlay : public Annotation {
public:
    virtual MapRect boundingMapRect() const = 0;
    // Whether the overlay draws anything in `rect`; by default whether the
    // bounding rectangle meets it.
    virtual bool intersectsMapRect(const MapRect& rect) const;
};

} // namespace maps
