#pragma once

#include <atomic>

#include "Classes/map/TileOverlay.h"

// The tile layers of the server's own tile hosts (charts, sea temperature):
// drawn at half opacity, every map rect, over a bounding rect that is the
// world moved right and down by 1,048,600 map points.
class OffsetWorldTileOverlay : public TileOverlay {
public:
    static constexpr double kTileLayerOffset = 1048600;

    maps::Coordinate coordinate() const override { return {0, 0}; }
    maps::MapRect boundingMapRect() const override;

    bool canDrawMapRect(const maps::MapRect& mapRect, double zoomScale) override;
    double defaultAlpha() const override { return defaultAlpha_.load(); }
    void setDefaultAlpha(double alpha) override { defaultAlpha_.store(alpha); }

private:
    std::atomic<double> defaultAlpha_{0.5};
};
