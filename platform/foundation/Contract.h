#pragma once

#include <functional>
#include <string_view>

namespace fnd {

// What a caller promised and did not keep, as the failed condition's text
// and where it was checked.
struct ContractFailure {
    std::string_view condition;
    std::string_view file;
    int line = 0;
};

// Conditions a caller must keep. A broken one is a fault of ours, not of the
// data: tests fail on it (their support installs a handler that records a
// test failure), while the running application reports it through the log
// and goes on with the safe path that the checking code takes. Thread-safe.
class Contract {
public:
    using Handler = std::function<void(const ContractFailure&)>;

    // `holds`, after handing a failure to the handler when it is false, so
    // that the caller can recover: `if (!FND_CHECK(index < size)) return {};`
    static bool check(bool holds, std::string_view condition, std::string_view file, int line);

    // Replaces the handler and returns the one it replaces; an empty handler
    // brings back the default, which logs an error.
    static Handler setHandler(Handler handler);
};

} // namespace fnd

// Checks `condition` and carries its text into the report; evaluates to it.
#define FND_CHECK(condition)                                                                                 \
    ::fnd::Contract::check(static_cast<bool>(condition), #condition, __FILE__, __LINE__)
