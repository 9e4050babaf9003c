#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/maps/AuthorizationStatus.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationError.h"

namespace maps {

class LocationManager;

// The device's position source as the host or a test gives it: fixes,
// failures, the user's permission and the location-services switch. Every
// location manager that is updating hears of them on the main loop.
//
// The delivering functions are thread-safe; managers are told on the main
// thread, in the order the deliveries were made.
class LocationProvider {
public:
    static LocationProvider& shared();

    // A fix without a time stamp gets the clock's present time.
    void deliverLocation(Location location);
    void deliverFailure(LocationError error);

    AuthorizationStatus authorizationStatus() const;
    // As if the user had changed it in the device's settings: every manager's
    // delegate hears of it.
    void setAuthorizationStatus(AuthorizationStatus status);
    // How the user answers an application's request; without an answer set
    // the user grants what is asked.
    void setAnswerToRequests(std::optional<AuthorizationStatus> answer);
    bool locationServicesEnabled() const;
    void setLocationServicesEnabled(bool enabled);
    std::optional<Location> lastLocation() const;

    // Tests: nobody asked yet, no position, services on, requests granted.
    void reset();

private:
    friend class LocationManager;
    LocationProvider() = default;

    void addManager(const std::shared_ptr<LocationManager>& manager);
    void removeManager(const LocationManager* manager);
    void requestAuthorization(AuthorizationStatus asked);
    std::vector<std::shared_ptr<LocationManager>> activeManagers();

    mutable std::mutex mutex_;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    std::optional<AuthorizationStatus> answer_;
    bool servicesEnabled_ = true;
    std::optional<Location> lastLocation_;
    // Main thread only.
    std::vector<std::weak_ptr<LocationManager>> managers_;
};

} // namespace maps
