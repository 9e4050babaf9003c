#pragma once

#include <optional>

#include "platform/maps/AuthorizationStatus.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationError.h"

namespace maps {

class LocationManager;

// What a location manager tells its owner, on the main thread. Every
// callback is optional.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    // A new fix; the previous one delivered to this manager, if any.
    virtual void locationManagerDidUpdateToLocationFromLocation(
        [[maybe_unused]] LocationManager& manager, [[maybe_unused]] const Location& newLocation,
        [[maybe_unused]] const std::optional<Location>& oldLocation) {}
    virtual void locationManagerDidFailWithError([[maybe_unused]] LocationManager& manager,
                                                 [[maybe_unused]] const LocationError& error) {}
    virtual void locationManagerDidChangeAuthorizationStatus([[maybe_unused]] LocationManager& manager,
                                                             [[maybe_unused]] AuthorizationStatus status) {}
};

} // namespace maps
