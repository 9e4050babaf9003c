/*
 * Each Share puts a ticket in an ordered set when made and removes it, with its bytes, when
 * destroyed; take() lets the smallest ticket past the capacity, all under one mutex.
 */
#include "platform/web/ByteBudget.h"

#include <algorithm>

namespace web {

namespace {

// How often a waiting holder asks whether it should give up.
constexpr auto kGiveUpCheck = std::chrono::milliseconds(250);

} // namespace

ByteBudget::ByteBudget(std::size_t capacity) : capacity_(capacity) {}

ByteBudget::Share::Share(ByteBudget& budget) : budget_(budget) {
    std::scoped_lock lock(budget_.mutex_);
    ticket_ = budget_.nextTicket_++;
    budget_.holders_.insert(ticket_);
}

std::size_t ByteBudget::held() const {
    std::scoped_lock lock(mutex_);
    return held_;
}

ByteBudget::Share::~Share() {
    {
        std::scoped_lock lock(budget_.mutex_);
        budget_.held_ -= taken_;
        budget_.holders_.erase(ticket_);
    }
    // Another holder may have become the oldest, as well as found room.
    budget_.givenBack_.notify_all();
}

bool ByteBudget::Share::take(std::size_t bytes, Clock::time_point deadline,
                             const std::function<bool()>& giveUp) {
    std::unique_lock lock(budget_.mutex_);
    const auto fits = [&] {
        // With a capacity of 100 and 90 held, 20 more must wait unless this ticket is the
        // smallest; the set contains at least this one.
        return budget_.held_ + bytes <= budget_.capacity_ || *budget_.holders_.begin() == ticket_;
    };
    while (!fits()) {
        const auto now = Clock::now();
        // giveUp runs with the mutex held, so it must not call held() or use this budget's shares.
        if (now >= deadline || (giveUp && giveUp())) {
            return false;
        }
        budget_.givenBack_.wait_until(lock, std::min(deadline, now + kGiveUpCheck));
    }
    budget_.held_ += bytes;
    taken_ += bytes;
    return true;
}

} // namespace web
