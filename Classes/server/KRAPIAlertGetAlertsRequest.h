#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAPIAlertGetAlertsRequest;
class KRAlert;

class KRAPIAlertGetAlertsRequestDelegate {
public:
    virtual ~KRAPIAlertGetAlertsRequestDelegate() = default;
    virtual void alertListRequestSucceeded(KRAPIAlertGetAlertsRequest&) {}
    virtual void alertListRequestFailed() {}
};

// The account's alerts that reach this phone.
class KRAPIAlertGetAlertsRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIAlertGetAlertsRequest>
    requestWithDelegate(const std::shared_ptr<KRAPIAlertGetAlertsRequestDelegate>& delegate);

    // This phone's alert device, 0 when it has none.
    std::uint64_t alertDeviceID() const { return alertDeviceID_; }
    void setAlertDeviceID(std::uint64_t deviceID) { alertDeviceID_ = deviceID; }
    // The alerts whose "alert_devices" hold alertDeviceID, in reply order;
    // empty unless the reply had status 0.
    const std::vector<std::shared_ptr<KRAlert>>& receivedAlerts() const { return receivedAlerts_; }

protected:
    void main() override;
    void requestFinished() override;

private:
    void readAlerts();
    bool reachesThisDevice(const fnd::Value& entry) const;

    std::uint64_t alertDeviceID_ = 0;
    std::vector<std::shared_ptr<KRAlert>> receivedAlerts_;
};
