#include "platform/foundation/FaultReporter.h"

#include <filesystem>
#include <mutex>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

void logFault(const Fault& fault) {
    const std::string fileName = std::filesystem::path(fault.file).filename().string();
    const char* kind = fault.kind == Fault::Kind::Assertion ? "assertion" : "error";
    Log::error(format("%s at %@:%d: %@", kind, fileName, fault.line, fault.message));
}

std::mutex& faultHandlerLock() {
    static std::mutex lock;
    return lock;
}

FaultReporter::Handler& installedFaultHandler() {
    // Never destroyed: faults may come from threads that outlive static destruction.
    static auto* handler = new FaultReporter::Handler(logFault);
    return *handler;
}

} // namespace

void FaultReporter::report(Fault::Kind kind, std::string_view file, int line, std::string message) {
    Handler handler;
    {
        std::scoped_lock guard(faultHandlerLock());
        handler = installedFaultHandler();
    }
    handler(Fault{kind, file, line, std::move(message)});
}

FaultReporter::Handler FaultReporter::setHandler(Handler handler) {
    std::scoped_lock guard(faultHandlerLock());
    Handler previous = std::move(installedFaultHandler());
    installedFaultHandler() = handler ? std::move(handler) : Handler(logFault);
    return previous;
}

} // namespace fnd
