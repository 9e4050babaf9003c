#pragma once

#include <functional>

namespace host {

// When the application has settled: nothing it started is still under way.
// No posted or delayed work (nor one-shot timer) falls due within
// kHorizonSeconds, no HTTP transfer runs, no work handed off with a reply to
// come (MainLoop::workInFlight) is out, no web page is loading, no map tile
// is being drawn, every map the key window shows has the tiles of its
// visible area, and no animation runs. Repeating timers do not count, since
// they never end.
//
// Main thread only.
class Settling {
public:
    static bool isSettled();

    // Runs the main loop until the application has been settled for
    // kQuietSeconds of real time, or `limitSeconds` of real time have passed,
    // or `stop` says so. On the virtual clock, delayed work and animations
    // within the horizon are reached by moving the clock forward. Answers
    // whether it settled.
    static bool waitUntilSettled(double limitSeconds, const std::function<bool()>& stop = {});

    static constexpr double kHorizonSeconds = 2.0;
    static constexpr double kQuietSeconds = 0.2;
};

} // namespace host
