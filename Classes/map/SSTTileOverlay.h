#pragma once

#include <atomic>
#include <memory>

#include "Classes/map/TileOverlay.h"

// Sea-surface temperature from the radar host's "sst" service, for the
// date in the setting "sst_date", read again for every tile address so that
// a new date takes effect for every tile not yet drawn.
// Drawn at half opacity over a bounding rect that is the world moved right
// and down by 1,048,600 map points.
class SSTTileOverlay : public TileOverlay {
public:
    static constexpr double kTileLayerOffset = 1048600;

    static std::shared_ptr<SSTTileOverlay> init();

    maps::Coordinate coordinate() const override { return {0, 0}; }
    maps::MapRect boundingMapRect() const override;

    std::string urlForPointWithX(unsigned long x, unsigned long y, unsigned long zoomLevel) override;
    bool canDrawMapRect(const maps::MapRect& mapRect, double zoomScale) override;
    double defaultAlpha() const override { return defaultAlpha_.load(); }
    void setDefaultAlpha(double alpha) override { defaultAlpha_.store(alpha); }

private:
    std::atomic<double> defaultAlpha_{0.5};
};
