#pragma once

#include <optional>
#include <string_view>

namespace maps {

// What the base map shows. The numbers are the ones stored in settings.
enum class MapType { Standard = 0, Satellite = 1, Hybrid = 2 };

// "Map", "Satellite" and "Hybrid".
std::string_view mapTypeName(MapType type);
std::optional<MapType> mapTypeNamed(std::string_view name);
// The stored number; anything else gives nothing.
std::optional<MapType> mapTypeFromNumber(long number);

} // namespace maps
