#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAlert;

// Base of the requests that send a whole alert (add and update): the alert's
// server form goes beside the method's own parameters.
class KRAPIAlertRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    // This phone's alert device as the facade holds it; 0 when there is none.
    static std::uint64_t iphoneAlertDeviceID();

    // Adds the alert's server form to the parameters and sets the address. A
    // missing alert or device is reported; the call is still made.
    void setURLForAlertServiceMethod(std::string_view method, fnd::Value& parameters);

    // The alert object itself, read when the queue runs the request.
    const std::shared_ptr<KRAlert>& alert() const { return alert_; }
    void setAlert(std::shared_ptr<KRAlert> alert) { alert_ = std::move(alert); }
    std::uint64_t alertDeviceID() const { return alertDeviceID_; }
    void setAlertDeviceID(std::uint64_t deviceID) { alertDeviceID_ = deviceID; }

private:
    std::shared_ptr<KRAlert> alert_;
    std::uint64_t alertDeviceID_ = 0;
};
