/*
 * Tells whether calls to one server route arrive while a call to another is being held open. The
 * constructor sets both routes: the held one waits for a call to the other before it answers, and
 * the other notes whether a call was held when it came. Handlers and accessors share one
 * mutex-guarded state.
 */
#include "CallOverlapWatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tools/standin-server/ContainerService.h"
#include "tools/standin-server/ProfileService.h"

namespace velmora::test {

struct CallOverlapWatch::State {
    std::mutex mutex;
    std::condition_variable otherArrived;
    int held = 0;
    int otherCalls = 0;
    bool overlapped = false;
};

CallOverlapWatch::CallOverlapWatch(standin::Server& server, const std::string& heldPath,
                                   standin::Server::Handler heldAnswer, const std::string& otherPath,
                                   standin::Server::Handler otherAnswer, double holdSeconds)
    : state_(std::make_shared<State>()) {
    // The routes run on the server's workers and may outlive this watch.
    const auto hold = std::chrono::duration<double>(holdSeconds);
    server.setRoute(heldPath, [state = state_, heldAnswer, hold](const standin::Request& request) {
        {
            std::unique_lock lock(state->mutex);
            ++state->held;
            // Only calls arriving from here on end the wait: with 2 counted already, it ends at 3,
            // or unanswered once the hold time is up.
            const int othersBefore = state->otherCalls;
            // Waiting releases the mutex, without which the other route could never get in to
            // count itself.
            state->otherArrived.wait_for(lock, hold, [&] { return state->otherCalls != othersBefore; });
            --state->held;
        }
        // Answered outside the lock and no longer counted as held, so a call arriving during this
        // answer is no overlap.
        return heldAnswer(request);
    });
    server.setRoute(otherPath, [state = state_, otherAnswer](const standin::Request& request) {
        {
            std::scoped_lock lock(state->mutex);
            ++state->otherCalls;
            state->overlapped = state->overlapped || state->held > 0;
        }
        state->otherArrived.notify_all();
        return otherAnswer(request);
    });
}

CallOverlapWatch CallOverlapWatch::savedItemsAndDeletion(standin::Server& server, double holdSeconds) {
    const auto profiles = server.service<standin::ProfileService>();
    const auto containers = server.service<standin::ContainerService>();
    return CallOverlapWatch(
        server, "/krengine/rest/profile/getProfiles",
        [profiles](const standin::Request& request) { return profiles->getProfiles(request); },
        "/krengine/rest/profile/removeContainerFromProfile",
        [containers](const standin::Request& request) {
            return containers->removeContainerFromProfile(request);
        },
        holdSeconds);
}

bool CallOverlapWatch::overlapped() const {
    std::scoped_lock lock(state_->mutex);
    return state_->overlapped;
}

// Zero here means that a false overlapped() proves nothing, as the other route was never called.
int CallOverlapWatch::otherCalls() const {
    std::scoped_lock lock(state_->mutex);
    return state_->otherCalls;
}

} // namespace velmora::test
