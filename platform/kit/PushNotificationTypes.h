#pragma once

#include <string>

namespace kit {

// What a push may do to the user: a bit set.
enum class RemoteNotificationType : unsigned { None = 0, Badge = 1, Sound = 2, Alert = 4 };

constexpr RemoteNotificationType operator|(RemoteNotificationType a, RemoteNotificationType b) {
    return static_cast<RemoteNotificationType>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasType(RemoteNotificationType set, RemoteNotificationType type) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(type)) != 0;
}

// Why a registration for pushes failed.
struct PushRegistrationError {
    std::string domain;
    long code = 0;
    std::string description;
};

} // namespace kit
