#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/kit/PushNotificationTypes.h"

namespace kit {

class PushNotificationDelegate;

// The push notification service as this machine has it: no outside service
// sends anything here, so the registration answers by itself and payloads
// come from the host (its --push option and scripts) or from tests.
//
// A registration answers on the main loop, after answerDelay() seconds on
// its clock, with the installation's device token, or with the error that
// setRegistrationError() set. The token is 32 random bytes made at the
// first registration and kept in the data home (deviceTokenPath(), as 64
// hexadecimal digits, written to a temporary file and renamed), so every
// later registration and start gives the same one; a damaged token file is
// reported and replaced.
//
// Thread-safe; the delegate is called on the main thread and held weakly.
class PushNotifications {
public:
    static PushNotifications& shared();

    void setDelegate(std::weak_ptr<PushNotificationDelegate> delegate);

    // Whether the system asks for user-notification settings apart from the
    // registration: systems of version 8 and later (fnd::Device).
    bool offersUserNotificationSettings() const;
    // The types the user is asked to allow (all of them are allowed here).
    void registerUserNotificationSettings(RemoteNotificationType types);
    void registerForRemoteNotifications();
    // Older systems: settings and registration in one.
    void registerForRemoteNotificationTypes(RemoteNotificationType types);
    RemoteNotificationType enabledTypes() const;
    // A registration has answered with a token.
    bool isRegisteredForRemoteNotifications() const;

    // ---- the host and tests -------------------------------------------------------------
    // Registrations from now on fail with `error` (none: they succeed again).
    void setRegistrationError(std::optional<PushRegistrationError> error);
    double answerDelay() const;
    void setAnswerDelay(double seconds);
    // Hands a payload to the delegate on the main loop. A payload that is
    // not a JSON object is reported and dropped (false).
    bool deliverRemoteNotification(const fnd::Value& payload);
    bool deliverRemoteNotificationJson(std::string_view text);

    // <data home>/Library/Push/device-token; empty when its folder is
    // refused, and the token is then made anew at every start.
    static std::filesystem::path deviceTokenPath();
    // The installation's token, made and stored when there is none yet.
    std::vector<std::uint8_t> deviceToken();

    // Tests: no delegate, no error, no delay, nothing registered.
    void resetForTests();

    static constexpr std::size_t kDeviceTokenLength = 32;

    ~PushNotifications();
    PushNotifications(const PushNotifications&) = delete;
    PushNotifications& operator=(const PushNotifications&) = delete;

private:
    PushNotifications();
    void answerRegistration();

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kit
