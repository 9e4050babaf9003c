#pragma once

#include <memory>

#include "platform/maps/TileKey.h"

namespace gfx {
class Image;
}

namespace maps {

// Draws one tile of the offline base map: for the standard map light land
// (Natural Earth polygons at the tile zoom's scale) with a thin coast on a
// blue sea and grey country borders; for the satellite map the whole-Earth
// image reprojected to Mercator; for the hybrid map that image with the
// coasts and borders over it. Any thread; never null.
class BaseMapTileRenderer {
public:
    static std::shared_ptr<gfx::Image> render(const TileKey& key);
};

} // namespace maps
