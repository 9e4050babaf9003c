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
    mutable std::mutex mutex;
    std::condition_variable workChanged;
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
    bool stopping = false;
    std::vector<std::thread> workers;

    std::size_t unfinishedLocked() const {
        return queued.size() + cancelled.size() + running + finishingCancelled;
    }

    bool hasWorkLocked() const { return !cancelled.empty() || (!queued.empty() && running < maxConcurrent); }

    void startWorkersAsNeededLocked(const std::shared_ptr<State>& self) {
        // One thread beyond the maximum may finish cancelled operations while
        // every slot is busy.
        const std::size_t wanted =
            std::min(maxConcurrent, running + queued.size()) + (cancelled.empty() ? 0 : 1);
        while (workers.size() < wanted) {
            try {
                workers.emplace_back([self] { self->workLoop(); });
            } catch (const std::exception& error) {
                Log::error("operation queue " + name + ": cannot start a thread: " + error.what());
                return;
            }
        }
    }

    void workLoop() {
        DispatchQueue::setCurrentThreadName(name);
        std::unique_lock lock(mutex);
        for (;;) {
            workChanged.wait(lock, [this] { return stopping || hasWorkLocked(); });
            if (stopping) {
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
        workChanged.notify_all();
        operationFinished.notify_all();
    }
};

OperationQueue::OperationQueue(std::string name, std::size_t maxConcurrentOperationCount)
    : state_(std::make_shared<State>(std::move(name), maxConcurrentOperationCount)) {}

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
        state_->workChanged.notify_all();
    }
    for (auto& worker : workers) {
        // The last owner may let go of the queue inside one of its own operations.
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();
        } else {
            worker.join();
        }
    }
    // So that whoever watches them sees them finish and their completion blocks run.
    for (auto& operation : abandoned) {
        operation->start();
    }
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
    state_->startWorkersAsNeededLocked(state_);
    state_->workChanged.notify_all();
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
    state_->startWorkersAsNeededLocked(state_);
    state_->workChanged.notify_all();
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
    state_->startWorkersAsNeededLocked(state_);
    state_->workChanged.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(state_->mutex);
    state_->operationFinished.wait(lock, [this] { return state_->unfinishedLocked() == 0; });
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
