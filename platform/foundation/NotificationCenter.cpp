/*
 * Keeps registrations in the order they were added and calls the matching ones on the posting
 * thread. post() collects the matches under the mutex and calls them with it released, so a
 * callback may itself add, remove or post. A removal takes a registration off the list and also
 * clears its active flag, which post() reads just before each call; that is how a removal reaches
 * a delivery already under way.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

struct Registration {
    const void* observer = nullptr;
    std::string name;
    NotificationCenter::Callback callback;
    // Needed beside the weak pointer, which looks the same when its object has died as when none
    // was given. Without the flag, a registration whose sender is gone could not be told from one
    // that accepts every sender.
    bool filtersSender = false;
    std::weak_ptr<const void> sender;
    std::atomic<bool> active{true};

    bool matches(const Notification& notification) const {
        if (!name.empty() && name != notification.name) {
            return false;
        }
        if (!filtersSender) {
            return true;
        }
        // Identity by owner: the same object posted through a pointer to a
        // base or as void still matches.
        return notification.sender && !sender.expired() && !sender.owner_before(notification.sender) &&
               !notification.sender.owner_before(sender);
    }
};

void deliver(const Registration& registration, const Notification& notification) {
    try {
        registration.callback(notification);
    } catch (const std::exception& error) {
        Log::error("an observer of " + notification.name + " failed: " + error.what());
    } catch (...) {
        Log::error("an observer of " + notification.name + " failed");
    }
}

} // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;

    // A post() under way may share ownership of a removed registration, so erasing it from the
    // list is not enough; the cleared flag tells that post() to skip it.
    template <typename Predicate> void removeIf(Predicate predicate) {
        std::scoped_lock lock(mutex);
        std::erase_if(registrations, [&](const std::shared_ptr<Registration>& registration) {
            if (!predicate(*registration)) {
                return false;
            }
            registration->active = false;
            return true;
        });
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() : state_(std::make_unique<State>()) {}

NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addObserver(const void* observer, std::string name, Callback callback,
                                     const std::shared_ptr<const void>& sender) {
    if (!callback) {
        return;
    }
    // Duplicates are not looked for: an observer added twice for one name is called twice per
    // post.
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = std::move(name);
    registration->callback = std::move(callback);
    registration->filtersSender = sender != nullptr;
    registration->sender = sender;
    std::scoped_lock lock(state_->mutex);
    state_->registrations.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* observer) {
    state_->removeIf([&](const Registration& registration) { return registration.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    // The name must be equal, so a registration for every name (empty name) stays when a
    // particular name is given.
    state_->removeIf([&](const Registration& registration) {
        return registration.observer == observer && registration.name == name;
    });
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> recipients;
    {
        std::scoped_lock lock(state_->mutex);
        for (const auto& registration : state_->registrations) {
            if (registration->matches(notification)) {
                recipients.push_back(registration);
            }
        }
    }
    for (const auto& registration : recipients) {
        // Example: A and B are both collected and A's callback removes B. B is still in
        // recipients, but its flag is now false and it is not called.
        if (registration->active) {
            deliver(*registration, notification);
        }
    }
}

void NotificationCenter::post(std::string name, Value object, Value userInfo) {
    // The sender is null here, so registrations that filter by sender do not match.
    post(Notification{std::move(name), std::move(object), nullptr, std::move(userInfo)});
}

void NotificationCenter::postFromSender(std::string name, std::shared_ptr<void> sender, Value userInfo) {
    post(Notification{std::move(name), nullptr, std::move(sender), std::move(userInfo)});
}

} // namespace fnd
