/*
 * Tells stale replies apart by comparing a shared generation number with the one each ticket was
 * issued at. The scope owns the counter and tickets hold it weakly, so renewing makes older
 * tickets mismatch and destroying the scope makes them expire. Operations are held weakly too, so
 * tracking one does not prolong its life.
 */
#include "platform/foundation/ReplyScope.h"

#include <algorithm>

#include "platform/foundation/Operation.h"

namespace fnd {

bool ReplyScope::Ticket::isCurrent() const {
    const auto generation = generation_.lock();
    return generation && generation->load() == issued_;
}

ReplyScope::ReplyScope() : generation_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

ReplyScope::~ReplyScope() {
    cancelTracked();
}

void ReplyScope::renew() {
    // Goes before the cancelling, so that a reply run during cancel() already finds its ticket
    // stale.
    ++*generation_;
    cancelTracked();
}

ReplyScope::Ticket ReplyScope::ticket() const {
    return Ticket(generation_, generation_->load());
}

void ReplyScope::track(const std::shared_ptr<Operation>& operation) {
    if (!operation) {
        return;
    }
    // A long-lived scope that never renews would otherwise keep a record of
    // every operation it ever started.
    std::erase_if(tracked_, [](const std::weak_ptr<Operation>& tracked) {
        const auto alive = tracked.lock();
        return !alive || alive->isFinished();
    });
    tracked_.push_back(operation);
}

void ReplyScope::cancelTracked() {
    for (const auto& tracked : tracked_) {
        if (const auto operation = tracked.lock()) {
            operation->cancel();
        }
    }
    tracked_.clear();
}

} // namespace fnd
