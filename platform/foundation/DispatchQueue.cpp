#include "platform/foundation/DispatchQueue.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakList.h"

namespace fnd {

namespace {

void runReportingExceptions(const std::string& queueName, const DispatchQueue::Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        Log::error("dispatch queue " + queueName + ": a task threw: " + error.what());
    } catch (...) {
        Log::error("dispatch queue " + queueName + ": a task threw an unknown exception");
    }
}

// Global pools carry synchronous network calls that may block for many
// seconds, so they get more threads than a machine with two cores suggests.
std::size_t globalPoolSize() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 8);
}

// The queues' worker threads, counted from before their start until the
// last step of their end that code can watch: the final round of the
// per-thread data destructors, when their thread_local values and the
// libraries' per-thread data have gone. States are listed so that the end of
// the process can close them all.
class Workers {
public:
    static Workers& shared() {
        // Never destroyed: workers may still end while the process exits.
        static auto* workers = new Workers;
        return *workers;
    }

    void starting() {
        std::scoped_lock lock(mutex_);
        ++running_;
    }
    void ended() {
        std::scoped_lock lock(mutex_);
        --running_;
        allEnded_.notify_all();
    }
    bool waitUntilNoneRun(double limitSeconds) {
        std::unique_lock lock(mutex_);
        return allEnded_.wait_for(lock, std::chrono::duration<double>(limitSeconds), [this] { return running_ == 0; });
    }

    void list(const std::shared_ptr<void>& state) { states_.add(state); }
    std::vector<std::shared_ptr<void>> listed() { return states_.alive(); }

private:
    std::mutex mutex_;
    std::condition_variable allEnded_;
    int running_ = 0;
    WeakList states_;
};

void onThreadEndRound(void* roundsLeft);

pthread_key_t threadEndKey() {
    static const pthread_key_t key = [] {
        pthread_key_t made{};
        pthread_key_create(&made, &onThreadEndRound);
        return made;
    }();
    return key;
}

// A worker counts as ended in the last round, which other per-thread data
// destructors (the sanitizers' own among them) have had before.
void onThreadEndRound(void* roundsLeft) {
    const auto left = reinterpret_cast<std::intptr_t>(roundsLeft) - 1;
    if (left > 0) {
        pthread_setspecific(threadEndKey(), reinterpret_cast<void*>(left));
        return;
    }
    Workers::shared().ended();
}

void watchForThreadEnd() {
    pthread_setspecific(threadEndKey(), reinterpret_cast<void*>(std::intptr_t{PTHREAD_DESTRUCTOR_ITERATIONS}));
}

struct DetachedStart {
    std::string name;
    DispatchQueue::Task task;
};

void* runDetached(void* argument) {
    const std::unique_ptr<DetachedStart> start(static_cast<DetachedStart*>(argument));
    DispatchQueue::setCurrentThreadName(start->name);
    if (start->task) {
        runReportingExceptions(start->name, start->task);
    }
    return nullptr;
}

} // namespace

struct DispatchQueue::State {
    State(std::string queueName, std::size_t threads) : name(std::move(queueName)), maxThreads(threads) {}

    const std::string name;
    const std::size_t maxThreads;
    std::mutex mutex;
    std::condition_variable workChanged;
    std::deque<Task> tasks;
    std::size_t threads = 0;
    std::size_t idleThreads = 0;
    bool closing = false;
    // Idle workers end (endWorkers); new ones come for later tasks.
    bool ending = false;

    void startThreadIfNeededLocked(const std::shared_ptr<State>& self) {
        if (threads >= maxThreads || idleThreads >= tasks.size()) {
            return;
        }
        // Detached: the thread owns the state, so a serial queue's work
        // outlives the queue object.
        Workers::shared().starting();
        if (startDetachedThread(name, [self] {
                watchForThreadEnd();
                self->workLoop();
            })) {
            ++threads;
        } else {
            Workers::shared().ended();
        }
    }

    void workLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idleThreads;
            workChanged.wait(lock, [this] { return closing || ending || !tasks.empty(); });
            --idleThreads;
            if (tasks.empty()) {
                --threads;
                return;
            }
            Task task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            runReportingExceptions(name, task);
            task = nullptr;
            lock.lock();
        }
    }
};

DispatchQueue& DispatchQueue::global(Priority priority) {
    // Never destroyed: their threads may still be running while the process exits.
    static DispatchQueue* high = new DispatchQueue("global-high", globalPoolSize());
    static DispatchQueue* normal = new DispatchQueue("global-default", globalPoolSize());
    static DispatchQueue* low = new DispatchQueue("global-low", globalPoolSize());
    static DispatchQueue* background = new DispatchQueue("global-bg", globalPoolSize());
    switch (priority) {
    case Priority::High:
        return *high;
    case Priority::Low:
        return *low;
    case Priority::Background:
        return *background;
    case Priority::Default:
        break;
    }
    return *normal;
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string name) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(std::move(name), 1));
}

// Made detached rather than detached once started: the leak checker of the
// sanitized build keeps counting a thread detached later as one to be
// joined, and once the system hands that thread's id to a new thread, it no
// longer looks at the new thread's stack and thread-local memory, so at exit
// whatever only that thread holds shows as leaked.
bool DispatchQueue::startDetachedThread(std::string name, Task task) {
    auto start = std::make_unique<DetachedStart>(DetachedStart{std::move(name), std::move(task)});
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &runDetached, start.get());
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        Log::error("cannot start the thread " + start->name + ": " + std::strerror(error));
        return false;
    }
    // The thread owns it now.
    static_cast<void>(start.release());
    return true;
}

void DispatchQueue::joinElsewhere(std::thread thread) {
    auto ended = std::make_shared<std::thread>(std::move(thread));
    if (!startDetachedThread("join", [ended] { ended->join(); })) {
        ended->detach();
    }
}

void DispatchQueue::setCurrentThreadName(std::string_view name) {
    if (!name.empty()) {
        pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
    }
}

bool DispatchQueue::endWorkers(double limitSeconds) {
    const auto states = Workers::shared().listed();
    const auto setEnding = [&states](bool ending) {
        for (const auto& listed : states) {
            auto& state = *static_cast<State*>(listed.get());
            std::scoped_lock lock(state.mutex);
            state.ending = ending;
            state.workChanged.notify_all();
        }
    };
    setEnding(true);
    const bool ended = Workers::shared().waitUntilNoneRun(limitSeconds);
    setEnding(false);
    if (!ended) {
        Log::warning("dispatch queues: workers still busy after " + std::to_string(limitSeconds) + " s");
    }
    return ended;
}

DispatchQueue::DispatchQueue(std::string name, std::size_t threadCount)
    : state_(std::make_shared<State>(std::move(name), std::max<std::size_t>(threadCount, 1))) {
    Workers::shared().list(state_);
}

DispatchQueue::~DispatchQueue() {
    std::scoped_lock lock(state_->mutex);
    state_->closing = true;
    state_->workChanged.notify_all();
}

void DispatchQueue::async(Task task) {
    if (!task) {
        return;
    }
    std::scoped_lock lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
    state_->startThreadIfNeededLocked(state_);
    state_->workChanged.notify_one();
}

const std::string& DispatchQueue::name() const {
    return state_->name;
}

} // namespace fnd
