#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// The events a control sends to its targets; they combine with |.
enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr ControlEvent operator&(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool hasFlag(ControlEvent events, ControlEvent event) {
    return (events & event) != ControlEvent::None;
}

// The state a control draws for; Normal is no flag. Highlighted means a
// finger is on it.
enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2
};

constexpr ControlState operator|(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasFlag(ControlState state, ControlState flag) {
    return (static_cast<unsigned>(state) & static_cast<unsigned>(flag)) != 0;
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into events and sends them to its targets.
//
// A target is a function, or an object held weakly with a member function:
// an action of an object that has gone is skipped.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using ActionId = unsigned long;

    explicit Control(fnd::Passkey, const gfx::Rect& frame = {});

    std::string className() const override;

    ActionId addTarget(Action action, ControlEvent events);
    template <class T>
    ActionId addTarget(const std::shared_ptr<T>& target, void (T::*method)(Control&), ControlEvent events) {
        std::weak_ptr<T> weak = target;
        return addTarget(
            [weak, method](Control& sender) {
                if (auto object = weak.lock()) {
                    ((*object).*method)(sender);
                }
            },
            events);
    }
    template <class T>
    ActionId addTarget(const std::shared_ptr<T>& target, void (T::*method)(), ControlEvent events) {
        std::weak_ptr<T> weak = target;
        return addTarget(
            [weak, method](Control&) {
                if (auto object = weak.lock()) {
                    ((*object).*method)();
                }
            },
            events);
    }
    // Stops sending the events in `events` to that action.
    void removeTarget(ActionId id, ControlEvent events = ControlEvent::AllEvents);
    void removeAllTargets();
    // Whether any action listens for one of `events`.
    bool hasActions(ControlEvent events) const;
    void sendActionsForControlEvents(ControlEvent events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // A disabled control takes no touches: they go to what lies beneath it.
    std::shared_ptr<View> hitTest(gfx::Point point) override;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

    // Tracking hooks: each gets the touch in the control's coordinates.
    // beginTracking answers whether to go on tracking the touch.
    virtual bool beginTracking(gfx::Point point);
    virtual bool continueTracking(gfx::Point point);
    virtual void endTracking(gfx::Point point, bool inside);
    virtual void cancelTracking();
    // Whether the control follows a finger's drag (a slider's thumb). A drag
    // that starts on such a control is its own: the pan recognizers of the
    // views holding it leave it alone, so the thumb moves, not the map.
    virtual bool followsDrags() const { return false; }

    // A finger that lifts this far outside the bounds still counts as inside.
    static constexpr double kTouchSlop = 70;

protected:
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange();
    bool isInsideForTracking(gfx::Point point) const;

private:
    struct Target {
        ActionId id;
        Action action;
        ControlEvent events;
    };

    std::vector<Target> targets_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
};

} // namespace ui
