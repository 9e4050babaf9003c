#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

namespace host {

// What one program hands a running instance over its local socket: an
// address to open, as another application would open it, or a push payload.
// On the wire it is one line of compact JSON, {"open-url": "..."} or
// {"push": {...}}, checked here before anything reaches the application.
struct InstanceMessage {
    enum class Kind { OpenUrl, Push };

    Kind kind = Kind::OpenUrl;
    std::string url;
    fnd::Value payload;

    static InstanceMessage openUrl(std::string url);
    static InstanceMessage push(fnd::Value payload);

    std::string encode() const;
    // None, with the reason in `problem`, for anything but one well-formed
    // message within the size limits.
    static std::optional<InstanceMessage> decode(std::string_view text, std::string* problem);

    // An address to hand on: non-empty text of at most kMaximumUrlBytes
    // without control characters.
    static bool isAcceptableUrl(std::string_view url, std::string* problem);
    // A push payload given as JSON text: a dictionary.
    static std::optional<fnd::Value> parsePayload(std::string_view json, std::string* problem);

    static constexpr std::size_t kMaximumBytes = 64 * 1024;
    static constexpr std::size_t kMaximumUrlBytes = 8 * 1024;
};

} // namespace host
