#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Operation.h"

namespace fnd {

// Runs operations on its own worker threads, at most maxConcurrentOperationCount
// at once. Higher priorities start first (the priority an operation has when
// it is added); within one priority, operations start in the order they were
// added. The queue keeps each operation alive until it has finished.
// Threads start when work needs them, up to the maximum, and stay until the
// queue is destroyed. Every function is thread-safe.
class OperationQueue {
public:
    explicit OperationQueue(std::string name = {}, std::size_t maxConcurrentOperationCount = 1);
    // Cancels what is queued and waits for what is running. Queued operations
    // then finish without running main().
    ~OperationQueue();

    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> operation);
    void addOperationWithBlock(std::function<void()> block);

    std::size_t maxConcurrentOperationCount() const;
    // At least 1.
    void setMaxConcurrentOperationCount(std::size_t count);

    // Marks every queued and running operation cancelled. Queued ones finish
    // without running main(), without waiting for a free slot; running ones
    // see isCancelled().
    void cancelAllOperations();
    // Blocks until every operation added so far has finished. The caller must
    // not hold up what the operations wait for: on the main thread, operations
    // may post() to the main loop but must not performOnMainAndWait(); tests
    // pump the main loop instead of waiting. Never call it from one of this
    // queue's own operations.
    void waitUntilAllOperationsAreFinished();

    // Whether the queue's operations count as the main loop's work in flight
    // (MainLoop::workInFlight) from when they are added until they have
    // finished: for queues whose operations answer on the main loop, so that
    // whoever waits for the application to be at rest also waits for an
    // operation still queued behind others. Off unless set.
    void setCountsAsMainLoopWork(bool counts);

    // Operations added and not yet finished.
    std::size_t operationCount() const;
    // The most that have ever run at once; tests check the maximum with it.
    std::size_t peakConcurrentOperationCount() const;

    const std::string& name() const;

    // For the end of a process: the workers of every queue with nothing
    // left to do end and are joined, with what they kept for their thread
    // (see DispatchQueue::endWorkers). Queues go on with new workers for
    // what comes later.
    static void endWorkers();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace fnd
