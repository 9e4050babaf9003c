#pragma once

#include <optional>

#include "platform/maps/Annotation.h"
#include "platform/maps/Location.h"

namespace maps {

// The device's own position on a map that shows it: an annotation of its own
// class, so that a delegate can tell it from the others. Its coordinate is
// (0, 0) until a first fix has come.
class UserLocation : public Annotation {
public:
    Coordinate coordinate() const override;

    const std::optional<Location>& location() const { return location_; }
    void setLocation(std::optional<Location> location) { location_ = std::move(location); }
    // While the map receives fixes.
    bool isUpdating() const { return updating_; }
    void setUpdating(bool updating) { updating_ = updating; }

private:
    std::optional<Location> location_;
    bool updating_ = false;
};

} // namespace maps
