/*
 * Does the arithmetic of tile keys: their place in map points, their wrapped and parent keys,
 * their pixel size and their hash. The methods return new values and leave the key as it was.
 * mapRect() does not wrap x, so a key west of the world gives a rectangle west of it.
 */
#include "platform/maps/TileKey.h"

#include <cmath>

#include "platform/graphics/ImageContext.h"

namespace maps {

double TileKey::tileMapWidth(int zoom) {
    return MapRect::kWorldWidth / std::exp2(zoom);
}

TileKey TileKey::wrapped() const {
    TileKey key = *this;
    const long count = 1L << zoom;
    // The remainder of a negative x is negative in C++, hence the added count: at zoom 2, x = -1
    // gives -1 + 4 = 3, and x = 5 gives 1. y is left alone.
    key.x = ((x % count) + count) % count;
    return key;
}

MapRect TileKey::mapRect() const {
    const double width = tileMapWidth(zoom);
    return MapRect::make(static_cast<double>(x) * width, static_cast<double>(y) * width, width, width);
}

TileKey TileKey::parent() const {
    TileKey key = *this;
    // Tile (5, 2) has the parent (2, 1); a tile of zoom 0 is its own parent.
    if (zoom > 0) {
        key.zoom = zoom - 1;
        key.x = x >> 1;
        key.y = y >> 1;
    }
    return key;
}

int TileKey::pixelSize() const {
    return gfx::ImageContext::pixelsFor(kTilePoints, scale);
}

// Covers the same five fields as operator==, so equal keys hash alike. Multiplying between fields
// makes their order count.
std::size_t TileKeyHash::operator()(const TileKey& key) const {
    std::size_t h = std::hash<long>()(key.x);
    h = h * 1000003u ^ std::hash<long>()(key.y);
    h = h * 1000003u ^ std::hash<int>()(key.zoom);
    h = h * 1000003u ^ std::hash<int>()(static_cast<int>(key.type));
    h = h * 1000003u ^ std::hash<double>()(key.scale);
    return h;
}

} // namespace maps
