#include "platform/foundation/DispatchQueue.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/foundation/Log.h"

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

    void startThreadIfNeededLocked(const std::shared_ptr<State>& self) {
        if (threads >= maxThreads || idleThreads >= tasks.size()) {
            return;
        }
        try {
            // Detached: the thread owns the state, so a serial queue's work
            // outlives the queue object.
            std::thread([self] { self->workLoop(); }).detach();
            ++threads;
        } catch (const std::exception& error) {
            Log::error("dispatch queue " + name + ": cannot start a thread: " + error.what());
        }
    }

    void workLoop() {
        setCurrentThreadName(name);
        std::unique_lock lock(mutex);
        for (;;) {
            ++idleThreads;
            workChanged.wait(lock, [this] { return closing || !tasks.empty(); });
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

bool DispatchQueue::startDetachedThread(std::string name, Task task) {
    try {
        std::thread([name, task = std::move(task)] {
            setCurrentThreadName(name);
            if (task) {
                runReportingExceptions(name, task);
            }
        }).detach();
        return true;
    } catch (const std::exception& error) {
        Log::error("cannot start the thread " + name + ": " + error.what());
        return false;
    }
}

void DispatchQueue::setCurrentThreadName(std::string_view name) {
    if (!name.empty()) {
        pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
    }
}

DispatchQueue::DispatchQueue(std::string name, std::size_t threadCount)
    : state_(std::make_shared<State>(std::move(name), std::max<std::size_t>(threadCount, 1))) {}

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
