#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Point.h"

namespace maps {
class MapView;
class Overlay;
} // namespace maps

namespace host {

// Where a layer over the map is drawn, judged by the map's own drawing: the
// map is drawn as it stands (its base tiles and the layers' tiles it holds
// now, without markers or callouts) and drawn again with the layer made
// invisible, and a place shows the layer where the two differ. Places above
// or below the world (the map zoomed out shows sky there) and under the
// place names' credit count as shown.
//
// Main thread.
class OverlayCoverage {
public:
    // Points 20 apart across the map, and along its edges.
    static constexpr double kSpacing = 20;

    // The places of the map (in its own points) on a grid `kSpacing` apart,
    // its first and last rows and columns on the map's edges, where
    // `overlay`, one of the map's, is not drawn; all of them when the map
    // has no view for it.
    static std::vector<gfx::Point> uncoveredPlaces(maps::MapView& map,
                                                   const std::shared_ptr<maps::Overlay>& overlay);
};

} // namespace host
