/*
 * Draws one map tile of spot dots by working in world pixels, where the whole map at a zoom is a
 * square of 256 * 2^zoom pixels. Painting turns the tile's pixel edges into degrees to ask the
 * catalog for spots, then turns each spot's degrees back into pixels counted from the tile's
 * corner. The spots that pass the type filter are sorted before drawing, because later dots cover
 * earlier ones.
 */
#include "tools/standin-server/SpotTile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/WeatherModel.h"

namespace standin {

namespace {

const Rgba kSilentSpotColour = Rgba::fromBytes(158, 158, 158);
const Rgba kDotOutline = Rgba::fromBytes(32, 32, 32, 0.85);

double tileWorldSize(int zoom) {
    return SpotTile::kTileSize * std::ldexp(1.0, zoom);
}

double tileLongitude(double worldX, int zoom) {
    return worldX / tileWorldSize(zoom) * 360.0 - 180.0;
}

// Undoes tileWorldY: row 0 gives about 85.05 degrees and the middle row gives 0. A row outside the
// world still gives a finite latitude, so paint can ask for a margin beyond the first or last
// tile.
double tileLatitude(double worldY, int zoom) {
    const double mercator = std::numbers::pi * (1.0 - 2.0 * worldY / tileWorldSize(zoom));
    return std::atan(std::sinh(mercator)) * 180.0 / std::numbers::pi;
}

double tileWorldX(double longitude, int zoom) {
    return (longitude + 180.0) / 360.0 * tileWorldSize(zoom);
}

double tileWorldY(double latitude, int zoom) {
    // Without the clamp the logarithm would run off towards infinity at the poles; a spot beyond
    // the limit lands on the map's edge instead.
    const double clamped = std::clamp(latitude, -85.0511, 85.0511) * std::numbers::pi / 180.0;
    return (1.0 - std::log(std::tan(clamped) + 1.0 / std::cos(clamped)) / std::numbers::pi) / 2.0 *
           tileWorldSize(zoom);
}

} // namespace

bool SpotTile::isValid(const SpotTileRequest& tile) {
    if (tile.zoom < 0 || tile.zoom > kMaximumZoom) {
        return false;
    }
    // The zoom is checked first because shifting by a negative or too large count is undefined.
    // Zoom 3 gives 8 tiles, so columns and rows run from 0 to 7.
    const long long tiles = 1LL << tile.zoom;
    return tile.x >= 0 && tile.y >= 0 && tile.x < tiles && tile.y < tiles && tile.dotRadius > 0 &&
           tile.dotRadius <= 64;
}

Rgba SpotTile::colourForWind(double metresPerSecond) {
    struct Step {
        double below;
        Rgba colour;
    };
    static const std::array<Step, 8> kWindSteps{{
        {2.0, Rgba::fromBytes(143, 184, 222)},
        {4.0, Rgba::fromBytes(74, 144, 217)},
        {6.0, Rgba::fromBytes(47, 184, 166)},
        {8.0, Rgba::fromBytes(76, 175, 80)},
        {10.0, Rgba::fromBytes(205, 220, 57)},
        {12.0, Rgba::fromBytes(255, 235, 59)},
        {15.0, Rgba::fromBytes(255, 152, 0)},
        {18.0, Rgba::fromBytes(244, 67, 54)},
    }};
    // The first limit above the speed wins, so the steps must stay in ascending order. A speed
    // equal to a limit belongs to the next step: 4.0 takes the colour listed with 6.0, and 18.0 or
    // more falls through to the last colour.
    for (const Step& step : kWindSteps) {
        if (metresPerSecond < step.below) {
            return step.colour;
        }
    }
    return Rgba::fromBytes(156, 39, 176);
}

int SpotTile::paint(Canvas& canvas, const SpotTileRequest& tile, const SpotCatalog& catalog, double now) {
    if (!canvas.isValid() || !isValid(tile)) {
        return 0;
    }
    canvas.fill(tile.background ? Rgba::fromBytes(240, 240, 236) : Rgba{0, 0, 0, 0});
    const double left = tile.x * static_cast<double>(kTileSize);
    const double top = tile.y * static_cast<double>(kTileSize);
    // Spots just outside the tile still show the part of their dot inside it.
    const double margin = tile.dotRadius + 1.0;
    const double west = tileLongitude(left - margin, tile.zoom);
    const double east = tileLongitude(left + kTileSize + margin, tile.zoom);
    const double north = tileLatitude(top - margin, tile.zoom);
    const double south = tileLatitude(top + kTileSize + margin, tile.zoom);

    std::vector<const SpotRecord*> shown;
    for (const SpotRecord* spot :
         catalog.inBox(south, std::max(-180.0, west), north, std::min(180.0, east))) {
        if (std::find(tile.types.begin(), tile.types.end(), spot->type) != tile.types.end()) {
            shown.push_back(spot);
        }
    }
    // Spots with a lower rank are drawn first and end up underneath. The id settles equal ranks,
    // so overlapping dots stack the same way whatever order the catalog returns.
    std::sort(shown.begin(), shown.end(), [](const SpotRecord* a, const SpotRecord* b) {
        return a->rank != b->rank ? a->rank < b->rank : a->id < b->id;
    });
    for (const SpotRecord* spot : shown) {
        const CanvasPoint centre{tileWorldX(spot->longitude(), tile.zoom) - left,
                                 tileWorldY(spot->latitude(), tile.zoom) - top};
        const auto reading = WeatherModel::latestReading(*spot, now);
        // Grey covers both a spot without a reading and a reading without an average.
        const Rgba colour =
            reading && reading->average ? colourForWind(*reading->average) : kSilentSpotColour;
        canvas.fillCircle(centre, tile.dotRadius, colour);
        canvas.strokeCircle(centre, tile.dotRadius, std::max(0.75, tile.dotRadius / 5.0), kDotOutline);
    }
    // The count includes spots that lie outside the tile and came in through the margin.
    return static_cast<int>(shown.size());
}

} // namespace standin
