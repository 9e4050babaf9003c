#pragma once

#include <stdexcept>
#include <string>

#include "platform/maps/CoordinateRegion.h"

namespace maps {

// A map refused a region: a centre off the globe, a negative or non-finite
// span, or more than 180 degrees of latitude or 360 of longitude. what()
// reads "Invalid Region <center:..., span:...>".
class InvalidRegionError : public std::invalid_argument {
public:
    explicit InvalidRegionError(const CoordinateRegion& region);

    const CoordinateRegion& region() const { return region_; }

    static std::string describe(const CoordinateRegion& region);

private:
    CoordinateRegion region_;
};

} // namespace maps
