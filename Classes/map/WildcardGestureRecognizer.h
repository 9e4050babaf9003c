#pragma once

#include <functional>

#include "platform/ui/GestureRecognizer.h"

// Watches the fingers on the map and keeps the setting "mapMoving": "1"
// while a finger is down or moving, "0" once it lifts or the touch is
// cancelled; the settings are written when the value changes, so that the
// map's loading, which waits for "0", sees it at once. It never recognises a
// gesture, leaves every touch to the map, and neither blocks nor is blocked
// by the map's own recognizers.
//
// Main thread only.
class WildcardGestureRecognizer : public ui::GestureRecognizer {
public:
    using TouchesCallback = std::function<void(const ui::Touch&)>;

    explicit WildcardGestureRecognizer(fnd::Passkey);

    std::string className() const override;

    // Called as a finger goes down, before "mapMoving" is set.
    const TouchesCallback& touchesBeganCallback() const { return touchesBeganCallback_; }
    void setTouchesBeganCallback(TouchesCallback callback) { touchesBeganCallback_ = std::move(callback); }

    bool shouldReceiveTouch(const ui::View& hitView) const override;
    void touchesBegan(const ui::Touch& touch) override;
    void touchesMoved(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;
    void touchesCancelled(const ui::Touch& touch) override;

    static constexpr const char* kMapMovingKey = "mapMoving";

private:
    static void storeMapMoving(bool moving);

    TouchesCallback touchesBeganCallback_;
};
