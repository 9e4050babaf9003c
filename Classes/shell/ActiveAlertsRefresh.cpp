/*
 * Turns requests for the active alerts into spaced server calls. request() records that an ask is
 * wanted, startWhenDue() starts it at once or sets a timer, and an accepted reply ends in
 * finished(), which tries startWhenDue() again for asks that came meanwhile. The object must be
 * owned by a shared_ptr, since the timer and the request use weak_from_this() and
 * shared_from_this().
 */
#include "Classes/shell/ActiveAlertsRefresh.h"

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotGetSpotSetByActiveAlertsRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"

namespace {

// Alerts belong to an account.
bool isGuest() {
    return KRAPI::sharedKRAPI()->accessLevel() == 0;
}

} // namespace

ActiveAlertsRefresh::~ActiveAlertsRefresh() {
    if (due_) {
        due_->invalidate();
    }
}

void ActiveAlertsRefresh::request(std::weak_ptr<KRSpotSetRequestDelegate> receiver) {
    // The latest receiver replaces the earlier one, even for a reply already under way.
    receiver_ = std::move(receiver);
    if (isGuest()) {
        return;
    }
    askAgain_ = true;
    startWhenDue();
}

void ActiveAlertsRefresh::startWhenDue() {
    if (!askAgain_ || running_ || due_) {
        return;
    }
    const double now = fnd::Clock::monotonic();
    // With a spacing of 60, say, and a start 45 seconds ago, the wait is 15; the first request
    // waits 0.
    const double wait = lastStart_ ? *lastStart_ + kSpacingSeconds - now : 0;
    if (wait <= 0) {
        start();
        return;
    }
    due_ = fnd::MainLoop::main().scheduleOnce(wait, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            // Cleared first, because startWhenDue() returns at once while due_ is set.
            self->due_.reset();
            self->startWhenDue();
        }
    });
}

void ActiveAlertsRefresh::start() {
    // Dropped before the guest check, so a sign-out leaves no old ask pending.
    askAgain_ = false;
    // The user may have signed out since the push came.
    if (isGuest()) {
        return;
    }
    lastStart_ = fnd::Clock::monotonic();
    running_ = KRAPISpotGetSpotSetByActiveAlertsRequest::requestWithDelegate(
        std::static_pointer_cast<KRSpotSetRequestDelegate>(shared_from_this()));
}

void ActiveAlertsRefresh::spotSetRequestSucceeded(KRAPISpotRequest& request) {
    if (&request != running_.get()) {
        return;
    }
    if (const auto receiver = receiver_.lock()) {
        receiver->spotSetRequestSucceeded(request);
    }
    finished();
}

void ActiveAlertsRefresh::spotSetRequestFailed() {
    if (const auto receiver = receiver_.lock()) {
        receiver->spotSetRequestFailed();
    }
    finished();
}

void ActiveAlertsRefresh::finished() {
    running_.reset();
    startWhenDue();
}
