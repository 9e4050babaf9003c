#pragma once

#include <optional>
#include <string>
#include <vector>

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
        Expect,
        ExpectNo,
        WaitNo,
        ExpectMatch,
        ExpectNoMatch,
        TapMatch,
        ExpectMap,
        ExpectMapType,
        ExpectOverlay,
        ExpectNoOverlay,
        ExpectOverlayCovers,
        Drag,
        Pinch,
        Rotate,
        Slide,
        Fault,
        Location,
        AlertButton,
        Switch,
        ExpectSwitch,
        Pick,
        PickTime,
        CheckLayout,
        Remember,
        ExpectChanged,
        ExpectOrder,
        ExpectUnchanged,
        ExpectPage,
        ForgetRequests,
        ExpectRequest,
    };
    // What wait and tap look for; a button is a control that shows the text.
    enum class Target { Text, AccessibilityLabel, Point, Button };

    Kind kind = Kind::Dump;
    Target target = Target::Text;
    // The text or label looked for, the pattern expect-match, tap-match or
    // expect-request matches, the text typed, the address opened, the
    // row picked, the screenshot's path or the stand-in's fault as JSON
    // (empty: clear them).
    std::string text;
    // Where tap at touches; how far scroll moves the content; where a drag
    // starts; the middle of a pinch.
    gfx::Point point;
    // Where a drag ends.
    gfx::Point endPoint;
    // expect-map: latitude, longitude, zoom level and tolerance; pinch: the
    // scale; slide: the value; rotate: 1 for landscape, 0 for portrait;
    // location: latitude and longitude; switch: 1 for on, 0 for off; pick:
    // the wheel; pick-time: the hour and the minute; expect-page: the page
    // (from 1) and the number of pages; expect-request: how many requests
    // must match (none: at least one).
    std::vector<double> numbers;
    // expect-order: the texts, first the one highest on the screen.
    std::vector<std::string> texts;
    // wait and settle: the time limit (none: the runner's default);
    // advance: how far the clock moves.
    std::optional<double> seconds;
    fnd::Value payload;
    // Where the step stands in its script, for messages.
    int line = 0;
    std::string source;
};

} // namespace host
