/*
 * Answers from the system's clocks, or from a frozen pair that moves on request. Each call reads
 * or changes the shared state under its one mutex, so a reader never combines the start of one
 * virtual run with the elapsed time of another. useVirtualTime() has to come before the advance
 * calls, which do nothing while the real clock is in use.
 */
#include "platform/foundation/Clock.h"

#include <chrono>
#include <mutex>

namespace fnd {

namespace {

struct VirtualTime {
    std::mutex mutex;
    bool enabled = false;
    double startEpoch = 0.0;
    // Both virtual clocks derive from this one reading, so they never drift apart.
    double elapsed = 0.0;
};

VirtualTime& virtualTime() {
    static VirtualTime state;
    return state;
}

double realEpochSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double realMonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

double Clock::now() {
    auto& state = virtualTime();
    std::scoped_lock lock(state.mutex);
    // After useVirtualTime(1000) and an advance of 5, now() reads 1005 and monotonic() reads 5.
    return state.enabled ? state.startEpoch + state.elapsed : realEpochSeconds();
}

double Clock::monotonic() {
    auto& state = virtualTime();
    std::scoped_lock lock(state.mutex);
    return state.enabled ? state.elapsed : realMonotonicSeconds();
}

void Clock::useVirtualTime(double startEpochSeconds) {
    auto& state = virtualTime();
    std::scoped_lock lock(state.mutex);
    state.enabled = true;
    state.startEpoch = startEpochSeconds;
    state.elapsed = 0.0;
}

void Clock::useRealTime() {
    auto& state = virtualTime();
    std::scoped_lock lock(state.mutex);
    state.enabled = false;
}

bool Clock::isVirtual() {
    auto& state = virtualTime();
    std::scoped_lock lock(state.mutex);
    return state.enabled;
}

void Clock::advanceVirtualTime(double seconds) {
    auto& state = virtualTime();
    std::scoped_lock lock(state.mutex);
    // Zero and negative steps are dropped, which keeps the virtual monotonic clock from running
    // backwards.
    if (state.enabled && seconds > 0.0) {
        state.elapsed += seconds;
    }
}

void Clock::advanceVirtualTimeTo(double monotonicSeconds) {
    auto& state = virtualTime();
    std::scoped_lock lock(state.mutex);
    if (state.enabled && monotonicSeconds > state.elapsed) {
        // Assigned, not added as a difference, so that no rounding creeps in: from 5, a target of
        // 8 reads exactly 8, and a target of 3 leaves 5.
        state.elapsed = monotonicSeconds;
    }
}

} // namespace fnd
