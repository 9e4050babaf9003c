#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "tools/standin-server/Server.h"

namespace velmora::test {

// Stand-in routes whose replies wait until the test lets them go, so that a
// test sees how many transfers the server has in hand at once. A route's
// worker waits on the server's side; the test thread never sleeps.
//
// A test must call release() before the server stops, or stop() waits for
// the held workers (each gives up on its own after a generous limit, so that
// a failing test cannot hang the run).
class HeldReplies {
public:
    HeldReplies() : state_(std::make_shared<State>()) {}

    // A route that answers `reply` once released.
    standin::Server::Handler handler(standin::Reply reply) {
        return [state = state_, reply = std::move(reply)](const standin::Request&) {
            std::unique_lock lock(state->mutex);
            ++state->held;
            state->peak = std::max(state->peak, state->held);
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state->released; });
            --state->held;
            ++state->answered;
            return reply;
        };
    }

    // Lets every held reply go, and every later one at once.
    void release() {
        std::scoped_lock lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

    // Replies waiting now, the most that ever waited at once, and replies sent.
    std::size_t held() const {
        std::scoped_lock lock(state_->mutex);
        return state_->held;
    }
    std::size_t peak() const {
        std::scoped_lock lock(state_->mutex);
        return state_->peak;
    }
    std::size_t answered() const {
        std::scoped_lock lock(state_->mutex);
        return state_->answered;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        std::size_t held = 0;
        std::size_t peak = 0;
        std::size_t answered = 0;
    };
    std::shared_ptr<State> state_;
};

} // namespace velmora::test
