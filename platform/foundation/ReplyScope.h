#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace fnd {

class Operation;

// Owned by whoever starts work whose answer comes back later (a screen, a
// layer of a screen). A reply bound to the scope runs only if the scope has
// been neither renewed nor destroyed since the reply was bound, so an answer
// that comes back after its purpose has gone (another region, another mode,
// another alert, a closed screen) is dropped instead of landing on state
// that has moved on. Operations tracked by the scope are cancelled when it
// renews or dies.
//
// Main thread only; tickets may be copied and asked on any thread.
class ReplyScope {
public:
    // Whether a reply bound at one moment may still run.
    class Ticket {
    public:
        Ticket() = default;
        // Thread-safe.
        bool isCurrent() const;

    private:
        friend class ReplyScope;
        Ticket(std::weak_ptr<const std::atomic<std::uint64_t>> generation, std::uint64_t issued)
            : generation_(std::move(generation)), issued_(issued) {}
        std::weak_ptr<const std::atomic<std::uint64_t>> generation_;
        std::uint64_t issued_ = 0;
    };

    ReplyScope();
    // Drops every pending reply and cancels what is tracked.
    ~ReplyScope();
    ReplyScope(const ReplyScope&) = delete;
    ReplyScope& operator=(const ReplyScope&) = delete;

    // Drops every reply bound so far and cancels what is tracked: what
    // starts from now on is for the scope's new purpose.
    void renew();

    // The present moment's ticket: current until the next renew().
    Ticket ticket() const;

    // `reply`, made to do nothing once the scope renews or dies. The result
    // takes the same arguments as `reply` and may be copied to any thread,
    // but must be called on the main thread.
    template <class Reply> auto bind(Reply reply) const {
        return [ticket = ticket(), reply = std::move(reply)](auto&&... arguments) mutable {
            if (ticket.isCurrent()) {
                reply(std::forward<decltype(arguments)>(arguments)...);
            }
        };
    }

    // An operation started for the scope's present purpose: cancelled when
    // the scope renews or dies, unless it has finished by then.
    void track(const std::shared_ptr<Operation>& operation);

private:
    void cancelTracked();

    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
    std::vector<std::weak_ptr<Operation>> tracked_;
};

} // namespace fnd
