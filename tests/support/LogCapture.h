#pragma once

#include <string>
#include <vector>

namespace velmora::test {

// Captures the console's lines (see fnd::Log::captureForTests) while it
// lives, starting from none; capture ends and the lines are dropped when it
// goes out of scope, however the test leaves it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
};

} // namespace velmora::test
