#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ui {

// A keyframe animation of one layer property. Known key paths are
// "opacity", "transform.rotation" (also "transform.rotation.z"),
// "transform.scale", "position.x" and "position.y"; others are recorded and
// timed but change nothing.
struct LayerAnimation {
    std::string keyPath;
    // The keyframes; a basic from/to animation has two.
    std::vector<double> values;
    double duration = 0.25;
    // Infinity keeps it running until it is removed.
    double repeatCount = 1;
    bool autoreverses = false;
    // Runs with true when the animation ends by itself, with false when it
    // is removed or replaced first.
    std::function<void(bool finished)> completion;

    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    bool runsForever() const;
    // How long it runs when it does not run forever.
    double totalDuration() const;
};

} // namespace ui
