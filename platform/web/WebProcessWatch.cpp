#include "platform/web/WebProcessWatch.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/web/ProcessStatus.h"

namespace web {

namespace {

// The memory of `pid`'s own in bytes: what it holds resident and shares
// with no file (its libraries and fonts are shared, and the frames it
// exports go out as shared memory); none once it has ended.
std::optional<std::size_t> ownResidentBytes(int pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    std::size_t shared = 0;
    if (!(statm >> size >> resident >> shared)) {
        return std::nullopt;
    }
    return (resident - std::min(shared, resident)) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Whether `pid` is still a child of this process: an ended child's number may
// go to another process once the engine has reaped it.
bool isOwnChild(int pid) {
    const auto status = ProcessStatus::of(pid);
    return status && status->parent == ::getpid();
}

} // namespace

struct WebProcessWatch::State {
    explicit State(std::size_t limit) : limit(limit) {}

    const std::size_t limit;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool running = false;
    std::set<int> watched;
    std::set<int> ended;

    void run();
    // Kills `pid` when it holds more than the limit; false once it has ended.
    bool look(int pid);
};

void WebProcessWatch::State::run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (watched.empty()) {
            changed.wait(lock, [this] { return stopping || !watched.empty(); });
            continue;
        }
        const std::vector<int> pids(watched.begin(), watched.end());
        lock.unlock();
        std::vector<int> gone;
        for (int pid : pids) {
            if (!look(pid)) {
                gone.push_back(pid);
            }
        }
        lock.lock();
        for (int pid : gone) {
            watched.erase(pid);
        }
        changed.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds), [this] { return stopping; });
    }
}

bool WebProcessWatch::State::look(int pid) {
    const auto resident = ownResidentBytes(pid);
    if (!resident) {
        return false;
    }
    if (*resident <= limit || !isOwnChild(pid)) {
        return true;
    }
    {
        // Noted before the kill: the engine may tell of the end before this
        // thread runs again.
        std::scoped_lock lock(mutex);
        ended.insert(pid);
    }
    ::kill(pid, SIGKILL);
    fnd::Log::warning("web: a web process held " + std::to_string(*resident >> 20) + " MB, more than " +
                      std::to_string(limit >> 20) + " MB, and was ended");
    return false;
}

WebProcessWatch::WebProcessWatch(std::size_t limitBytes) : state_(std::make_shared<State>(limitBytes)) {}

WebProcessWatch::~WebProcessWatch() {
    {
        std::scoped_lock lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
}

void WebProcessWatch::watch(int pid) {
    bool first = false;
    {
        std::scoped_lock lock(state_->mutex);
        // A number the watch ended before belongs to a new process now.
        state_->ended.erase(pid);
        if (!state_->watched.insert(pid).second) {
            return;
        }
        first = !state_->running;
        state_->running = true;
    }
    if (first && !fnd::DispatchQueue::startDetachedThread("web-memory", [state = state_] { state->run(); })) {
        fnd::Log::error("web: the web processes' memory cannot be watched: no thread for it");
    }
    state_->changed.notify_all();
}

bool WebProcessWatch::endedForMemory(int pid) const {
    std::scoped_lock lock(state_->mutex);
    return state_->ended.contains(pid);
}

} // namespace web
