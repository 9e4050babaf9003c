/*
 * Formats a refused region into the exception's message and keeps the region itself for whoever
 * catches it.
 */
#include "platform/maps/InvalidRegionError.h"

#include <cstdio>

namespace maps {

InvalidRegionError::InvalidRegionError(const CoordinateRegion& region)
    : std::invalid_argument(describe(region)), region_(region) {}

std::string InvalidRegionError::describe(const CoordinateRegion& region) {
    char text[160];
    // snprintf cuts the text at 159 characters, so very large values shorten the message.
    std::snprintf(text, sizeof text, "Invalid Region <center:%+.8f, %+.8f span:%+.8f, %+.8f>",
                  region.center.latitude, region.center.longitude, region.span.latitudeDelta,
                  region.span.longitudeDelta);
    return text;
}

} // namespace maps
