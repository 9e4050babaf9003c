#pragma once

#include <cstddef>
#include <functional>

#include "platform/maps/MapRect.h"
#include "platform/maps/MapType.h"

namespace maps {

// One square tile of the Web-Mercator tiling: at zoom z the world is 2^z
// tiles wide and high, x counted eastwards and y southwards from the
// north-west corner. A tile is 256 points, drawn at `scale` pixels per point.
struct TileKey {
    MapType type = MapType::Standard;
    int zoom = 0;
    long x = 0;
    long y = 0;
    double scale = 1;

    static constexpr double kTilePoints = 256;

    // The width of a tile of this zoom in map points.
    static double tileMapWidth(int zoom);
    // The key with x brought into the world (the world repeats eastwards).
    TileKey wrapped() const;
    MapRect mapRect() const;
    // The tile of the next lower zoom that covers this one.
    TileKey parent() const;
    int pixelSize() const;

    friend bool operator==(const TileKey&, const TileKey&) = default;
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& key) const;
};

} // namespace maps
