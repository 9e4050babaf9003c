/*
 * Splits each turn of a GLib main context between two threads, so that the main thread never
 * blocks in poll. A round on the main loop checks and dispatches what the last poll found, then
 * prepares the next poll and leaves its descriptors in the shared state. The watcher polls them,
 * writes the results back and posts the next round. Two flags under the mutex pass the turn to and
 * fro, so one side waits while the other works. start() must come first, on the thread that runs
 * the main loop.
 */
#include "platform/web/MainContextPump.h"

#include <glib.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"

namespace web {

namespace {

// A round posted to the main loop. When MainLoop::reset() drops it before it
// ran, the destructor posts it again: the watcher waits for exactly one round
// at a time and would otherwise wait for ever.
class PumpRoundTicket {
public:
    explicit PumpRoundTicket(std::function<void()> repost) : repost_(std::move(repost)) {}
    PumpRoundTicket(const PumpRoundTicket&) = delete;
    PumpRoundTicket& operator=(const PumpRoundTicket&) = delete;
    ~PumpRoundTicket() {
        // True only when the task went away without running; after markRan() the destructor does
        // nothing.
        if (!ran_ && repost_) {
            repost_();
        }
    }
    void markRan() { ran_ = true; }

private:
    std::function<void()> repost_;
    bool ran_ = false;
};

} // namespace

struct MainContextPump::State {
    GMainContext* context = nullptr;
    std::atomic<bool> running{false};
    bool startTried = false;
    std::atomic<unsigned long> rounds{0};
    // Set while runRound() is on the stack; only the main thread touches it, so it needs no lock.
    bool inRound = false;

    // Between the main thread and the watcher.
    std::mutex mutex;
    std::condition_variable requestChanged;
    // The descriptors of the last query, then their poll results.
    std::vector<GPollFD> fds;
    int timeoutMilliseconds = -1;
    gint maxPriority = 0;
    bool pollRequested = false;
    bool pollDone = false;
};

MainContextPump& MainContextPump::shared() {
    static MainContextPump* pump = new MainContextPump();
    return *pump;
}

MainContextPump::MainContextPump() : state_(std::make_shared<State>()) {}
MainContextPump::~MainContextPump() = default;

bool MainContextPump::start() {
    if (state_->startTried) {
        return state_->running;
    }
    state_->startTried = true;
    state_->context = g_main_context_default();
    // GLib lets only a context's owner prepare, query, check and dispatch it. Once the watcher
    // runs, ownership is kept for good.
    if (!g_main_context_acquire(state_->context)) {
        fnd::Log::error("web: another thread runs the GLib main context; the web engine cannot run here");
        return false;
    }
    state_->running = true;
    if (!fnd::DispatchQueue::startDetachedThread("web-context", [this] { watch(); })) {
        state_->running = false;
        g_main_context_release(state_->context);
        return false;
    }
    // This first round finds no poll results, so it dispatches nothing and only gives the watcher
    // its first descriptors.
    postRound();
    return true;
}

bool MainContextPump::isRunning() const {
    return state_->running;
}

unsigned long MainContextPump::rounds() const {
    return state_->rounds;
}

void MainContextPump::wake() {
    if (state_->running) {
        // Makes the watcher's poll return early; the round that follows prepares again and so sees
        // the new sources.
        g_main_context_wakeup(state_->context);
    }
}

void MainContextPump::postRound() {
    // Shared, because copies of the task may exist: the round is posted again only when the last
    // copy goes unrun.
    auto ticket = std::make_shared<PumpRoundTicket>([this] { postRound(); });
    fnd::MainLoop::main().post([this, ticket] {
        ticket->markRan();
        runRound();
    });
}

void MainContextPump::runRound() {
    State& s = *state_;
    if (s.inRound) {
        // A task of this round pumped the main loop itself; the outer round
        // carries on once it returns.
        postRound();
        return;
    }
    s.inRound = true;
    ++s.rounds;
    std::vector<GPollFD> polled;
    bool havePolled = false;
    {
        std::scoped_lock lock(s.mutex);
        if (s.pollDone) {
            polled = std::move(s.fds);
            havePolled = true;
            s.pollDone = false;
        }
    }
    // The check needs the same descriptors and priority that the query gave, which is why both are
    // kept from one round to the next.
    if (havePolled &&
        g_main_context_check(s.context, s.maxPriority, polled.data(), static_cast<gint>(polled.size()))) {
        g_main_context_dispatch(s.context);
    }

    gint maxPriority = 0;
    // Comes after the dispatch, so that sources the callbacks added or removed are counted in the
    // next poll.
    g_main_context_prepare(s.context, &maxPriority);
    std::vector<GPollFD> fds(8);
    gint timeout = -1;
    for (;;) {
        const gint needed =
            g_main_context_query(s.context, maxPriority, &timeout, fds.data(), static_cast<gint>(fds.size()));
        // The query returns how many descriptors there are, even beyond the room given: 11 with
        // room for 8 grows the vector to 11 and asks again, while 3 shrinks it to 3.
        if (needed <= static_cast<gint>(fds.size())) {
            fds.resize(static_cast<size_t>(needed));
            break;
        }
        fds.resize(static_cast<size_t>(needed));
    }
    {
        std::scoped_lock lock(s.mutex);
        s.fds = std::move(fds);
        s.timeoutMilliseconds = timeout;
        s.maxPriority = maxPriority;
        s.pollRequested = true;
    }
    s.requestChanged.notify_one();
    s.inRound = false;
}

void MainContextPump::watch() {
    State& s = *state_;
    for (;;) {
        std::vector<pollfd> waitOn;
        int timeout = -1;
        {
            std::unique_lock lock(s.mutex);
            // The flag, not the notification, carries the request, so one made before the watcher
            // gets here is not lost.
            s.requestChanged.wait(lock, [&] { return s.pollRequested; });
            s.pollRequested = false;
            waitOn.reserve(s.fds.size());
            for (const GPollFD& fd : s.fds) {
                // Copied, so that the poll runs without the mutex held.
                waitOn.push_back({fd.fd, static_cast<short>(fd.events), 0});
            }
            timeout = s.timeoutMilliseconds;
        }
        int ready = 0;
        do {
            ready = ::poll(waitOn.data(), waitOn.size(), timeout);
        } while (ready < 0 && errno == EINTR);
        {
            std::scoped_lock lock(s.mutex);
            for (size_t i = 0; i < waitOn.size() && i < s.fds.size(); ++i) {
                // After a time-out or an error nothing counts as ready, yet the round still runs:
                // GLib's check also finds the timers that are due.
                s.fds[i].revents = static_cast<gushort>(ready > 0 ? waitOn[i].revents : 0);
            }
            s.pollDone = true;
        }
        // Posted after the results are stored, for the round to find them.
        postRound();
    }
}

} // namespace web
