#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

namespace web {

// Bytes that several threads hold at once, kept near a capacity: each holder
// takes what it needs in steps and gives all of it back when it is done. A
// step that would pass the capacity waits until others have given back,
// except for the oldest holder, which may always go on: it finishes and gives
// back, so holders never wait on each other for ever, and the bytes held stay
// below the capacity plus what one holder may take.
//
// Thread-safe.
class ByteBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit ByteBudget(std::size_t capacity);
    ByteBudget(const ByteBudget&) = delete;
    ByteBudget& operator=(const ByteBudget&) = delete;

    // One holder's part, younger than every one before it; gives back what
    // it took when it goes.
    class Share {
    public:
        explicit Share(ByteBudget& budget);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // Takes `bytes` more, waiting while they do not fit. False when
        // `deadline` passes first or `giveUp` (polled now and then) says so;
        // nothing is taken then.
        [[nodiscard]] bool take(std::size_t bytes, Clock::time_point deadline,
                                const std::function<bool()>& giveUp = {});
        std::size_t taken() const { return taken_; }

    private:
        ByteBudget& budget_;
        std::uint64_t ticket_;
        std::size_t taken_ = 0;
    };

    std::size_t capacity() const { return capacity_; }
    // Held by all holders together now.
    std::size_t held() const;

private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable givenBack_;
    std::size_t held_ = 0;
    std::uint64_t nextTicket_ = 0;
    // The tickets of the holders there are, the oldest first.
    std::set<std::uint64_t> holders_;
};

} // namespace web
