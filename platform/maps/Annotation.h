#pragma once

#include <optional>
#include <string>

namespace maps {

// A position in degrees on the WGS 84 ellipsoid.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

// Anything the map can place: a position and, for its callout, an optional
// title and subtitle.
class Annotation {
public:
    virtual ~Annotation() = default;

    virtual Coordinate coordinate() const = 0;
    virtual std::optional<std::string> title() const { return std::nullopt; }
    virtual std::optional<std::string> subtitle() const { return std::nullopt; }
};

} // namespace maps
