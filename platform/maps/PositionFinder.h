#pragma once

#include <functional>
#include <memory>

namespace maps {

class LocationManager;
struct Location;
struct LocationError;

// The device's position once, for a search around it: asks for permission
// to use the position always, runs the most accurate updates until the
// first fix or failure, stops them there and hands that one outcome to the
// latest find(). The manager is made on the first find, so that nothing
// asks for the position before the user wants it.
//
// Main thread only.
class PositionFinder {
public:
    using FixHook = std::function<void(const Location& fix)>;
    using FailureHook = std::function<void(const LocationError& error)>;

    PositionFinder();
    ~PositionFinder();
    PositionFinder(const PositionFinder&) = delete;
    PositionFinder& operator=(const PositionFinder&) = delete;

    void find(FixHook onFix, FailureHook onFailure);
    // The outcome goes to `owner`'s members while it lives.
    template <class Owner>
    void find(std::weak_ptr<Owner> owner, void (Owner::*onFix)(const Location&),
              void (Owner::*onFailure)(const LocationError&)) {
        find(
            [owner, onFix](const Location& fix) {
                if (const auto alive = owner.lock()) {
                    (alive.get()->*onFix)(fix);
                }
            },
            [owner, onFailure](const LocationError& error) {
                if (const auto alive = owner.lock()) {
                    (alive.get()->*onFailure)(error);
                }
            });
    }
    void stop();

    // Null until the first find().
    const std::shared_ptr<LocationManager>& manager() const { return manager_; }

private:
    class Listener;

    std::shared_ptr<Listener> listener_;
    std::shared_ptr<LocationManager> manager_;
};

} // namespace maps
