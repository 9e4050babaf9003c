/*
 * Derives a picture's fourth corner and its map rectangle from the corners set beforehand.
 */
#include "Classes/map/OverlayImage.h"

#include <cmath>

#include "platform/maps/MapGeometry.h"

std::shared_ptr<OverlayImage> OverlayImage::init() {
    return std::make_shared<OverlayImage>();
}

maps::Coordinate OverlayImage::overlayBottomRightCoordinate() const {
    return {bottomLeft_.latitude, topRight_.longitude};
}

maps::MapRect OverlayImage::overlayBoundingMapRect() const {
    const maps::MapPoint topLeft = maps::mapPointForCoordinate(topLeft_);
    const maps::MapPoint topRight = maps::mapPointForCoordinate(topRight_);
    const maps::MapPoint bottomLeft = maps::mapPointForCoordinate(bottomLeft_);
    // The absolute values keep the size from going negative: corners at x 100 and 400 give a width
    // of 300 in either order.
    return maps::MapRect::make(topLeft.x, topLeft.y, std::fabs(topLeft.x - topRight.x),
                               std::fabs(topLeft.y - bottomLeft.y));
}
