#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

#include "tools/standin-server/Reply.h"

namespace standin {

// The server's status envelope:
// {"status":{"status_code":N,"status_message":"..."}, ...the method's data...}
class Envelope {
public:
    // Codes the client gives a meaning to.
    static constexpr int success = 0;
    static constexpr int invalidToken = 2;
    static constexpr int wrongUsername = 3;
    static constexpr int wrongPassword = 4;
    static constexpr int noData = 6;
    // Codes of the stand-in's own choosing; the client only reports them.
    static constexpr int invalidApiKey = 1;
    // The method needs a session that is signed in to an account.
    static constexpr int signInRequired = 10;
    // The profile, spot, favourite, alert or model named does not exist
    // (for the session's account). The forecast screens take it, as they
    // take noData, from a model's steps for the server's word that it does
    // not serve that model at the place.
    static constexpr int notFound = 11;
    // A parameter is missing or malformed.
    static constexpr int invalidParameter = 12;
    // The change would break a rule: a profile name in use, deleting the
    // master profile.
    static constexpr int conflict = 13;
    static constexpr int unknownMethod = 98;
    static constexpr int internalError = 99;

    static nlohmann::json make(int code, std::string_view message);
    // The data's top-level entries stand beside "status"; a "status" entry in
    // the data is replaced.
    static nlohmann::json make(int code, std::string_view message, const nlohmann::json& data);
    // As above, without copying a large reply.
    static nlohmann::json make(int code, std::string_view message, nlohmann::json&& data);

    static std::string body(int code, std::string_view message);
    static std::string body(int code, std::string_view message, const nlohmann::json& data);
    static std::string body(int code, std::string_view message, nlohmann::json&& data);

    // An envelope as a JSON reply; HTTP 200 unless given, as the server sends
    // its own errors inside the envelope.
    static Reply reply(int code, std::string_view message);
    static Reply reply(int code, std::string_view message, const nlohmann::json& data, int httpStatus = 200);
    static Reply reply(int code, std::string_view message, nlohmann::json&& data, int httpStatus = 200);
};

} // namespace standin
