/*
 * Passes reported faults to one process-wide handler, which starts as logFault and can be replaced
 * at run time.
 */
#include "platform/foundation/FaultReporter.h"

#include <filesystem>

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessHandler.h"

namespace fnd {

namespace {

void logFault(const Fault& fault) {
    // Keeps only the last path component: a/b/X.cpp is logged as X.cpp.
    const std::string fileName = std::filesystem::path(fault.file).filename().string();
    const char* kind = fault.kind == Fault::Kind::Assertion ? "assertion" : "error";
    Log::error(format("%s at %@:%d: %@", kind, fileName, fault.line, fault.message));
}

ProcessHandler<Fault>& installedFaultHandler() {
    // Never destroyed: faults may come from threads that outlive static destruction.
    static auto* handler = new ProcessHandler<Fault>(logFault);
    return *handler;
}

} // namespace

void FaultReporter::report(Fault::Kind kind, std::string_view file, int line, std::string message) {
    // The Fault only views the file text, so a handler that keeps it must copy that text unless it
    // is a literal like __FILE__.
    installedFaultHandler()(Fault{kind, file, line, std::move(message)});
}

FaultReporter::Handler FaultReporter::setHandler(Handler handler) {
    return installedFaultHandler().replace(std::move(handler));
}

} // namespace fnd
