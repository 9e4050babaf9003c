/*
 * Locates shapefiles in the map data folder and reads their geometry through shapelib. The path is
 * composed from the folder, scale and layer, and readParts flattens the shapes' parts into one
 * list, so which shape a part came from is lost.
 */
#include "platform/geodata/NaturalEarth.h"

#include <cstdlib>
#include <string>

#include <shapefil.h>

#ifndef VELMORA_MAP_DATA_DIR
#define VELMORA_MAP_DATA_DIR "data"
#endif

namespace geodata {

std::filesystem::path NaturalEarth::mapDataDirectory() {
    const char* fromEnvironment = std::getenv("VELMORA_MAP_DATA_DIR");
    // A variable that is set but empty counts as unset.
    return fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment)
                                               : std::filesystem::path(VELMORA_MAP_DATA_DIR);
}

std::filesystem::path NaturalEarth::shapefile(std::string_view scale, std::string_view layer) {
    return mapDataDirectory() / "naturalearth" /
           ("ne_" + std::string(scale) + "_" + std::string(layer) + ".shp");
}

std::vector<GeoPart> NaturalEarth::readParts(const std::filesystem::path& shapefile, std::size_t minimumPoints) {
    std::vector<GeoPart> parts;
    SHPHandle handle = SHPOpen(shapefile.c_str(), "rb");
    if (!handle) {
        return parts;
    }
    int count = 0;
    SHPGetInfo(handle, &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject* shape = SHPReadObject(handle, i);
        if (!shape) {
            continue;
        }
        for (int part = 0; part < shape->nParts; ++part) {
            const int start = shape->panPartStart[part];
            // A part ends where the next begins, the last at nVertices: starts 0 and 5 with 12
            // vertices give [0, 5) and [5, 12).
            const int end = part + 1 < shape->nParts ? shape->panPartStart[part + 1] : shape->nVertices;
            // Corrupt offsets would otherwise index outside padfX and padfY.
            if (start < 0 || end > shape->nVertices || end - start < static_cast<int>(minimumPoints)) {
                continue;
            }
            GeoPart points;
            points.reserve(static_cast<std::size_t>(end - start));
            for (int v = start; v < end; ++v) {
                points.push_back({shape->padfX[v], shape->padfY[v]});
            }
            parts.push_back(std::move(points));
        }
        // Each object read must be released here, before the handle is closed.
        SHPDestroyObject(shape);
    }
    SHPClose(handle);
    return parts;
}

} // namespace geodata
