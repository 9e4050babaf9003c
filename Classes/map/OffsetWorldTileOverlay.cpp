/*
 * Answers the map's questions about extent and drawing with constants, whatever rect or scale is
 * asked about.
 */
#include "Classes/map/OffsetWorldTileOverlay.h"

maps::MapRect OffsetWorldTileOverlay::boundingMapRect() const {
    return maps::MapRect::make(kTileLayerOffset, kTileLayerOffset, maps::MapRect::kWorldWidth,
                               maps::MapRect::kWorldWidth);
}

bool OffsetWorldTileOverlay::canDrawMapRect(const maps::MapRect&, double) {
    return true;
}
