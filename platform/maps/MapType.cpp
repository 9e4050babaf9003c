/*
 * Converts map types to and from their names and stored numbers; the search by name compares
 * against mapTypeName, so both directions share one set of names.
 */
#include "platform/maps/MapType.h"

namespace maps {

std::string_view mapTypeName(MapType type) {
    switch (type) {
    case MapType::Standard:
        return "Map";
    case MapType::Satellite:
        return "Satellite";
    case MapType::Hybrid:
        return "Hybrid";
    }
    return "Map";
}

std::optional<MapType> mapTypeNamed(std::string_view name) {
    for (MapType type : {MapType::Standard, MapType::Satellite, MapType::Hybrid}) {
        if (mapTypeName(type) == name) {
            return type;
        }
    }
    return std::nullopt;
}

std::optional<MapType> mapTypeFromNumber(long number) {
    // The bounds follow the enum's values: 3 or -1 gives nothing.
    if (number < 0 || number > 2) {
        return std::nullopt;
    }
    return static_cast<MapType>(number);
}

} // namespace maps
