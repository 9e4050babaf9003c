/*
 * Parses the script's JSON anew at each call, for both readers.
 */
#include "platform/web/ScriptResult.h"

#include <nlohmann/json.hpp>

namespace web {

fnd::Value ScriptResult::value() const {
    if (!ok) {
        return nullptr;
    }
    // Malformed JSON gives null too, just as a failed script does.
    return fnd::parseJson(json).value_or(fnd::Value());
}

std::optional<std::string> ScriptResult::string() const {
    const fnd::Value parsed = value();
    if (parsed.is_string()) {
        return parsed.get<std::string>();
    }
    return std::nullopt;
}

} // namespace web
