/*
 * Runs a one-shot position search on a location manager that is made once and reused. find()
 * stores the two hooks in the listener and starts updates; the listener's callbacks stop them and
 * pass on the outcome.
 */
#include "platform/maps/PositionFinder.h"

#include "platform/maps/LocationError.h"
#include "platform/maps/LocationManager.h"
#include "platform/maps/LocationManagerDelegate.h"

namespace maps {

class PositionFinder::Listener : public LocationManagerDelegate {
public:
    FixHook onFix;
    FailureHook onFailure;

    void locationManagerDidUpdateToLocationFromLocation(
        LocationManager& manager, const Location& newLocation,
        [[maybe_unused]] const std::optional<Location>& oldLocation) override {
        // Stopping comes before the hook: a hook that calls find() starts updates again, which a
        // later stop would end.
        manager.stopUpdatingLocation();
        // A copy: the hook may start the next find, which replaces it.
        if (const FixHook hook = onFix) {
            hook(newLocation);
        }
    }

    void locationManagerDidFailWithError(LocationManager& manager, const LocationError& error) override {
        manager.stopUpdatingLocation();
        if (const FailureHook hook = onFailure) {
            hook(error);
        }
    }
};

PositionFinder::PositionFinder() = default;

PositionFinder::~PositionFinder() = default;

void PositionFinder::find(FixHook onFix, FailureHook onFailure) {
    if (!manager_) {
        listener_ = std::make_shared<Listener>();
        manager_ = fnd::make<LocationManager>();
        // The manager gets a weak pointer, so listener_ has to keep the listener alive.
        manager_->setDelegate(std::weak_ptr<LocationManagerDelegate>(listener_));
        manager_->setDesiredAccuracy(LocationManager::kAccuracyBest);
        manager_->setDistanceFilter(LocationManager::kDistanceFilterNone);
    }
    // Set before updates start, so that even an immediate outcome meets the new hooks. A search
    // still running loses its old ones uncalled.
    listener_->onFix = std::move(onFix);
    listener_->onFailure = std::move(onFailure);
    manager_->requestAlwaysAuthorization();
    manager_->startUpdatingLocation();
}

// Calls neither hook, and leaves both stored until the next find() replaces them.
void PositionFinder::stop() {
    if (manager_) {
        manager_->stopUpdatingLocation();
    }
}

} // namespace maps
