#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/Format.h"

namespace fnd {

// Something a library noticed that its owner wants to hear of: a broken
// precondition the library recovers from, or a failure it caught.
struct Fault {
    enum class Kind { Assertion, Error };
    Kind kind = Kind::Error;
    std::string_view file;
    int line = 0;
    std::string message;
};

// Where the libraries below the application send their faults. Unlike a
// broken contract, a fault is expected to happen now and then (a test may
// provoke one on purpose): it goes to the installed handler, which the
// application points at its own reporting; without one, to the log as an
// error. Thread-safe.
class FaultReporter {
public:
    using Handler = std::function<void(const Fault&)>;

    static void report(Fault::Kind kind, std::string_view file, int line, std::string message);

    // Replaces the handler and returns the one it replaces; an empty handler
    // brings back the default, which logs an error.
    static Handler setHandler(Handler handler);
};

} // namespace fnd

// A fault with the reporting file and line; the message is built by format().
#define FND_REPORT_ASSERT(...)                                                                               \
    ::fnd::FaultReporter::report(::fnd::Fault::Kind::Assertion, __FILE__, __LINE__,                          \
                                 ::fnd::format(__VA_ARGS__))
#define FND_REPORT_ERROR(...)                                                                                \
    ::fnd::FaultReporter::report(::fnd::Fault::Kind::Error, __FILE__, __LINE__, ::fnd::format(__VA_ARGS__))
