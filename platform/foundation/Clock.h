#pragma once

namespace fnd {

// The one source of time for timers, caches and dates.
// In the application it follows the system clock. Tests switch it to a
// virtual clock that only moves when they call advance(), so that nothing
// ever has to sleep to let a timer or a cache lifetime run out.
// Every function is thread-safe.
class Clock {
public:
    // Seconds since 1970-01-01 UTC.
    static double now();
    // Seconds on a clock that never goes backwards; timers use it.
    static double monotonic();

    // Freezes time at `startEpochSeconds`; both clocks then move only by advance().
    // The virtual monotonic clock starts at zero.
    static void useVirtualTime(double startEpochSeconds);
    static void useRealTime();
    static bool isVirtual();
    // Moves the virtual clock forward. Has no effect on the real clock.
    static void advanceVirtualTime(double seconds);
    // Moves the virtual clock forward until monotonic() reads exactly
    // `monotonicSeconds`; never moves it back. The main loop uses it so that a
    // timer sees precisely its own due time. Has no effect on the real clock.
    static void advanceVirtualTimeTo(double monotonicSeconds);
};

} // namespace fnd
