#pragma once

namespace fnd {

class MainLoop;

// Memory a closed screen frees stays with the allocator, spread over the
// arenas of the threads that used it (tile drawing, requests, the main
// thread), and the process keeps those pages resident although nothing holds
// them: over a long session the resident size creeps up while the heap in use
// stays level. Handing the free pages back once a screen is gone keeps it
// level. Screens close seldom, so one trim after each costs little.
class FreedPages {
public:
    // Off until the host turns it on, so that test programs that make and
    // drop thousands of screens do not trim after each.
    static void returnThroughLoop(MainLoop& loop);
    static void stopReturning();

    // Hands the allocator's free pages back to the system on the main loop's
    // next turn, once whatever is being released now is gone. Requests made
    // before it runs are folded into one. Thread-safe.
    static void returnSoon();

    static int returnsSoFar();
};

} // namespace fnd
