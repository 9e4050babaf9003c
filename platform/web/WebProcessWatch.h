#pragma once

#include <cstddef>
#include <memory>

namespace web {

// Ends, from outside, a child process that holds more memory than its bound.
// The engine bounds its web process from within, but measures it on that
// process's main thread, which a page's script that never yields holds
// while it takes memory without end; this watch has a thread of its own
// that looks at each watched process's own resident memory (what it shares
// with no file) every kPollMilliseconds, and kills a process past the
// bound.
//
// Thread-safe.
class WebProcessWatch {
public:
    static constexpr int kPollMilliseconds = 20;

    explicit WebProcessWatch(std::size_t limitBytes);
    // The watch's thread ends soon after.
    ~WebProcessWatch();
    WebProcessWatch(const WebProcessWatch&) = delete;
    WebProcessWatch& operator=(const WebProcessWatch&) = delete;

    // Watches `pid`, a child of this process, until it ends. The first call
    // starts the watch's thread.
    void watch(int pid);
    // Whether the watch ended `pid` for holding too much memory.
    bool endedForMemory(int pid) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace web
