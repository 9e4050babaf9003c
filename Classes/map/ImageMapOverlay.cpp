/*
 * Turns an OverlayImage into a map overlay by reading its middle coordinate and bounding rectangle
 * once; a null image gives null back.
 */
#include "Classes/map/ImageMapOverlay.h"

#include "Classes/map/OverlayImage.h"

ImageMapOverlay::ImageMapOverlay(maps::Coordinate coordinate, maps::MapRect boundingMapRect)
    : coordinate_(coordinate), boundingMapRect_(boundingMapRect) {}

std::shared_ptr<ImageMapOverlay>
ImageMapOverlay::initWithOverlay(const std::shared_ptr<OverlayImage>& overlay) {
    if (!overlay) {
        return nullptr;
    }
    return std::make_shared<ImageMapOverlay>(overlay->midCoordinate(), overlay->overlayBoundingMapRect());
}
