#include "platform/foundation/Contract.h"

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

void logFailure(const ContractFailure& failure) {
    const std::string fileName = std::filesystem::path(failure.file).filename().string();
    Log::error("contract broken at " + fileName + ":" + std::to_string(failure.line) + ": " +
               std::string(failure.condition));
}

std::mutex& handlerLock() {
    static std::mutex lock;
    return lock;
}

Contract::Handler& installedHandler() {
    // Never destroyed: checks may run on threads that outlive static destruction.
    static auto* handler = new Contract::Handler(logFailure);
    return *handler;
}

} // namespace

bool Contract::check(bool holds, std::string_view condition, std::string_view file, int line) {
    if (holds) {
        return true;
    }
    Handler handler;
    {
        std::scoped_lock guard(handlerLock());
        handler = installedHandler();
    }
    handler(ContractFailure{condition, file, line});
    return false;
}

Contract::Handler Contract::setHandler(Handler handler) {
    std::scoped_lock guard(handlerLock());
    Handler previous = std::move(installedHandler());
    installedHandler() = handler ? std::move(handler) : Handler(logFailure);
    return previous;
}

} // namespace fnd
