/*
 * Folds requests to trim the heap into one call posted to the main loop, using atomics shared by
 * the requesting threads and the loop.
 */
#include "platform/foundation/FreedPages.h"

#include <malloc.h>

#include <atomic>

#include "platform/foundation/MainLoop.h"

namespace fnd {
namespace {

std::atomic<MainLoop*> gLoop{nullptr};
std::atomic<bool> gReturnPending{false};
std::atomic<int> gReturns{0};

void returnNow() {
    // Cleared before the trim, so a request made during it posts another.
    gReturnPending = false;
    ::malloc_trim(0);
    ++gReturns;
}

} // namespace

void FreedPages::returnThroughLoop(MainLoop& loop) {
    gLoop = &loop;
}

void FreedPages::stopReturning() {
    gLoop = nullptr;
}

void FreedPages::returnSoon() {
    MainLoop* loop = gLoop;
    if (loop && !gReturnPending.exchange(true)) {
        loop->post(returnNow);
    }
}

int FreedPages::returnsSoFar() {
    return gReturns;
}

} // namespace fnd
