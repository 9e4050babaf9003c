/*
 * Turns two finger positions into a scale. Each touch event stores its finger's window position;
 * the landing that puts both fingers down fixes a reference distance and centroid, and later moves
 * divide the current distance by that reference. Lifting either finger ends a pinch under way or
 * fails one that never began, and reset clears the reference for the next.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

std::string PinchGestureRecognizer::className() const {
    return "PinchGestureRecognizer";
}

// Moves the reference as well as the value: with the fingers 150 apart, setScale(1) makes 150 the
// new reference, so 300 apart then reads as 2. A non-positive scale or fingers at the same point
// change nothing.
void PinchGestureRecognizer::setScale(double scale) {
    const double now = distance();
    if (scale > 0 && now > 0) {
        startDistance_ = now / scale;
        scale_ = scale;
    }
}

gfx::Point PinchGestureRecognizer::centroidInView(const View* view) const {
    const gfx::Point middle{(fingers_[0].x + fingers_[1].x) / 2, (fingers_[0].y + fingers_[1].y) / 2};
    return view ? view->convertPointFromView(middle, nullptr) : middle;
}

gfx::Point PinchGestureRecognizer::startCentroidInView(const View* view) const {
    return view ? view->convertPointFromView(startCentroid_, nullptr) : startCentroid_;
}

double PinchGestureRecognizer::distance() const {
    return std::hypot(fingers_[1].x - fingers_[0].x, fingers_[1].y - fingers_[0].y);
}

void PinchGestureRecognizer::track(const Touch& touch) {
    // Finger numbers other than 1 share slot 0, which keeps the index inside the two-element
    // arrays.
    const int finger = touch.finger == 1 ? 1 : 0;
    fingers_[finger] = touch.windowLocation;
}

void PinchGestureRecognizer::touchesBegan(const Touch& touch) {
    GestureRecognizer::touchesBegan(touch);
    track(touch);
    down_[touch.finger == 1 ? 1 : 0] = true;
    if (down_[0] && down_[1]) {
        startDistance_ = distance();
        startCentroid_ = centroidInView(nullptr);
        scale_ = 1;
    }
}

void PinchGestureRecognizer::touchesMoved(const Touch& touch) {
    GestureRecognizer::touchesMoved(touch);
    track(touch);
    if (!down_[0] || !down_[1] || startDistance_ <= 0) {
        return;
    }
    const double now = distance();
    if (state() == GestureState::Possible) {
        // From 100 apart, 103 is not yet a pinch, while 104 begins one at 1.04 and 96 at 0.96.
        if (std::abs(now - startDistance_) >= kMinimumChange) {
            scale_ = now / startDistance_;
            setState(GestureState::Began);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        scale_ = now / startDistance_;
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const Touch& touch) {
    GestureRecognizer::touchesEnded(touch);
    track(touch);
    down_[touch.finger == 1 ? 1 : 0] = false;
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void PinchGestureRecognizer::reset() {
    GestureRecognizer::reset();
    down_[0] = down_[1] = false;
    startDistance_ = 0;
    scale_ = 1;
}

} // namespace ui
