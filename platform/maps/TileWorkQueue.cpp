/*
 * Runs submitted jobs on a few drain loops that it starts on the global high-priority queue.
 * submit() stores the job and starts a loop only while fewer than maxThreads_ run; each drain()
 * takes jobs until none is left and then ends. One mutex guards the jobs and both counters:
 * running_ counts the loops, busy_ the jobs being run.
 */
#include "platform/maps/TileWorkQueue.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"

namespace maps {

TileWorkQueue& TileWorkQueue::shared() {
    // Never destroyed: drawing threads may still be at work while the
    // process exits.
    static TileWorkQueue* queue = new TileWorkQueue;
    return *queue;
}

TileWorkQueue::TileWorkQueue()
    : maxThreads_(std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4)) {}

void TileWorkQueue::submit(std::function<void()> job) {
    {
        std::scoped_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        if (running_ >= maxThreads_) {
            return;
        }
        ++running_;
    }
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High).async([this] { drain(); });
}

std::size_t TileWorkQueue::pendingCount() const {
    std::scoped_lock lock(mutex_);
    return jobs_.size() + busy_;
}

void TileWorkQueue::drain() {
    for (;;) {
        std::function<void()> job;
        {
            std::scoped_lock lock(mutex_);
            if (jobs_.empty()) {
                // Leaving the count under the lock that saw the list empty loses no job: a later
                // submit() finds the lower count and can start a loop.
                --running_;
                return;
            }
            job = std::move(jobs_.back());
            jobs_.pop_back();
            // Counted under the lock that removed the job, so pendingCount() never misses one
            // between waiting and running.
            ++busy_;
        }
        // An exception that left the loop would skip both decrements and use up a thread's place
        // for good.
        try {
            job();
        } catch (const std::exception& error) {
            fnd::Log::error(std::string("map drawing job failed: ") + error.what());
        } catch (...) {
            fnd::Log::error("map drawing job failed");
        }
        std::scoped_lock lock(mutex_);
        --busy_;
    }
}

} // namespace maps
