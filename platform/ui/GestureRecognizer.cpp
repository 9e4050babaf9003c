/*
 * Keeps a gesture's state and the last touch position, and tells the registered actions when the
 * state moves. The base touch callbacks only store the location, except that cancelling also ends
 * the gesture; subclasses drive the rest through setState. Once a touch sequence is over, reset
 * must run before the recognizer can start from Possible again.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(fnd::Passkey, Action action) {
    if (action) {
        actions_.push_back(std::move(action));
    }
}

GestureRecognizer::~GestureRecognizer() = default;

std::string GestureRecognizer::className() const {
    return "GestureRecognizer";
}

void GestureRecognizer::addAction(Action action) {
    if (action) {
        actions_.push_back(std::move(action));
    }
}

std::shared_ptr<View> GestureRecognizer::view() const {
    return view_ ? view_->weak_from_this().lock() : nullptr;
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Only a gesture under way is cancelled, so its actions hear of the end. In any other state,
    // disabling runs no action and just makes shouldReceiveTouch refuse new touches.
    if (!enabled && (state_ == GestureState::Began || state_ == GestureState::Changed)) {
        setState(GestureState::Cancelled);
    }
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertPointFromView(lastWindowLocation_, nullptr) : lastWindowLocation_;
}

bool GestureRecognizer::shouldReceiveTouch(const View& hitView) const {
    return enabled_ && (!touchFilter_ || touchFilter_(*this, hitView));
}

void GestureRecognizer::touchesBegan(const Touch& touch) {
    rememberLocation(touch);
}

void GestureRecognizer::touchesMoved(const Touch& touch) {
    rememberLocation(touch);
}

void GestureRecognizer::touchesEnded(const Touch& touch) {
    rememberLocation(touch);
}

void GestureRecognizer::touchesCancelled(const Touch& touch) {
    rememberLocation(touch);
    if (state_ == GestureState::Began || state_ == GestureState::Changed) {
        // A gesture that had begun reports Cancelled to its actions, while one still Possible
        // fails silently. Ended and the other final states stay as they are.
        setState(GestureState::Cancelled);
    } else if (state_ == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void GestureRecognizer::reset() {
    // Set directly, not through setState, as a reset is no news for the actions.
    state_ = GestureState::Possible;
}

bool GestureRecognizer::hasRecognized() const {
    return state_ == GestureState::Began || state_ == GestureState::Changed || state_ == GestureState::Ended;
}

void GestureRecognizer::setState(GestureState state) {
    state_ = state;
    if (state == GestureState::Possible || state == GestureState::Failed) {
        return;
    }
    // An action may remove the recognizer from its view; this keeps it alive
    // until all actions have run.
    const auto keep = weak_from_this().lock();
    // Iterates over a copy, since an action may call addAction and reallocate the vector during
    // the loop.
    const auto actions = actions_;
    for (const auto& action : actions) {
        action(*this);
    }
}

void GestureRecognizer::rememberLocation(const Touch& touch) {
    lastWindowLocation_ = touch.windowLocation;
}

} // namespace ui
