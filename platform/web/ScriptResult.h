#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace web {

// What a script evaluated in a page gave back.
struct ScriptResult {
    // False when the script threw, its result cannot leave the page (a node,
    // a function), the page went away or the engine is off; `error` then
    // says why.
    bool ok = false;
    // The result in JSON: numbers, texts, flags, arrays and objects as the
    // page's JSON.stringify gives them; "null" for undefined and null.
    std::string json = "null";
    // The result as the page would print it with String(result); none for
    // undefined and null.
    std::optional<std::string> text;
    // Whether the page would treat the result as true (false when not ok).
    bool truthy = false;
    std::string error;

    // `json` parsed; null when not ok.
    fnd::Value value() const;
    // The result when it is a text; none otherwise.
    std::optional<std::string> string() const;
};

} // namespace web
