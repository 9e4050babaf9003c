#pragma once

#include <cstdint>
#include <deque>

namespace web {

// What a web view has loaded over the last stretch of time: amounts noted
// with the time they came, summed over a window that ends now. Amounts that
// come within the same second are kept as one, so that a page trickling
// its parts in tiny pieces keeps no more than one entry a second.
class LoadWindow {
public:
    // `bytes` more at `now` (seconds on a clock that never goes back).
    void add(std::uint64_t bytes, double now);
    // What came in the `seconds` up to `now`; older amounts are let go.
    std::uint64_t total(double now, double seconds);

private:
    struct Amount {
        double second;
        std::uint64_t bytes;
    };
    std::deque<Amount> amounts_;
    std::uint64_t total_ = 0;
};

} // namespace web
