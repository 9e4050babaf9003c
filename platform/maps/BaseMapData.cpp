/*
 * Loads the base map's land outlines, borders and whole-Earth picture from disk at first use and
 * keeps them in one shared object. land and borders both go through loaded, which reads the two
 * layers of a scale together; readShapefile turns the parts of a file into paths of map points.
 * Threads may ask at the same time: one loads while the others wait. The data directory is looked
 * up at loading, so setDataDirectory must come before the first request for the data it should
 * affect.
 */
#include "platform/maps/BaseMapData.h"

#include "platform/foundation/Log.h"
#include "platform/geodata/NaturalEarth.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapGeometry.h"

namespace maps {

namespace {

// Guards gDataDirectory, which one thread may set while another is loading. An empty path means
// that none was set.
std::mutex gDataDirectoryMutex;
std::filesystem::path gDataDirectory;

const char* scaleName(MapDetail detail) {
    switch (detail) {
    case MapDetail::Coarse:
        return "110m";
    case MapDetail::Medium:
        return "50m";
    case MapDetail::Fine:
        return "10m";
    }
    return "110m";
}

// Every part (ring or line) of every shape in the file, in map points.
GeoLayer readShapefile(const std::filesystem::path& path) {
    GeoLayer layer;
    auto parts = geodata::NaturalEarth::readParts(path, 2);
    // A file that yields no parts gives an empty layer and a warning, so the map is drawn without
    // it.
    if (parts.empty()) {
        fnd::Log::warning("base map: cannot read " + path.string() + "; run scripts/install-map-data");
        return layer;
    }
    for (const geodata::GeoPart& part : parts) {
        std::vector<MapPoint> points;
        points.reserve(part.size());
        for (const geodata::LonLat& point : part) {
            // Coordinate takes latitude first. Both fields are doubles, so swapped values would
            // compile and misplace every point.
            points.push_back(mapPointForCoordinate({point.latitude, point.longitude}));
        }
        GeoPath path;
        // A part that cannot be made into a path is left out, and the rest of the layer is kept.
        if (GeoPath::make(std::move(points), 0, path)) {
            layer.paths.push_back(std::move(path));
        }
    }
    return layer;
}

} // namespace

BaseMapData& BaseMapData::shared() {
    // Never destroyed: drawing threads may still read it while the process exits.
    static BaseMapData* data = new BaseMapData;
    return *data;
}

std::filesystem::path BaseMapData::dataDirectory() {
    std::scoped_lock lock(gDataDirectoryMutex);
    if (!gDataDirectory.empty()) {
        // Returns a copy made under the lock, so a later setDataDirectory cannot change it in the
        // caller's hands.
        return gDataDirectory;
    }
    return geodata::NaturalEarth::mapDataDirectory();
}

void BaseMapData::setDataDirectory(std::filesystem::path directory) {
    std::scoped_lock lock(gDataDirectoryMutex);
    gDataDirectory = std::move(directory);
}

MapDetail BaseMapData::detailForZoom(int zoom) {
    // Zoom 2 is still Coarse, 5 still Medium, and 6 the first that is Fine.
    if (zoom <= 2) {
        return MapDetail::Coarse;
    }
    return zoom <= 5 ? MapDetail::Medium : MapDetail::Fine;
}

BaseMapData::Scale& BaseMapData::loaded(MapDetail detail) {
    // The enum's value is the index, so scales_ needs a slot for each MapDetail.
    Scale& scale = scales_[static_cast<size_t>(detail)];
    // The flag counts as done even when the files could not be read, so empty layers stay empty
    // until the process restarts.
    std::call_once(scale.once, [&] {
        const std::filesystem::path folder = dataDirectory() / "naturalearth";
        // Medium, for instance, reads ne_50m_land.shp and ne_50m_admin_0_boundary_lines_land.shp.
        const std::string prefix = std::string("ne_") + scaleName(detail) + "_";
        scale.land = readShapefile(folder / (prefix + "land.shp"));
        scale.borders = readShapefile(folder / (prefix + "admin_0_boundary_lines_land.shp"));
    });
    return scale;
}

const GeoLayer& BaseMapData::land(MapDetail detail) {
    return loaded(detail).land;
}

const GeoLayer& BaseMapData::borders(MapDetail detail) {
    return loaded(detail).borders;
}

std::shared_ptr<gfx::Image> BaseMapData::earthImage() {
    std::call_once(earthOnce_, [&] {
        const std::filesystem::path folder = dataDirectory() / "earth";
        // Tried in this order; a first file that exists but does not load falls through to the
        // second. If neither loads, earth_ stays null, callers get null, and later calls do not
        // look again.
        for (const char* name : {"bluemarble.jpg", "earth.jpg"}) {
            if (std::filesystem::exists(folder / name)) {
                earth_ = gfx::Image::fromFile(folder / name);
                if (earth_) {
                    return;
                }
            }
        }
        fnd::Log::warning("base map: no whole-Earth image under " + folder.string() +
                          "; run scripts/install-map-data");
    });
    return earth_;
}

} // namespace maps
