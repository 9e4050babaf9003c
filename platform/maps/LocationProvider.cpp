/*
 * Keeps the device's state behind a mutex and spreads changes to the registered managers. A
 * delivery or status change updates the state under the lock, releases it and posts a task to the
 * main loop, where the manager list is read; that list has no lock of its own. Managers are held
 * weakly, so being registered does not keep them alive.
 */
#include "platform/maps/LocationProvider.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/LocationManager.h"

namespace maps {

LocationProvider& LocationProvider::shared() {
    static LocationProvider provider;
    return provider;
}

void LocationProvider::deliverLocation(Location location) {
    if (location.timestamp == 0) {
        location.timestamp = fnd::Clock::now();
    }
    {
        std::scoped_lock lock(mutex_);
        // Stored whatever the permission is, so a manager that starts later can be given this
        // position straight away.
        lastLocation_ = location;
    }
    fnd::MainLoop::main().post([this, location] {
        // Checked when the task runs, not at delivery, so a permission withdrawn in between holds
        // the fix back. The getters lock the mutex themselves.
        if (!locationServicesEnabled() || !isAuthorized(authorizationStatus())) {
            return;
        }
        for (const auto& manager : activeManagers()) {
            manager->receiveLocation(location);
        }
    });
}

void LocationProvider::deliverFailure(LocationError error) {
    fnd::MainLoop::main().post([this, error] {
        for (const auto& manager : activeManagers()) {
            manager->receiveFailure(error);
        }
    });
}

AuthorizationStatus LocationProvider::authorizationStatus() const {
    std::scoped_lock lock(mutex_);
    return status_;
}

void LocationProvider::setAuthorizationStatus(AuthorizationStatus status) {
    {
        std::scoped_lock lock(mutex_);
        // Setting the same status again is not announced to the managers.
        if (status_ == status) {
            return;
        }
        status_ = status;
    }
    fnd::MainLoop::main().post([this, status] {
        for (const auto& manager : activeManagers()) {
            manager->receiveAuthorizationStatus(status);
        }
    });
}

void LocationProvider::setAnswerToRequests(std::optional<AuthorizationStatus> answer) {
    std::scoped_lock lock(mutex_);
    answer_ = answer;
}

bool LocationProvider::locationServicesEnabled() const {
    std::scoped_lock lock(mutex_);
    return servicesEnabled_;
}

void LocationProvider::setLocationServicesEnabled(bool enabled) {
    std::scoped_lock lock(mutex_);
    servicesEnabled_ = enabled;
}

std::optional<Location> LocationProvider::lastLocation() const {
    std::scoped_lock lock(mutex_);
    return lastLocation_;
}

void LocationProvider::reset() {
    {
        std::scoped_lock lock(mutex_);
        status_ = AuthorizationStatus::NotDetermined;
        answer_.reset();
        servicesEnabled_ = true;
        lastLocation_.reset();
    }
    // The list is cleared outside the lock, so this belongs on the main thread. Tasks already
    // posted still run, but reach only managers registered since.
    managers_.clear();
}

void LocationProvider::requestAuthorization(AuthorizationStatus asked) {
    AuthorizationStatus answer;
    {
        std::scoped_lock lock(mutex_);
        // The user is asked once; later requests change nothing.
        if (status_ != AuthorizationStatus::NotDetermined) {
            return;
        }
        answer = answer_.value_or(asked);
    }
    // Called after the lock is released, because setAuthorizationStatus takes the same mutex,
    // which is not recursive.
    setAuthorizationStatus(answer);
}

void LocationProvider::addManager(const std::shared_ptr<LocationManager>& manager) {
    // A manager registers again on each start, permission request or change of delegate; without
    // this check it would be told everything several times.
    const bool known = std::any_of(managers_.begin(), managers_.end(),
                                   [&](const auto& weak) { return weak.lock() == manager; });
    if (!known) {
        managers_.push_back(manager);
    }
}

void LocationProvider::removeManager(const LocationManager* manager) {
    std::erase_if(managers_, [manager](const std::weak_ptr<LocationManager>& weak) {
        auto locked = weak.lock();
        // Dropping expired entries also covers a manager that calls from its destructor, since its
        // weak pointer no longer locks.
        return !locked || locked.get() == manager;
    });
}

std::vector<std::shared_ptr<LocationManager>> LocationProvider::activeManagers() {
    // Active here means still alive: managers that are not updating are included and filter for
    // themselves. The strong copies keep them alive during the callbacks, and the caller's loop
    // stays valid if a callback changes managers_.
    std::vector<std::shared_ptr<LocationManager>> active;
    for (const auto& weak : managers_) {
        if (auto manager = weak.lock()) {
            active.push_back(manager);
        }
    }
    return active;
}

} // namespace maps
