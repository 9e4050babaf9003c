#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/maps/GeoPath.h"

namespace maps {

// The two resolutions of the data set the map reads: high (about 200 m) and
// full (the source data).
enum class GshhgResolution { High = 0, Full = 1 };

// One bin of the data set in map points, ready to draw.
struct GshhgBinShapes {
    // What lies at each hierarchy level or deeper: [0] land, [1] lakes,
    // [2] islands in lakes, [3] ponds on those islands. Closed rings, land
    // counterclockwise and water clockwise (on the map's y-down plane: the
    // other way round).
    std::array<std::vector<GeoPath>, 4> areas;
    // The shoreline pieces themselves, with their level: the coasts to
    // stroke, without the bin edges that close the areas.
    std::vector<GeoPath> shores;
    // With their class as the level (0 double-lined river outlines, 1
    // permanent major rivers, up to 10 irrigation canals).
    std::vector<GeoPath> rivers;
    // With their class (1 national, 2 internal, 3 maritime).
    std::vector<GeoPath> borders;
    std::size_t bytes = 0;
};

// The GSHHG shorelines, rivers and borders of the base map at beach scale,
// from the binned files under gshhg/ in the base map's data folder
// (binned_GSHHS_h.nc, binned_river_h.nc, binned_border_h.nc and the same
// with _f for full resolution; scripts/install-map-data puts them there).
// A file is opened when first needed; a bin is read, closed into areas and
// projected when a tile first needs it, and kept (least recently used go
// first past a byte budget). Missing files are reported once and leave
// their part of the map empty.
//
// Thread-safe: drawing threads that need the same bin at once read it once.
class GshhgData {
public:
    static GshhgData& shared();

    // Whether the shoreline file of the resolution can be read.
    bool isAvailable(GshhgResolution resolution);
    // The bins that meet `rect` (map points of the world's first copy;
    // beyond its east and west edges nothing is given).
    std::vector<std::shared_ptr<const GshhgBinShapes>> binsMeeting(GshhgResolution resolution, const MapRect& rect);

    // Benchmarks and tests: files stay open, bins read so far go.
    void clearBins();
    void setByteLimit(std::size_t bytes);

private:
    GshhgData();
    ~GshhgData();
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace maps
