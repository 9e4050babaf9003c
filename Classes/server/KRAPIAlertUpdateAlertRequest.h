#pragma once

#include <memory>

#include "Classes/server/KRAPIAlertRequest.h"

class KRAPIAlertUpdateAlertRequestDelegate {
public:
    virtual ~KRAPIAlertUpdateAlertRequestDelegate() = default;
    virtual void alertUpdateAlertProcessed() {}
};

// Sends an edited alert. Any reply counts as done; a failed transfer calls
// nothing.
class KRAPIAlertUpdateAlertRequest : public KRAPIAlertRequest {
public:
    using KRAPIAlertRequest::KRAPIAlertRequest;
    static std::shared_ptr<KRAPIAlertUpdateAlertRequest>
    requestWithAlert(std::shared_ptr<KRAlert> alert,
                     const std::shared_ptr<KRAPIAlertUpdateAlertRequestDelegate>& delegate);

protected:
    void main() override;
};
