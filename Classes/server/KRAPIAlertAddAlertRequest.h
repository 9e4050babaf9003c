#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRAPIAlertRequest.h"

class KRSpot;

class KRAPIAlertAddAlertRequestDelegate {
public:
    virtual ~KRAPIAlertAddAlertRequestDelegate() = default;
    virtual void alertAddAlertProcessed() {}
};

// Stores a new alert on a spot, in the active profile, for this phone. Any
// reply counts as done; a failed transfer calls nothing.
class KRAPIAlertAddAlertRequest : public KRAPIAlertRequest {
public:
    using KRAPIAlertRequest::KRAPIAlertRequest;
    static std::shared_ptr<KRAPIAlertAddAlertRequest>
    requestWithAlert(std::shared_ptr<KRAlert> alert, const std::shared_ptr<KRSpot>& spot,
                     const std::shared_ptr<KRAPIAlertAddAlertRequestDelegate>& delegate);

    std::uint64_t spotID() const { return spotID_; }
    void setSpotID(std::uint64_t spotID) { spotID_ = spotID; }
    std::uint64_t profileID() const { return profileID_; }
    void setProfileID(std::uint64_t profileID) { profileID_ = profileID; }

protected:
    void main() override;

private:
    std::uint64_t spotID_ = 0;
    std::uint64_t profileID_ = 0;
};
