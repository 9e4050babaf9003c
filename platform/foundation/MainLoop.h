#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/Passkey.h"

namespace fnd {

class Timer;

namespace detail {
class LoopCore;
}

// The main thread's run loop. Views, screens, delegate callbacks and timers
// all run here; other threads hand work to it with post().
//
// Tests make the test thread the main thread (bindToCurrentThread), switch the
// Clock to virtual time, and drive the loop with pumpUntil() and advance().
//
// A task that throws is reported on the console and the loop carries on.
class MainLoop {
public:
    using Task = std::function<void()>;

    static MainLoop& main();

    // Makes the calling thread the main thread. Called once by the host's
    // main() and by the test runner before anything is posted.
    void bindToCurrentThread();
    bool isMainThread() const;

    // Thread-safe. Runs `task` on the main thread, in posting order.
    void post(Task task);
    // Thread-safe. Runs `task` on the main thread once `seconds` have passed
    // on the Clock. Tasks that fall due at the same time run in posting order.
    void postAfter(double seconds, Task task);
    // Thread-safe. Runs `task` on the main thread and returns when it has run.
    // On the main thread itself it runs at once. When no thread has been bound
    // as the main thread it also runs at once, on the caller's thread, since
    // nothing would ever run it otherwise. Returns as well when reset() drops
    // the task before it ran.
    void performOnMainAndWait(const Task& task);

    // A timer that fires every `interval` seconds until invalidated.
    // The loop keeps the timer alive while it is valid. A callback that runs
    // late does not make the timer catch up: the next firing is the next
    // multiple of `interval` after the previous due time that is still ahead.
    std::shared_ptr<Timer> scheduleRepeating(double interval, Task task);
    // A timer that fires once after `interval` seconds unless invalidated first.
    std::shared_ptr<Timer> scheduleOnce(double interval, Task task);

    // Application: runs until quit() is called. A quit() that comes before
    // run() makes run() return once the pending work has run.
    void run();
    // Thread-safe.
    void quit();

    // Runs everything that is due now (posted work and expired timers),
    // without waiting. Work posted by these tasks waits for the next call.
    // Returns the number of tasks run.
    int runPending();

    // Thread-safe. Whether posted work, delayed work or a one-shot timer falls
    // due within `seconds` on the Clock (work already due counts). Repeating
    // timers do not count: they never run out, so a loop that has only them
    // left is idle. The host waits on this for the application to settle.
    bool hasWorkDueWithin(double seconds) const;

    // Tests: how long a wait may take before it counts as hung. It detects
    // a hang and never measures speed, so it leaves room for a machine many
    // times slower than a developer's, with other work on its cores; a wait
    // that ends as it should costs nothing of it.
    static constexpr double kHangLimitSeconds = 120;

    // Tests: runs due work, waiting for work that other threads post, until
    // `done` returns true or `limitSeconds` of real time have passed.
    // Does not advance the virtual clock. Returns done().
    // done() is checked after each round of work and at least every few
    // milliseconds, so it may also watch state that other threads change
    // without posting.
    bool pumpUntil(const std::function<bool()>& done, double limitSeconds = kHangLimitSeconds);
    // Thread-safe. Marks work that is under way elsewhere and will hand its
    // answer to the loop (postTaskAndReply's pairs, transfers): it counts as
    // in flight until the last copy of the returned token is gone.
    using WorkInFlight = std::shared_ptr<void>;
    WorkInFlight beginWork();
    // Thread-safe. How many tokens of beginWork() are alive.
    int workInFlight() const;
    // Tests: runs the loop until no work is in flight and none is due now,
    // or `limitSeconds` of real time have passed. Does not advance the
    // virtual clock, so work delayed into the future is left for advance().
    // Returns whether the loop went idle.
    bool pumpUntilIdle(double limitSeconds = kHangLimitSeconds);

    // Tests: moves the virtual clock forward by `seconds`, firing every timer
    // and delayed task that falls due, in time order, at its own time (its
    // callback reads that time from the Clock), including work scheduled
    // during the advance. Plain posted work runs too. On the real clock it
    // only runs what is pending.
    void advance(double seconds);

    // Tests: drops all posted work and timers (between test cases).
    void reset();

    ~MainLoop();

private:
    MainLoop();
    std::unique_ptr<detail::LoopCore> core_;
    std::shared_ptr<std::atomic<int>> inFlight_;
    friend class Timer;
};

// Made by MainLoop::scheduleRepeating and scheduleOnce.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    // Thread-safe. Stops the timer and lets go of its callback; a timer
    // invalidated inside its own callback does not fire again.
    void invalidate();
    bool isValid() const;
    double interval() const;

    struct Private;
    explicit Timer(fnd::Passkey, std::shared_ptr<Private> d);
    ~Timer();

private:
    std::shared_ptr<Private> d_;
    friend class detail::LoopCore;
};

} // namespace fnd
