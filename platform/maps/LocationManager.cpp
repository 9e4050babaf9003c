/*
 * Registers with the shared LocationProvider and passes what it hears on to a weakly held
 * delegate. Starting sets the updating flag, asks for permission if that is still open and posts a
 * first answer to the main loop; later fixes and failures come in through the receive methods,
 * which drop them while the flag is off. Registration goes through weak_from_this, so it takes
 * effect only for a manager owned by a shared_ptr.
 */
#include "platform/maps/LocationManager.h"

#include "platform/foundation/MainLoop.h"
#include "platform/maps/LocationError.h"
#include "platform/maps/LocationManagerDelegate.h"
#include "platform/maps/LocationProvider.h"

namespace maps {

LocationManager::LocationManager(fnd::Passkey) {}

LocationManager::~LocationManager() {
    // For a registered manager the provider's weak pointer has already expired here, so the entry
    // is removed as an expired one and not by its address.
    LocationProvider::shared().removeManager(this);
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
    if (auto self = weak_from_this().lock()) {
        LocationProvider::shared().addManager(self);
    }
}

AuthorizationStatus LocationManager::authorizationStatus() {
    return LocationProvider::shared().authorizationStatus();
}

bool LocationManager::locationServicesEnabled() {
    return LocationProvider::shared().locationServicesEnabled();
}

void LocationManager::requestAlwaysAuthorization() {
    if (auto self = weak_from_this().lock()) {
        LocationProvider::shared().addManager(self);
    }
    LocationProvider::shared().requestAuthorization(AuthorizationStatus::AuthorizedAlways);
}

void LocationManager::requestWhenInUseAuthorization() {
    if (auto self = weak_from_this().lock()) {
        LocationProvider::shared().addManager(self);
    }
    LocationProvider::shared().requestAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
}

void LocationManager::startUpdatingLocation() {
    LocationProvider& provider = LocationProvider::shared();
    if (auto self = weak_from_this().lock()) {
        provider.addManager(self);
    }
    updating_ = true;
    if (provider.authorizationStatus() == AuthorizationStatus::NotDetermined) {
        provider.requestAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    }
    // A weak pointer keeps the posted task from prolonging the manager's life. If the manager is
    // gone or stopped by the time the task runs, nothing is delivered.
    const std::weak_ptr<LocationManager> weak = weak_from_this();
    // Like a device, the answer comes on a later turn of the main loop: after
    // the permission question, with the position already known.
    fnd::MainLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self || !self->updating_) {
            return;
        }
        LocationProvider& source = LocationProvider::shared();
        if (!source.locationServicesEnabled() || !isAuthorized(source.authorizationStatus())) {
            self->receiveFailure(LocationError{LocationError::kDomain, LocationError::Denied,
                                               "location services are off or not permitted"});
            return;
        }
        // Without a known position nothing is sent here, and the first fix comes with the
        // provider's next delivery.
        if (auto last = source.lastLocation()) {
            self->receiveLocation(*last);
        }
    });
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
}

void LocationManager::receiveLocation(const Location& location) {
    if (!updating_) {
        return;
    }
    // The distance counts from the last delivered fix, not the last skipped one, so slow movement
    // adds up: with a filter of 10, a fix 6 metres away is skipped and the next one, 12 metres
    // away, is delivered. A filter of zero or less lets everything through.
    if (location_ && distanceFilter_ > 0 && location.distanceFromLocation(*location_) < distanceFilter_) {
        return;
    }
    // Copied before location_ is overwritten, since the delegate gets both fixes and location()
    // already returns the new one during the callback.
    const std::optional<Location> previous = location_;
    location_ = location;
    // Keeps the manager alive through the callback, in which the delegate may drop the last other
    // owner.
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) {
        delegate->locationManagerDidUpdateToLocationFromLocation(*this, location, previous);
    }
}

void LocationManager::receiveFailure(const LocationError& error) {
    if (!updating_) {
        return;
    }
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) {
        delegate->locationManagerDidFailWithError(*this, error);
    }
}

void LocationManager::receiveAuthorizationStatus(AuthorizationStatus status) {
    // Unlike fixes and failures, a permission change is passed on even while updates are stopped.
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) {
        delegate->locationManagerDidChangeAuthorizationStatus(*this, status);
    }
}

} // namespace maps
