/*
 * Turns raw touch events into one stored text that other code can read. Began and moved lead to
 * "1", ended and cancelled to "0"; the four handlers first remember the touch's location and then
 * go through the same writer. The class keeps no moving flag of its own, so the setting is the
 * only record of that state.
 */
#include "Classes/map/WildcardGestureRecognizer.h"

#include "Classes/server/KRAPI.h"
#include <nlohmann/json.hpp>

#include "platform/foundation/SettingsSuite.h"

WildcardGestureRecognizer::WildcardGestureRecognizer(fnd::Passkey key) : ui::GestureRecognizer(key) {
    setCancelsTouchesInView(false);
}

std::string WildcardGestureRecognizer::className() const {
    return "WildcardGestureRecognizer";
}

bool WildcardGestureRecognizer::shouldReceiveTouch([[maybe_unused]] const ui::View& hitView) const {
    return true;
}

// A drag reports a move for every step of the finger; writing the whole
// settings file each time would only repeat the value already there.
void WildcardGestureRecognizer::storeMapMoving(bool moving) {
    const auto suite = KRAPI::userDefaults();
    const char* value = moving ? "1" : "0";
    // Compares with the stored text instead of a flag in memory, so a value changed elsewhere is
    // put right by the next touch event.
    if (suite->stringForKey(kMapMovingKey) == value) {
        return;
    }
    suite->setObject(kMapMovingKey, fnd::Value(value));
    suite->synchronize();
}

void WildcardGestureRecognizer::touchesBegan(const ui::Touch& touch) {
    rememberLocation(touch);
    // Calling an empty std::function throws, so this test is what makes the callback optional.
    if (touchesBeganCallback_) {
        touchesBeganCallback_(touch);
    }
    storeMapMoving(true);
}

void WildcardGestureRecognizer::touchesMoved(const ui::Touch& touch) {
    rememberLocation(touch);
    storeMapMoving(true);
}

void WildcardGestureRecognizer::touchesEnded(const ui::Touch& touch) {
    rememberLocation(touch);
    storeMapMoving(false);
}

void WildcardGestureRecognizer::touchesCancelled(const ui::Touch& touch) {
    rememberLocation(touch);
    storeMapMoving(false);
}
