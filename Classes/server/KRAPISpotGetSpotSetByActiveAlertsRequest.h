#pragma once

#include <memory>

#include "Classes/server/KRAPISpotRequest.h"

// The spots whose alerts fire now for the account's phones. Alerts change
// faster than readings are refreshed, so the reply is kept for a minute only.
class KRAPISpotGetSpotSetByActiveAlertsRequest : public KRAPISpotRequest {
public:
    using KRAPISpotRequest::KRAPISpotRequest;
    static constexpr double kSecondsToCache = 60;

    static std::shared_ptr<KRAPISpotGetSpotSetByActiveAlertsRequest>
    requestWithDelegate(const std::shared_ptr<KRSpotSetRequestDelegate>& delegate);

protected:
    void main() override;
    void requestFinished() override;
};
