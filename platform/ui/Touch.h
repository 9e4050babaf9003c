#pragma once

#include <memory>

#include "platform/graphics/Point.h"

namespace ui {

class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger on the screen, as the window hands it to views and gesture
// recognizers. Locations are kept in the window's coordinates; a receiver
// asks for them in its own.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    gfx::Point windowLocation;
    gfx::Point previousWindowLocation;
    // Taps in quick succession at nearly the same place count up.
    int tapCount = 1;
    // The view the touch began in (the hit-tested view); it keeps receiving
    // the touch wherever the finger moves.
    std::weak_ptr<View> view;
    // 0 for the first finger, 1 for a second one (a pinch).
    int finger = 0;

    // In the coordinates of `view`; in the window's for null.
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;
};

} // namespace ui
