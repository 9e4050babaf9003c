#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class KRAlertDevice;

// What a session or member operation hands to its delegate's success
// callback. A key without a value is absent. A token check or sign-in fills
// "accessLevel", "username", "email" and "iphoneAlertDevice" in this order
// and stops at the first that has no value.
struct KestalAPIResult {
    std::optional<std::uint64_t> accessLevel;
    std::optional<std::string> username;
    std::optional<std::string> email;
    std::shared_ptr<KRAlertDevice> iphoneAlertDevice;
    std::optional<std::string> statusMessage;

    bool empty() const { return !accessLevel && !username && !email && !iphoneAlertDevice && !statusMessage; }
};
