#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Passkey.h"
#include "platform/maps/AuthorizationStatus.h"
#include "platform/maps/Location.h"

namespace maps {

class LocationManagerDelegate;

// Hands the device's position to its delegate while updates run. This
// machine has no receiver: the positions, failures and the user's answers
// come from the LocationProvider, which the host and the tests drive.
//
// Main thread only; callbacks arrive on the main loop.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // Desired accuracies in metres; best asks for the most the device has.
    static constexpr double kAccuracyBest = -1;
    static constexpr double kAccuracyNearestTenMeters = 10;
    static constexpr double kAccuracyHundredMeters = 100;
    static constexpr double kAccuracyKilometer = 1000;
    static constexpr double kAccuracyThreeKilometers = 3000;
    // Every fix is delivered.
    static constexpr double kDistanceFilterNone = -1;

    explicit LocationManager(fnd::Passkey);
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // Not owned.
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    // From then on the delegate also hears of changes of the permission.
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);

    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double meters) { desiredAccuracy_ = meters; }
    // A fix closer than this to the last one delivered is skipped.
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double meters) { distanceFilter_ = meters; }

    static AuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();
    // While the user has not been asked, asks; the answer reaches the
    // delegate's authorisation callback.
    void requestAlwaysAuthorization();
    void requestWhenInUseAuthorization();

    // Starting asks for use while in use when nobody has asked yet. Without
    // permission or with location services off the delegate gets a Denied
    // failure. With a known position, it comes at once.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }

    // The last fix delivered to this manager.
    const std::optional<Location>& location() const { return location_; }

private:
    friend class LocationProvider;
    void receiveLocation(const Location& location);
    void receiveFailure(const struct LocationError& error);
    void receiveAuthorizationStatus(AuthorizationStatus status);

    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = kAccuracyBest;
    double distanceFilter_ = kDistanceFilterNone;
    bool updating_ = false;
    std::optional<Location> location_;
};

} // namespace maps
