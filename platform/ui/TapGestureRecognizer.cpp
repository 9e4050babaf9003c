/*
 * Tells a tap from other touches by remembering where the finger went down, failing once it
 * strays, and checking the tap count when it lifts. A touch that has left the Possible state is
 * not judged again.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Control.h"
#include "platform/ui/Touch.h"

namespace ui {

std::string TapGestureRecognizer::className() const {
    return "TapGestureRecognizer";
}

bool TapGestureRecognizer::shouldReceiveTouch(const View& hitView) const {
    if (!GestureRecognizer::shouldReceiveTouch(hitView)) {
        return false;
    }
    // A control that is itself the recognizer's view still passes.
    const bool onForeignControl = dynamic_cast<const Control*>(&hitView) && view().get() != &hitView;
    return !onForeignControl;
}

void TapGestureRecognizer::touchesBegan(const Touch& touch) {
    GestureRecognizer::touchesBegan(touch);
    start_ = touch.windowLocation;
}

void TapGestureRecognizer::touchesMoved(const Touch& touch) {
    GestureRecognizer::touchesMoved(touch);
    const gfx::Point d = touch.windowLocation - start_;
    // Straight-line distance: a move of 6 across and 8 down gives exactly 10 and is still allowed.
    if (state() == GestureState::Possible && std::hypot(d.x, d.y) > kAllowableMovement) {
        setState(GestureState::Failed);
    }
}

void TapGestureRecognizer::touchesEnded(const Touch& touch) {
    GestureRecognizer::touchesEnded(touch);
    if (state() != GestureState::Possible) {
        return;
    }
    setState(touch.tapCount >= tapsRequired_ ? GestureState::Ended : GestureState::Failed);
}

} // namespace ui
