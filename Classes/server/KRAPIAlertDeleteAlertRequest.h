/*
 * Declares the delete request and its delegate; the request carries nothing but an alert id.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAlert;

class KRAPIAlertDeleteAlertRequestDelegate {
public:
    virtual ~KRAPIAlertDeleteAlertRequestDelegate() = default;
    // Receives no argument, so a delegate with several deletions under way cannot tell from the
    // call which one finished.
    virtual void alertDeleteAlertProcessed() {}
};

// Deletes an alert. Any reply counts as done; a failed transfer calls
// nothing.
class KRAPIAlertDeleteAlertRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIAlertDeleteAlertRequest>
    requestWithAlert(const std::shared_ptr<KRAlert>& alert,
                     const std::shared_ptr<KRAPIAlertDeleteAlertRequestDelegate>& delegate);

    std::uint64_t alertID() const { return alertID_; }
    // Counts only until main() reads the id; requestWithAlert() returns a request that is already
    // queued and may have run.
    void setAlertID(std::uint64_t alertID) { alertID_ = alertID; }

protected:
    void main() override;

private:
    std::uint64_t alertID_ = 0;
};
