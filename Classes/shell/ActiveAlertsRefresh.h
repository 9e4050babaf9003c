#pragma once

#include <memory>
#include <optional>

#include "Classes/server/KRAPISpotGetSpotSetByActiveAlertsRequest.h"

namespace fnd {
class Timer;
}

// The server's active alerts asked for again on each push with a badge: one
// request at a time and at most one per kSpacingSeconds, and the pushes that
// come meanwhile folded into one more request when both allow (the state may
// have changed since the last one was asked), however many they are. The
// spacing holds the fold together when the server answers at once, as it
// does when it refuses. A guest has no alerts to ask for: no request is made
// while the user is one. The reply goes to the receiver, when there is one,
// as the request's delegate.
//
// Main thread only.
class ActiveAlertsRefresh : public KRSpotSetRequestDelegate,
                            public std::enable_shared_from_this<ActiveAlertsRefresh> {
public:
    ~ActiveAlertsRefresh() override;

    // The reply is kept this long: a request that came sooner after the last
    // would be answered from the cache, or, when that failed, ask a server
    // that has just failed.
    static constexpr double kSpacingSeconds = KRAPISpotGetSpotSetByActiveAlertsRequest::kSecondsToCache;

    void request(std::weak_ptr<KRSpotSetRequestDelegate> receiver);
    bool isRunning() const { return static_cast<bool>(running_); }

    void spotSetRequestSucceeded(KRAPISpotRequest& request) override;
    void spotSetRequestFailed() override;

private:
    void startWhenDue();
    void start();
    void finished();

    std::shared_ptr<KRAPISpotGetSpotSetByActiveAlertsRequest> running_;
    bool askAgain_ = false;
    // On the monotonic clock.
    std::optional<double> lastStart_;
    // Runs startWhenDue() once the spacing since the last start is over.
    std::shared_ptr<fnd::Timer> due_;
    std::weak_ptr<KRSpotSetRequestDelegate> receiver_;
};
