#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Size.h"
#include "platform/maps/CoordinateRegion.h"

// The map region a screen shows around a centre at a whole zoom level, and
// the 32-byte form the map keeps as "savedMapRegion". Pure functions, any
// thread.
class MapZoomRegion {
public:
    // The centre with the span that `screen` covers at `zoomLevel`, worked
    // out in the level-20 Mercator pixel space. The sine and the logarithm
    // of the latitude are single precision, as the map's own code has them,
    // so that a stored region matches what the map shows.
    static maps::CoordinateRegion regionForCenter(const maps::Coordinate& center, unsigned zoomLevel,
                                                  gfx::Size screen);

    // Four little-endian doubles: centre latitude, centre longitude,
    // latitude span, longitude span.
    static std::string bytes(const maps::CoordinateRegion& region);
    // None unless exactly 32 bytes.
    static std::optional<maps::CoordinateRegion> fromBytes(std::string_view bytes);
};
