#pragma once

#include <cstdint>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/kit/PushNotificationTypes.h"

namespace kit {

// The application's side of push notifications: the answer to a
// registration and the payloads that arrive. Every callback is optional and
// runs on the main thread.
class PushNotificationDelegate {
public:
    virtual ~PushNotificationDelegate() = default;

    // The device token: 32 bytes, the same for every registration of this
    // installation.
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(
        [[maybe_unused]] const std::vector<std::uint8_t>& deviceToken) {}
    virtual void
    didFailToRegisterForRemoteNotificationsWithError([[maybe_unused]] const PushRegistrationError& error) {}
    // A JSON object; the badge count, when there is one, under "aps" / "badge".
    virtual void didReceiveRemoteNotification([[maybe_unused]] const fnd::Value& payload) {}
};

} // namespace kit
