#include "platform/maps/BaseMapData.h"

#include <cstdlib>

#include <shapefil.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapGeometry.h"

#ifndef VELMORA_MAP_DATA_DIR
#define VELMORA_MAP_DATA_DIR "data"
#endif

namespace maps {

namespace {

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
    SHPHandle handle = SHPOpen(path.c_str(), "rb");
    if (!handle) {
        fnd::Log::warning("base map: cannot read " + path.string() + "; run scripts/install-map-data");
        return layer;
    }
    int count = 0;
    int type = 0;
    SHPGetInfo(handle, &count, &type, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject* shape = SHPReadObject(handle, i);
        if (!shape) {
            continue;
        }
        for (int part = 0; part < shape->nParts; ++part) {
            const int start = shape->panPartStart[part];
            const int end = part + 1 < shape->nParts ? shape->panPartStart[part + 1] : shape->nVertices;
            if (start < 0 || end > shape->nVertices || end - start < 2) {
                continue;
            }
            std::vector<MapPoint> points;
            points.reserve(static_cast<size_t>(end - start));
            for (int v = start; v < end; ++v) {
                points.push_back(mapPointForCoordinate({shape->padfY[v], shape->padfX[v]}));
            }
            GeoPath path;
            if (GeoPath::make(std::move(points), 0, path)) {
                layer.paths.push_back(std::move(path));
            }
        }
        SHPDestroyObject(shape);
    }
    SHPClose(handle);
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
        return gDataDirectory;
    }
    const char* fromEnvironment = std::getenv("VELMORA_MAP_DATA_DIR");
    return fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment)
                                               : std::filesystem::path(VELMORA_MAP_DATA_DIR);
}

void BaseMapData::setDataDirectory(std::filesystem::path directory) {
    std::scoped_lock lock(gDataDirectoryMutex);
    gDataDirectory = std::move(directory);
}

MapDetail BaseMapData::detailForZoom(int zoom) {
    if (zoom <= 2) {
        return MapDetail::Coarse;
    }
    return zoom <= 5 ? MapDetail::Medium : MapDetail::Fine;
}

BaseMapData::Scale& BaseMapData::loaded(MapDetail detail) {
    Scale& scale = scales_[static_cast<size_t>(detail)];
    std::call_once(scale.once, [&] {
        const std::filesystem::path folder = dataDirectory() / "naturalearth";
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
