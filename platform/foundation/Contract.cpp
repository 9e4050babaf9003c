/*
 * Hands a broken condition to one process-wide handler and gives the result back to the caller,
 * who then takes the safe path. A condition that holds returns before the handler is touched.
 */
#include "platform/foundation/Contract.h"

#include <filesystem>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessHandler.h"

namespace fnd {

namespace {

void logFailure(const ContractFailure& failure) {
    // __FILE__ may carry the whole build path; the log gets its last part.
    const std::string fileName = std::filesystem::path(failure.file).filename().string();
    Log::error("contract broken at " + fileName + ":" + std::to_string(failure.line) + ": " +
               std::string(failure.condition));
}

ProcessHandler<ContractFailure>& installedHandler() {
    // Never destroyed: checks may run on threads that outlive static destruction.
    static auto* handler = new ProcessHandler<ContractFailure>(logFailure);
    return *handler;
}

} // namespace

bool Contract::check(bool holds, std::string_view condition, std::string_view file, int line) {
    if (holds) {
        return true;
    }
    // The failure holds views of the caller's texts, so a handler that keeps it beyond the call
    // must copy them.
    installedHandler()(ContractFailure{condition, file, line});
    return false;
}

Contract::Handler Contract::setHandler(Handler handler) {
    return installedHandler().replace(std::move(handler));
}

} // namespace fnd
