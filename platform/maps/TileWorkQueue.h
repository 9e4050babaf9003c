#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace maps {

// The map's drawing threads: base-map tiles and overlay tiles are drawn here,
// off the main thread. The newest job runs first, so that a map that moves
// on gets what it shows now before what it showed a moment ago.
//
// Thread-safe. Lives for the whole process, so that a job still running at
// exit finds it.
class TileWorkQueue {
public:
    static TileWorkQueue& shared();

    void submit(std::function<void()> job);
    // Jobs waiting or running.
    std::size_t pendingCount() const;

private:
    TileWorkQueue();
    void drain();

    mutable std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    std::size_t running_ = 0;
    std::size_t busy_ = 0;
    std::size_t maxThreads_;
};

} // namespace maps
