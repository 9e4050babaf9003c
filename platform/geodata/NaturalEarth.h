#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace geodata {

struct LonLat {
    double longitude = 0;
    double latitude = 0;
};

// One ring of a polygon or one line, in degrees.
using GeoPart = std::vector<LonLat>;

// The Natural Earth shapefiles (public domain) that the offline base map and
// the stand-in's map pictures draw: naturalearth/ne_<scale>_<layer>.shp in
// the map data folder, which also holds the whole-Earth image under earth/.
// Thread-safe.
class NaturalEarth {
public:
    // VELMORA_MAP_DATA_DIR when set, else the checkout's data/ folder
    // (scripts/install-map-data fills it).
    static std::filesystem::path mapDataDirectory();
    // naturalearth/ne_<scale>_<layer>.shp of the map data folder: scale
    // "110m", "50m" or "10m", layer "land", "admin_0_boundary_lines_land".
    static std::filesystem::path shapefile(std::string_view scale, std::string_view layer);
    // Every part of every shape in the file that has at least
    // `minimumPoints` points, in the file's order. A file that cannot be read
    // gives none.
    static std::vector<GeoPart> readParts(const std::filesystem::path& shapefile, std::size_t minimumPoints);
};

} // namespace geodata
