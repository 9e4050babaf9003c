#pragma once

#include <cstddef>

namespace velmora::test {

// How far the process's resident memory rose above where it stood when the
// measure began (Linux's peak resident set, reset through
// /proc/self/clear_refs). It counts every thread, so tests that use it run
// nothing else at the same time.
class PeakMemory {
public:
    PeakMemory();
    // Bytes above the start at the highest point so far; 0 when the system
    // does not tell.
    std::size_t riseBytes() const;
    // Whether the peak could be reset and read here.
    bool available() const { return available_; }

private:
    std::size_t startBytes_ = 0;
    bool available_ = false;
};

} // namespace velmora::test
