#pragma once

#include <string>

#include "platform/maps/Overlay.h"

// A raster layer cut into Web-Mercator tiles (x eastwards and y southwards
// from the world's top-left corner, 2^zoom on each axis), fetched tile by
// tile and drawn at a fixed opacity by a CustomOverlayView.
//
// The map calls these on its drawing threads, several at once.
class TileOverlay : public maps::Overlay {
public:
    virtual std::string urlForPointWithX(unsigned long x, unsigned long y, unsigned long zoomLevel) = 0;
    virtual bool canDrawMapRect(const maps::MapRect& mapRect, double zoomScale) = 0;
    virtual double defaultAlpha() const = 0;
    virtual void setDefaultAlpha(double alpha) = 0;
};
