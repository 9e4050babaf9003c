#pragma once

#include <string>

namespace ui {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// How a block animation runs. Changes are applied at once whatever the
// options say; they only shape the record that tests read and the time at
// which the completion runs.
struct AnimationOptions {
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool allowUserInteraction = false;
    bool beginFromCurrentState = false;
    // A repeating animation never finishes, so its completion never runs.
    bool repeat = false;
    bool autoreverse = false;
    // Names the animation in the record; "animation" when empty.
    std::string label;
};

} // namespace ui
