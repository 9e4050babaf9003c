#pragma once

#include <atomic>
#include <memory>

#include "Classes/map/TileOverlay.h"

// Nautical charts: the raster navigational charts from the chart-tile bucket
// (the configuration's "chart_tile_host", the tile host when unset).
// Drawn at half opacity over a bounding rect that is the world moved right
// and down by 1,048,600 map points.
class NOAATileOverlay : public TileOverlay {
public:
    static constexpr double kTileLayerOffset = 1048600;

    static std::shared_ptr<NOAATileOverlay> init();

    maps::Coordinate coordinate() const override { return {0, 0}; }
    maps::MapRect boundingMapRect() const override;

    std::string urlForPointWithX(unsigned long x, unsigned long y, unsigned long zoomLevel) override;
    bool canDrawMapRect(const maps::MapRect& mapRect, double zoomScale) override;
    double defaultAlpha() const override { return defaultAlpha_.load(); }
    void setDefaultAlpha(double alpha) override { defaultAlpha_.store(alpha); }

private:
    std::atomic<double> defaultAlpha_{0.5};
};
