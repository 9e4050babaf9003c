#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace web {

// The console lines about refusals of one kind, which may come as fast as
// whoever is refused likes: the first is said at once, then at most one line
// in each stretch of `interval`, with how many came since the last line.
//
// Thread-safe.
class RefusalReport {
public:
    RefusalReport(std::string what, std::chrono::steady_clock::duration interval)
        : what_(std::move(what)), interval_(interval) {}

    // One more refusal; `detail` (an address, say) follows `what` on a line
    // that is said.
    void note(std::string_view detail = {});

private:
    const std::string what_;
    const std::chrono::steady_clock::duration interval_;
    std::mutex mutex_;
    std::optional<std::chrono::steady_clock::time_point> lastLine_;
    unsigned sinceLine_ = 0;
};

} // namespace web
