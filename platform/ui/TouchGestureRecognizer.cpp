/*
 * Turns each touch callback straight into a gesture state: the base class handles the touch first,
 * then the state is set, with no distance or time to pass beforehand. The constructor switches off
 * cancelling of the view's touches.
 */
#include "platform/ui/TouchGestureRecognizer.h"

namespace ui {

TouchGestureRecognizer::TouchGestureRecognizer(fnd::Passkey key, Action action)
    : GestureRecognizer(key, std::move(action)) {
    setCancelsTouchesInView(false);
}

std::string TouchGestureRecognizer::className() const {
    return "TouchGestureRecognizer";
}

void TouchGestureRecognizer::touchesBegan(const Touch& touch) {
    GestureRecognizer::touchesBegan(touch);
    setState(GestureState::Began);
}

void TouchGestureRecognizer::touchesMoved(const Touch& touch) {
    GestureRecognizer::touchesMoved(touch);
    setState(GestureState::Changed);
}

void TouchGestureRecognizer::touchesEnded(const Touch& touch) {
    GestureRecognizer::touchesEnded(touch);
    setState(GestureState::Ended);
}

} // namespace ui
