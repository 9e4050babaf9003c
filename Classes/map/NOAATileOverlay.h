#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/map/OffsetWorldTileOverlay.h"

// Nautical charts: the raster navigational charts from the chart-tile bucket
// (the configuration's "chart_tile_host", the tile host when unset).
class NOAATileOverlay : public OffsetWorldTileOverlay {
public:
    static std::shared_ptr<NOAATileOverlay> init();

    std::string urlForPointWithX(unsigned long x, unsigned long y, unsigned long zoomLevel) override;
    // Names the layer where a test or an assistive reader asks for it.
    std::optional<std::string> title() const override { return kTitle; }

    static constexpr const char* kTitle = "nautical_charts";
};
