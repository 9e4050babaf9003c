#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/maps/GeoPath.h"

namespace gfx {
class Image;
}

namespace maps {

// Natural Earth's three scales: 1:110m for the whole world, 1:50m for
// regions, 1:10m from country level on.
enum class MapDetail { Coarse = 0, Medium = 1, Fine = 2 };

// The offline base map's data, read once per scale when first needed (from
// the drawing threads) and kept for the life of the process: land polygons
// and country borders from Natural Earth shapefiles (public domain) and a
// whole-Earth image for the satellite map. Missing or unreadable files are
// reported once and leave their layer empty: the map then shows only sea.
//
// The folder holds naturalearth/ne_<scale>_land.* and
// naturalearth/ne_<scale>_admin_0_boundary_lines_land.*, and
// earth/bluemarble.jpg or earth/earth.jpg (scripts/install-map-data puts
// them there). It is VELMORA_MAP_DATA_DIR when set, else the checkout's
// data/ folder.
//
// Thread-safe.
class BaseMapData {
public:
    static BaseMapData& shared();

    static std::filesystem::path dataDirectory();
    // Tests. Data already read stays.
    static void setDataDirectory(std::filesystem::path directory);

    static MapDetail detailForZoom(int zoom);

    const GeoLayer& land(MapDetail detail);
    const GeoLayer& borders(MapDetail detail);
    // The plate carrée image of the whole Earth, or null without one.
    std::shared_ptr<gfx::Image> earthImage();

private:
    BaseMapData() = default;
    struct Scale {
        std::once_flag once;
        GeoLayer land;
        GeoLayer borders;
    };
    Scale& loaded(MapDetail detail);

    std::array<Scale, 3> scales_;
    std::once_flag earthOnce_;
    std::shared_ptr<gfx::Image> earth_;
};

} // namespace maps
