#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"
#include "platform/graphics/Point.h"

namespace host {

// One line of a driver script (see app/README.md for the language).
struct ScriptStep {
    enum class Kind {
        Wait,
        Tap,
        Type,
        Scroll,
        Back,
        OpenUrl,
        Push,
        Advance,
        Settle,
        Screenshot,
        Resign,
        Activate,
        Dump,
        CheckLayout,
    };
    // What wait and tap look for.
    enum class Target { Text, AccessibilityLabel, Point };

    Kind kind = Kind::Dump;
    Target target = Target::Text;
    // The text or label looked for, the text typed, the address opened or
    // the screenshot's path.
    std::string text;
    // Where tap at touches; how far scroll moves the content.
    gfx::Point point;
    // wait and settle: the time limit (none: the runner's default);
    // advance: how far the clock moves.
    std::optional<double> seconds;
    fnd::Value payload;
    // Where the step stands in its script, for messages.
    int line = 0;
    std::string source;
};

} // namespace host
