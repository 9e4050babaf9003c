#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAlert;

class KRAPIAlertChangeAlertStatusRequestDelegate {
public:
    virtual ~KRAPIAlertChangeAlertStatusRequestDelegate() = default;
    virtual void alertChangeAlertStatusProcessed() {}
};

// Switches an alert on or off. Any reply counts as done; a failed transfer
// calls nothing.
class KRAPIAlertChangeAlertStatusRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    // Takes the alert's id and its enabled flag as they are now.
    static std::shared_ptr<KRAPIAlertChangeAlertStatusRequest>
    requestWithAlert(const std::shared_ptr<KRAlert>& alert,
                     const std::shared_ptr<KRAPIAlertChangeAlertStatusRequestDelegate>& delegate);

    std::uint64_t alertID() const { return alertID_; }
    void setAlertID(std::uint64_t alertID) { alertID_ = alertID; }
    bool alertEnabled() const { return alertEnabled_; }
    void setAlertEnabled(bool enabled) { alertEnabled_ = enabled; }

protected:
    void main() override;

private:
    std::uint64_t alertID_ = 0;
    bool alertEnabled_ = false;
};
