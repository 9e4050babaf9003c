/*
 * Tracks whether the keyboard is up and posts will and did notifications with its begin and end
 * frames. The state is global to the process: a visible flag, a count of holds and a remembered
 * hide. During a hold, hide only leaves a note, and the last release decides whether to act on it.
 */
#include "platform/ui/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NotificationNames.h"

namespace ui {

namespace {

bool gVisible = false;
int gHolds = 0;
bool gHidePending = false;

double keyboardHeight() {
    const bool landscape = fnd::Device::isLandscape(fnd::Device::statusBarOrientation());
    if (fnd::Device::isTablet()) {
        return landscape ? 352 : 264;
    }
    return landscape ? 162 : 216;
}

fnd::Value rectValue(const gfx::Rect& rect) {
    return {{"x", rect.minX()}, {"y", rect.minY()}, {"width", rect.width()}, {"height", rect.height()}};
}

void post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) {
    fnd::NotificationCenter::defaultCenter().post(
        name, nullptr,
        {{kKeyboardFrameBeginUserInfoKey, rectValue(begin)},
         {kKeyboardFrameEndUserInfoKey, rectValue(end)},
         {kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration}});
}

} // namespace

gfx::Rect Keyboard::frame() {
    const fnd::ScreenSize screen = fnd::Device::orientedScreenSize();
    const double height = keyboardHeight();
    // On a portrait phone screen of 320 by 480, the height of 216 puts the top edge at 480 - 216 =
    // 264.
    return {0, screen.height - height, screen.width, height};
}

gfx::Rect Keyboard::offscreenFrame() {
    const fnd::ScreenSize screen = fnd::Device::orientedScreenSize();
    return {0, screen.height, screen.width, keyboardHeight()};
}

bool Keyboard::isVisible() {
    return gVisible;
}

void Keyboard::show() {
    if (gVisible) {
        return;
    }
    // Set before posting, so an observer that asks isVisible gets the new state and one that calls
    // show again returns at once.
    gVisible = true;
    post(kKeyboardWillShowNotification, offscreenFrame(), frame());
    post(kKeyboardDidShowNotification, offscreenFrame(), frame());
}

void Keyboard::hide() {
    if (!gVisible) {
        return;
    }
    if (gHolds > 0) {
        // The keyboard still counts as visible, so a show() from the next input posts nothing.
        gHidePending = true;
        return;
    }
    gVisible = false;
    post(kKeyboardWillHideNotification, frame(), offscreenFrame());
    post(kKeyboardDidHideNotification, frame(), offscreenFrame());
}

void Keyboard::holdHiding() {
    ++gHolds;
}

void Keyboard::releaseHiding(bool focusMoved) {
    if (gHolds > 0) {
        --gHolds;
    }
    // With nested holds only the outermost release gets here. If focus moved, the pending hide is
    // dropped; otherwise hide() now goes through because the count is zero.
    if (gHolds == 0 && gHidePending) {
        gHidePending = false;
        if (!focusMoved) {
            hide();
        }
    }
}

void Keyboard::resetForTests() {
    gVisible = false;
    gHolds = 0;
    gHidePending = false;
}

} // namespace ui
