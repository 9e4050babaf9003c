#pragma once

#include <memory>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAPIAlertGetAlertDevicesRequest;
class KRAlertDevice;

class KRAPIAlertGetAlertDevicesRequestDelegate {
public:
    virtual ~KRAPIAlertGetAlertDevicesRequestDelegate() = default;
    virtual void alertDevicesRequestSucceeded(KRAPIAlertGetAlertDevicesRequest&) {}
    virtual void alertDevicesRequestFailed() {}
};

// The account's alert devices, for a screen that finds this phone's device
// unknown (the session's own fetch of it failed): the device is asked for
// again, never taken from a cache.
class KRAPIAlertGetAlertDevicesRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIAlertGetAlertDevicesRequest>
    requestWithDelegate(const std::shared_ptr<KRAPIAlertGetAlertDevicesRequestDelegate>& delegate);

    // This phone's device in the reply; none unless the reply had status 0
    // and listed one.
    const std::shared_ptr<KRAlertDevice>& receivedDevice() const { return receivedDevice_; }
    // Hands the facade the device the reply listed, unless the user has
    // signed out meanwhile; whether it did. A list without this phone's
    // device leaves it unknown: alerts then reach no device.
    bool storeReceivedDevice() const;

protected:
    void main() override;
    void requestFinished() override;

private:
    std::shared_ptr<KRAlertDevice> receivedDevice_;
};
