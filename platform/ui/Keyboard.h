#pragma once

#include "platform/graphics/Rect.h"

namespace ui {

// The on-screen keyboard's stand-in: it has no keys (text is typed through
// the driver), but it takes its place at the bottom of the screen and
// announces itself as a device's keyboard does, with will/did-show and
// will/did-hide notifications (see NotificationNames.h).
class Keyboard {
public:
    // Where the keyboard sits on the screen in the present orientation, and
    // where it comes from (just below the screen).
    static gfx::Rect frame();
    static gfx::Rect offscreenFrame();
    static bool isVisible();

    // Posted by text inputs as they become and stop being first responder;
    // no-ops when the keyboard is already in that state.
    static void show();
    static void hide();

    // While focus moves from one text input to another, the first one's
    // hide() is held back; the keyboard stays unless no input took the focus.
    static void holdHiding();
    static void releaseHiding(bool focusMoved);

    // Tests: hidden, without notifications.
    static void resetForTests();

    static constexpr double kAnimationDuration = 0.25;
};

} // namespace ui
