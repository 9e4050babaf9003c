/*
 * Tells whether an animation ends by itself and after how long.
 */
#include "platform/ui/LayerAnimation.h"

#include <cmath>

namespace ui {

bool LayerAnimation::runsForever() const {
    return !std::isfinite(repeatCount);
}

double LayerAnimation::totalDuration() const {
    // Zero or less counts as one run.
    const double repeats = repeatCount > 0 ? repeatCount : 1;
    return duration * repeats * (autoreverses ? 2 : 1);
}

} // namespace ui
