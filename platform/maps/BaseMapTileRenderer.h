#pragma once

#include <memory>

#include "platform/maps/TileKey.h"

namespace gfx {
class Image;
}

namespace maps {

// Draws one tile of the offline base map: for the standard map light land
// with a thin coast on a blue sea, grey country borders and place names; at
// the lowest zoom levels from Natural Earth's polygons at the zoom's scale,
// closer in from the GSHHG shorelines (lakes and islands in lakes too),
// rivers and borders, high resolution first and full resolution for the
// closest levels. For the satellite map the whole-Earth image reprojected
// to Mercator; for the hybrid map that image with the coasts, borders and
// names over it. Any thread; never null.
class BaseMapTileRenderer {
public:
    static std::shared_ptr<gfx::Image> render(const TileKey& key);
};

} // namespace maps
