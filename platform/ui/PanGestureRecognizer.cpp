/*
 * Turns one finger's touches into a pan by keeping two window points, start_ and current_, whose
 * difference is the movement. A touch sets both, moves update current_, and the state goes from
 * Possible to Began at the threshold, then to Changed and Ended. current_ is updated before each
 * state change, so the translation read afterwards includes the latest point.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Control.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

std::string PanGestureRecognizer::className() const {
    return "PanGestureRecognizer";
}

bool PanGestureRecognizer::shouldReceiveTouch(const View& hitView) const {
    if (!GestureRecognizer::shouldReceiveTouch(hitView)) {
        return false;
    }
    const auto* control = dynamic_cast<const Control*>(&hitView);
    // A recognizer attached to the control itself still gets the touch; only one on a different
    // view gives way.
    return !(control && control->followsDrags() && view().get() != &hitView);
}

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    if (!view) {
        return current_ - start_;
    }
    // Both ends are converted before subtracting, so the view's origin cancels out.
    return view->convertPointFromView(current_, nullptr) - view->convertPointFromView(start_, nullptr);
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    if (!view) {
        start_ = current_ - translation;
        return;
    }
    const gfx::Point here = view->convertPointFromView(current_, nullptr);
    // Moves the start rather than storing an offset: with the finger at x 50, a translation of 20
    // puts the start at 30.
    start_ = view->convertPointToView(here - translation, nullptr);
}

void PanGestureRecognizer::touchesBegan(const Touch& touch) {
    GestureRecognizer::touchesBegan(touch);
    start_ = current_ = touch.windowLocation;
}

void PanGestureRecognizer::touchesMoved(const Touch& touch) {
    GestureRecognizer::touchesMoved(touch);
    current_ = touch.windowLocation;
    if (state() == GestureState::Possible) {
        const gfx::Point d = current_ - start_;
        // Straight-line distance counts, so a move of 6 across and 8 down is exactly 10 and begins
        // the pan.
        if (std::hypot(d.x, d.y) >= kMinimumMovement) {
            setState(GestureState::Began);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch) {
    GestureRecognizer::touchesEnded(touch);
    current_ = touch.windowLocation;
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

} // namespace ui
