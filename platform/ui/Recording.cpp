/*
 * Holds one process-wide switch, initially off; relaxed atomic access orders no other memory
 * around it.
 */
#include "platform/ui/Recording.h"

#include <atomic>

namespace ui {

namespace {
std::atomic<bool> recordingIsOn{false};
} // namespace

bool Recording::isOn() {
    return recordingIsOn.load(std::memory_order_relaxed);
}

void Recording::setOn(bool on) {
    recordingIsOn.store(on, std::memory_order_relaxed);
}

} // namespace ui
