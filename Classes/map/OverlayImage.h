#pragma once

#include <memory>

#include "platform/maps/Annotation.h"
#include "platform/maps/MapRect.h"

// Where one server-drawn forecast picture lies: the centre and three corners
// of the region it was drawn for. The fourth corner and the rectangle are
// worked out from the stored three on every read, so they always agree.
//
// Main thread only.
class OverlayImage {
public:
    static std::shared_ptr<OverlayImage> init();

    maps::Coordinate midCoordinate() const { return midCoordinate_; }
    void setMidCoordinate(const maps::Coordinate& coordinate) { midCoordinate_ = coordinate; }
    maps::Coordinate overlayTopLeftCoordinate() const { return topLeft_; }
    void setOverlayTopLeftCoordinate(const maps::Coordinate& coordinate) { topLeft_ = coordinate; }
    maps::Coordinate overlayTopRightCoordinate() const { return topRight_; }
    void setOverlayTopRightCoordinate(const maps::Coordinate& coordinate) { topRight_ = coordinate; }
    maps::Coordinate overlayBottomLeftCoordinate() const { return bottomLeft_; }
    void setOverlayBottomLeftCoordinate(const maps::Coordinate& coordinate) { bottomLeft_ = coordinate; }

    // The bottom-left corner's latitude and the top-right corner's longitude.
    maps::Coordinate overlayBottomRightCoordinate() const;
    // From the top-left corner's map point, as wide and as tall as the
    // distances to the top-right and bottom-left corners.
    maps::MapRect overlayBoundingMapRect() const;

private:
    maps::Coordinate midCoordinate_;
    maps::Coordinate topLeft_;
    maps::Coordinate topRight_;
    maps::Coordinate bottomLeft_;
};
