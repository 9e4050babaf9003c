/*
 * Carries an operation through its single run on the thread that calls start(): main(), then
 * operationDidFinish(), then the completion block. Exceptions from each step are logged, so the
 * later steps still run. An operation cancelled before its start skips main() but finishes like
 * the others.
 */
#include "platform/foundation/Operation.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

template <typename Function> void runReportingExceptions(const char* what, Function&& function) {
    try {
        function();
    } catch (const std::exception& error) {
        Log::error(std::string("operation: ") + what + " threw: " + error.what());
    } catch (...) {
        Log::error(std::string("operation: ") + what + " threw an unknown exception");
    }
}

} // namespace

void Operation::start() {
    // The exchange lets one caller through, even when several threads call start() together.
    if (started_.exchange(true)) {
        return;
    }
    if (!cancelled_) {
        runMain();
    }
    finished_ = true;
    runReportingExceptions("operationDidFinish()", [this] { operationDidFinish(); });
    runCompletionBlock();
}

void Operation::runMain() {
    executing_ = true;
    runReportingExceptions("main()", [this] { main(); });
    executing_ = false;
}

void Operation::runCompletionBlock() {
    std::function<void()> block;
    {
        std::scoped_lock lock(completionMutex_);
        // Taken out under the mutex and called without it, so the block may itself call
        // setCompletionBlock().
        block = std::move(completion_);
        completion_ = nullptr;
    }
    if (block) {
        runReportingExceptions("the completion block", block);
    }
}

void Operation::cancel() {
    // Only sets the flag; a main() already running is not interrupted.
    cancelled_ = true;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::scoped_lock lock(completionMutex_);
    completion_ = std::move(block);
}

std::shared_ptr<BlockOperation> BlockOperation::make(std::function<void()> block) {
    return fnd::make<BlockOperation>(std::move(block));
}

void BlockOperation::main() {
    if (block_) {
        block_();
    }
}

} // namespace fnd
