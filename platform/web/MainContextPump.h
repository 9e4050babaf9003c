#pragma once

#include <memory>

namespace web {

// Runs the engine's GLib main context (the process's default context) from
// fnd::MainLoop, so that everything the engine does on its main thread, and
// every callback it makes, happens on our main thread inside MainLoop tasks.
//
// The main thread owns the context and does GLib's prepare, check and
// dispatch steps; a watcher thread only waits on the context's file
// descriptors (with its time-out) and posts the next round to the main loop
// when one is ready. Tests therefore drive the engine with pumpUntil(), and
// nothing waits on a timer of its own. A round that MainLoop::reset() drops
// is posted again, so the engine never stalls between test cases.
//
// Main thread only, except where said.
class MainContextPump {
public:
    // Process-wide; never destroyed, since its thread may be waiting when the
    // process exits.
    static MainContextPump& shared();

    // Takes the context and starts the watcher. False (with a console line)
    // when another thread owns the context. Later calls answer the first
    // result.
    bool start();
    bool isRunning() const;

    // Code that hands the engine new work from the main thread calls this:
    // GLib does not wake a poll for sources that the owner itself adds.
    // Thread-safe.
    void wake();

    // Rounds run so far (each dispatches whatever was ready).
    unsigned long rounds() const;

    MainContextPump(const MainContextPump&) = delete;
    MainContextPump& operator=(const MainContextPump&) = delete;

private:
    MainContextPump();
    ~MainContextPump();

    struct State;
    void postRound();
    void runRound();
    void watch();

    std::shared_ptr<State> state_;
};

} // namespace web
