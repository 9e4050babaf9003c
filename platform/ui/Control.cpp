#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Touch.h"

namespace ui {

Control::Control(fnd::Passkey key, const gfx::Rect& frame) : View(key, frame) {
    setOpaque(false);
}

std::string Control::className() const {
    return "Control";
}

Control::ActionId Control::addTarget(Action action, ControlEvent events) {
    if (!action || events == ControlEvent::None) {
        return 0;
    }
    const ActionId id = nextId_++;
    targets_.push_back({id, std::move(action), events});
    return id;
}

void Control::removeTarget(ActionId id, ControlEvent events) {
    for (auto& target : targets_) {
        if (target.id == id) {
            target.events = static_cast<ControlEvent>(static_cast<unsigned>(target.events) &
                                                      ~static_cast<unsigned>(events));
        }
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == ControlEvent::None; });
}

void Control::removeAllTargets() {
    targets_.clear();
}

bool Control::hasActions(ControlEvent events) const {
    return std::any_of(targets_.begin(), targets_.end(),
                       [events](const Target& t) { return hasFlag(t.events, events); });
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    // An action may release the control or change its targets.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    const auto targets = targets_;
    for (const auto& target : targets) {
        if (hasFlag(target.events, events)) {
            target.action(*this);
        }
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    ControlState state = ControlState::Normal;
    if (highlighted_) {
        state = state | ControlState::Highlighted;
    }
    if (!enabled_) {
        state = state | ControlState::Disabled;
    }
    if (selected_) {
        state = state | ControlState::Selected;
    }
    return state;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    horizontalAlignment_ = alignment;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    verticalAlignment_ = alignment;
    setNeedsLayout();
}

void Control::stateDidChange() {
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<View> Control::hitTest(gfx::Point point) {
    return enabled_ ? View::hitTest(point) : nullptr;
}

bool Control::isInsideForTracking(gfx::Point point) const {
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(point);
}

void Control::touchesBegan(const Touch& touch) {
    const gfx::Point point = touch.locationInView(this);
    const std::shared_ptr<View> keep = weak_from_this().lock();
    tracking_ = beginTracking(point);
    touchInside_ = true;
    setHighlighted(true);
    if (touch.tapCount > 1) {
        sendActionsForControlEvents(ControlEvent::TouchDownRepeat);
    }
    sendActionsForControlEvents(ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
    const gfx::Point point = touch.locationInView(this);
    const std::shared_ptr<View> keep = weak_from_this().lock();
    const bool wasInside = touchInside_;
    touchInside_ = isInsideForTracking(point);
    setHighlighted(touchInside_);
    if (tracking_) {
        tracking_ = continueTracking(point);
    }
    if (touchInside_ != wasInside) {
        sendActionsForControlEvents(touchInside_ ? ControlEvent::TouchDragEnter
                                                 : ControlEvent::TouchDragExit);
    }
    sendActionsForControlEvents(touchInside_ ? ControlEvent::TouchDragInside
                                             : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const Touch& touch) {
    const gfx::Point point = touch.locationInView(this);
    const std::shared_ptr<View> keep = weak_from_this().lock();
    touchInside_ = isInsideForTracking(point);
    setHighlighted(false);
    if (tracking_) {
        endTracking(point, touchInside_);
    }
    tracking_ = false;
    sendActionsForControlEvents(touchInside_ ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
    touchInside_ = false;
}

void Control::touchesCancelled(const Touch&) {
    const std::shared_ptr<View> keep = weak_from_this().lock();
    setHighlighted(false);
    if (tracking_) {
        cancelTracking();
    }
    tracking_ = false;
    touchInside_ = false;
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

bool Control::beginTracking(gfx::Point) {
    return true;
}
bool Control::continueTracking(gfx::Point) {
    return true;
}
void Control::endTracking(gfx::Point, bool) {}
void Control::cancelTracking() {}

} // namespace ui
