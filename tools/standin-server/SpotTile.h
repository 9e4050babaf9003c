#pragma once

#include <vector>

#include "tools/standin-server/Canvas.h"

namespace standin {

class SpotCatalog;

// Which spots a map tile shows and how large.
struct SpotTileRequest {
    // Tile column, row and zoom in the usual Web-Mercator tiling: 2^zoom
    // tiles of kTileSize pixels across the world, row 0 at the north.
    int x = 0;
    int y = 0;
    int zoom = 0;
    // Spot type codes to show.
    std::vector<int> types{1};
    // Dot radius in pixels.
    double dotRadius = 3.0;
    // A light background instead of a transparent one.
    bool background = false;
};

// A spot-dot map tile as the server draws it for the map's overlay: every
// spot of the tile as a dot coloured by its latest wind (grey when it does
// not report), the more important spots on top.
class SpotTile {
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaximumZoom = 22;

    static bool isValid(const SpotTileRequest& tile);
    // Draws on a kTileSize canvas; returns how many spots it drew.
    static int paint(Canvas& canvas, const SpotTileRequest& tile, const SpotCatalog& catalog, double now);
    // The dot colour for an average wind in m/s.
    static Rgba colourForWind(double metresPerSecond);
};

} // namespace standin
