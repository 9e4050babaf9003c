#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/WeakList.h"

namespace fnd {

struct OperationQueue::State {
    // Higher priority first, then the order of adding.
    struct Key {
        int negatedPriority;
        std::uint64_t sequence;
        auto operator<=>(const Key&) const = default;
    };

    explicit State(std::string queueName, std::size_t maximum)
        : name(std::move(queueName)), maxConcurrent(std::max<std::size_t>(maximum, 1)) {}

    const std::string name;
    // A worker waiting for work. Waiting workers are woken last-in first-out,
    // so that work goes to the thread that ran most recently, whose caches
    // and CPU are still warm; a queue used one operation at a time keeps
    // running on one thread.
    struct IdleWorker {
        std::condition_variable wake;
        bool signalled = false;
    };

    mutable std::mutex mutex;
    std::condition_variable operationFinished;
    std::map<Key, std::shared_ptr<Operation>> queued;
    // Cancelled while queued: they finish at once, without a slot.
    std::deque<std::shared_ptr<Operation>> cancelled;
    std::vector<std::shared_ptr<Operation>> runningOperations;
    std::uint64_t nextSequence = 0;
    std::size_t maxConcurrent;
    std::size_t running = 0;
    std::size_t finishingCancelled = 0;
    std::size_t peak = 0;
    std::vector<IdleWorker*> idleWorkers;
    // Started and not yet waiting: they look for work before they wait.
    std::size_t startingWorkers = 0;
    bool stopping = false;
    // Workers end once nothing is left for them (endWorkers); the queue goes
    // on with new ones.
    bool retiring = false;
    std::vector<std::thread> workers;
    bool countsAsMainLoopWork = false;
    // Held while an operation is unfinished, when the queue counts as the
    // main loop's work.
    MainLoop::WorkInFlight mainLoopWork;

    std::size_t unfinishedLocked() const {
        return queued.size() + cancelled.size() + running + finishingCancelled;
    }

    void updateMainLoopWorkLocked() {
        if (!countsAsMainLoopWork || unfinishedLocked() == 0) {
            mainLoopWork.reset();
        } else if (!mainLoopWork) {
            mainLoopWork = MainLoop::main().beginWork();
        }
    }

    bool hasWorkLocked() const { return !cancelled.empty() || (!queued.empty() && running < maxConcurrent); }

    // Operations that could start now.
    std::size_t startableLocked() const {
        const std::size_t freeSlots = running < maxConcurrent ? maxConcurrent - running : 0;
        return std::min(queued.size(), freeSlots) + cancelled.size();
    }

    // Workers that will look for work before they wait again: those still
    // starting, and those whose operation has finished but that have not come
    // back yet. A caller that enqueues from the finished operation's callback
    // would otherwise wake or start a second thread for every operation.
    std::size_t returningWorkersLocked() const {
        const auto finished = std::count_if(runningOperations.begin(), runningOperations.end(),
                                            [](const auto& operation) { return operation->isFinished(); });
        return startingWorkers + static_cast<std::size_t>(finished);
    }

    // Wakes waiting workers, and starts new threads when they are too few,
    // for the work that the returning workers will not take. One thread
    // beyond the maximum may finish cancelled operations while every slot is
    // busy.
    void provideWorkersLocked(const std::shared_ptr<State>& self) {
        const std::size_t startable = startableLocked();
        const std::size_t returning = returningWorkersLocked();
        std::size_t uncovered = startable > returning ? startable - returning : 0;
        while (uncovered > 0 && !idleWorkers.empty()) {
            wakeOneWorkerLocked();
            --uncovered;
        }
        const std::size_t threadLimit = maxConcurrent + (cancelled.empty() ? 0 : 1);
        while (uncovered > 0 && workers.size() < threadLimit) {
            try {
                workers.emplace_back([self] { self->workLoop(); });
                ++startingWorkers;
                --uncovered;
            } catch (const std::exception& error) {
                Log::error("operation queue " + name + ": cannot start a thread: " + error.what());
                return;
            }
        }
    }

    void wakeOneWorkerLocked() {
        if (idleWorkers.empty()) {
            return;
        }
        IdleWorker* worker = idleWorkers.back();
        idleWorkers.pop_back();
        worker->signalled = true;
        worker->wake.notify_one();
    }

    void wakeAllWorkersLocked() {
        while (!idleWorkers.empty()) {
            wakeOneWorkerLocked();
        }
    }

    void waitForWorkLocked(std::unique_lock<std::mutex>& lock, IdleWorker& self) {
        while (!stopping && !retiring && !hasWorkLocked()) {
            self.signalled = false;
            idleWorkers.push_back(&self);
            self.wake.wait(lock, [&] { return self.signalled; });
        }
    }

    void workLoop() {
        DispatchQueue::setCurrentThreadName(name);
        IdleWorker self;
        std::unique_lock lock(mutex);
        --startingWorkers;
        for (;;) {
            waitForWorkLocked(lock, self);
            if (stopping || (retiring && !hasWorkLocked())) {
                return;
            }
            runNextLocked(lock);
        }
    }

    void runNextLocked(std::unique_lock<std::mutex>& lock) {
        std::shared_ptr<Operation> operation;
        const bool takesSlot = cancelled.empty();
        if (takesSlot) {
            operation = std::move(queued.begin()->second);
            queued.erase(queued.begin());
            ++running;
            peak = std::max(peak, running);
        } else {
            operation = std::move(cancelled.front());
            cancelled.pop_front();
            ++finishingCancelled;
        }
        runningOperations.push_back(operation);
        lock.unlock();
        operation->start();
        lock.lock();
        std::erase(runningOperations, operation);
        lock.unlock();
        // Whatever the operation captured is released before anyone waiting
        // hears that it finished, and outside the lock.
        operation.reset();
        lock.lock();
        --(takesSlot ? running : finishingCancelled);
        updateMainLoopWorkLocked();
        // This worker takes the next operation itself; another is woken only
        // for what it leaves over.
        if (startableLocked() > 1) {
            wakeOneWorkerLocked();
        }
        operationFinished.notify_all();
    }
};

namespace {

// Every queue alive, for endWorkers.
WeakList& liveQueues() {
    // Never destroyed: queues may still end while the process exits.
    static auto* queues = new WeakList;
    return *queues;
}

} // namespace

OperationQueue::OperationQueue(std::string name, std::size_t maxConcurrentOperationCount)
    : state_(std::make_shared<State>(std::move(name), maxConcurrentOperationCount)) {
    liveQueues().add(state_);
}

void OperationQueue::endWorkers() {
    for (const auto& listed : liveQueues().alive()) {
        auto& state = *static_cast<State*>(listed.get());
        std::vector<std::thread> workers;
        {
            std::scoped_lock lock(state.mutex);
            // A queue still at work may wait for the caller's thread (an
            // answer it hands to the main loop): it keeps its workers.
            if (state.unfinishedLocked() != 0) {
                continue;
            }
            state.retiring = true;
            state.wakeAllWorkersLocked();
            workers.swap(state.workers);
        }
        for (auto& worker : workers) {
            if (worker.get_id() == std::this_thread::get_id()) {
                DispatchQueue::joinElsewhere(std::move(worker));
            } else {
                worker.join();
            }
        }
        std::scoped_lock lock(state.mutex);
        state.retiring = false;
    }
}

OperationQueue::~OperationQueue() {
    std::vector<std::shared_ptr<Operation>> abandoned;
    std::vector<std::thread> workers;
    {
        std::scoped_lock lock(state_->mutex);
        for (auto& [key, operation] : state_->queued) {
            operation->cancel();
            abandoned.push_back(std::move(operation));
        }
        state_->queued.clear();
        std::move(state_->cancelled.begin(), state_->cancelled.end(), std::back_inserter(abandoned));
        state_->cancelled.clear();
        state_->stopping = true;
        workers.swap(state_->workers);
        state_->wakeAllWorkersLocked();
    }
    for (auto& worker : workers) {
        // The last owner may let go of the queue inside one of its own operations.
        if (worker.get_id() == std::this_thread::get_id()) {
            DispatchQueue::joinElsewhere(std::move(worker));
        } else {
            worker.join();
        }
    }
    // So that whoever watches them sees them finish and their completion blocks run.
    for (auto& operation : abandoned) {
        operation->start();
    }
    std::scoped_lock lock(state_->mutex);
    state_->mainLoopWork.reset();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation) {
        return;
    }
    if (operation->isExecuting() || operation->isFinished()) {
        Log::warning("operation queue " + state_->name + ": an operation that already ran was added again");
        return;
    }
    std::scoped_lock lock(state_->mutex);
    const State::Key key{-static_cast<int>(operation->queuePriority()), state_->nextSequence++};
    state_->queued.emplace(key, std::move(operation));
    state_->updateMainLoopWorkLocked();
    state_->provideWorkersLocked(state_);
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(BlockOperation::make(std::move(block)));
}

std::size_t OperationQueue::maxConcurrentOperationCount() const {
    std::scoped_lock lock(state_->mutex);
    return state_->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(std::size_t count) {
    std::scoped_lock lock(state_->mutex);
    state_->maxConcurrent = std::max<std::size_t>(count, 1);
    state_->provideWorkersLocked(state_);
}

void OperationQueue::cancelAllOperations() {
    std::scoped_lock lock(state_->mutex);
    for (auto& [key, operation] : state_->queued) {
        operation->cancel();
        state_->cancelled.push_back(std::move(operation));
    }
    state_->queued.clear();
    for (auto& operation : state_->runningOperations) {
        operation->cancel();
    }
    state_->provideWorkersLocked(state_);
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(state_->mutex);
    state_->operationFinished.wait(lock, [this] { return state_->unfinishedLocked() == 0; });
}

void OperationQueue::setCountsAsMainLoopWork(bool counts) {
    std::scoped_lock lock(state_->mutex);
    state_->countsAsMainLoopWork = counts;
    state_->updateMainLoopWorkLocked();
}

std::size_t OperationQueue::operationCount() const {
    std::scoped_lock lock(state_->mutex);
    return state_->unfinishedLocked();
}

std::size_t OperationQueue::peakConcurrentOperationCount() const {
    std::scoped_lock lock(state_->mutex);
    return state_->peak;
}

const std::string& OperationQueue::name() const {
    return state_->name;
}

} // namespace fnd
