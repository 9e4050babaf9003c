#pragma once

#include <memory>

#include "Classes/server/KRAPISpotRequest.h"

class KRAPISpotGetSpotSetByActiveAlertsRequest;

// The server's active alerts asked for again on each push with a badge: one
// request at a time, and the pushes that come while it runs folded into one
// more request after it (the state may have changed since the running one
// was asked), however many they are. The reply goes to the receiver, when
// there is one, as the request's delegate.
//
// Main thread only.
class ActiveAlertsRefresh : public KRSpotSetRequestDelegate,
                            public std::enable_shared_from_this<ActiveAlertsRefresh> {
public:
    void request(std::weak_ptr<KRSpotSetRequestDelegate> receiver);
    bool isRunning() const { return static_cast<bool>(running_); }

    void spotSetRequestSucceeded(KRAPISpotRequest& request) override;
    void spotSetRequestFailed() override;

private:
    void start();
    void finished();

    std::shared_ptr<KRAPISpotGetSpotSetByActiveAlertsRequest> running_;
    bool askAgain_ = false;
    std::weak_ptr<KRSpotSetRequestDelegate> receiver_;
};
