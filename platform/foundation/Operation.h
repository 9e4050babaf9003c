#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/Passkey.h"

namespace fnd {

enum class QueuePriority { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

// A unit of work that an OperationQueue runs on one of its threads.
// Subclasses override main(); it runs synchronously on the worker thread and
// the operation is finished when main() returns. An exception that leaves
// main() is reported on the console and ends the operation.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    explicit Operation(fnd::Passkey) {}
    virtual ~Operation() = default;

    // Called by the queue on a worker thread. Skips main() when cancelled.
    // Only the first call does anything.
    void start();

    // Thread-safe. A running main() should look at isCancelled() and return early.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const { return executing_.load(); }
    bool isFinished() const { return finished_.load(); }

    // Read by the queue when the operation is added.
    QueuePriority queuePriority() const { return priority_.load(); }
    void setQueuePriority(QueuePriority priority) { priority_ = priority; }

    // Runs once on the worker thread right after the operation finished,
    // cancelled or not, and is released afterwards.
    void setCompletionBlock(std::function<void()> block);

protected:
    virtual void main() = 0;
    // Runs on the worker thread once the operation counts as finished and
    // before the completion block: the place to hand results to another
    // thread, since the queue already knows this worker is about to be free.
    virtual void operationDidFinish() {}

private:
    void runMain();
    void runCompletionBlock();

    std::atomic<bool> started_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<QueuePriority> priority_{QueuePriority::Normal};
    std::mutex completionMutex_;
    std::function<void()> completion_;
};

// An operation made from a function.
class BlockOperation : public Operation {
public:
    static std::shared_ptr<BlockOperation> make(std::function<void()> block);
    explicit BlockOperation(fnd::Passkey key, std::function<void()> block)
        : Operation(key), block_(std::move(block)) {}

protected:
    void main() override;

private:
    std::function<void()> block_;
};

} // namespace fnd
