#pragma once

#include <memory>
#include <optional>

#include "Classes/server/KRAPISpotRequest.h"
#include "Classes/server/KRApplicationServices.h"

class KRAPISpotGetSpotSetByProfileRequest;
class KRProfile;

// The callbacks of the profile spot request. A guest's local profile is
// answered by a list request instead, through the spot-set callbacks, so a
// delegate of this request implements both pairs.
class KRProfileRequestDelegate : public KRSpotSetRequestDelegate {
public:
    virtual void profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest&) {}
    virtual void profileRequestFailed() {}
};

// The spots of one of the account's profiles, with the profile's meta-data.
// The server is asked for the profile last opened in the profile list
// ("lastProfileViewed"); a reply for another profile than the requested one
// ends with status -3 and no spots.
class KRAPISpotGetSpotSetByProfileRequest : public KRAPISpotRequest {
public:
    using KRAPISpotRequest::KRAPISpotRequest;
    // For the local profile (id 1) no profile request is made: the guest's
    // stored favourites are asked for with a list request, which is returned.
    // Otherwise, and for no profile, the profile request is returned.
    static std::shared_ptr<KRAPISpotRequest>
    requestWithProfile(std::shared_ptr<KRProfile> profile, bool isManualRequest,
                       const std::shared_ptr<KRProfileRequestDelegate>& delegate);

    // The device's last location fix, sent with the request; the factory
    // takes it on the main thread, where it is kept.
    const std::optional<KRApplicationServices::Coordinate>& location() const { return location_; }
    void setLocation(std::optional<KRApplicationServices::Coordinate> location) { location_ = location; }
    const std::shared_ptr<KRProfile>& requestedProfile() const { return requestedProfile_; }
    void setRequestedProfile(std::shared_ptr<KRProfile> profile) { requestedProfile_ = std::move(profile); }
    // The profile the reply describes, with the received spots once it
    // matched; none after a status other than 0 and 6.
    const std::shared_ptr<KRProfile>& receivedProfile() const { return receivedProfile_; }

protected:
    void main() override;
    void requestFinished() override;

private:
    static std::shared_ptr<KRAPISpotRequest>
    requestLocalProfileSpots(bool isManualRequest, const std::shared_ptr<KRProfileRequestDelegate>& delegate);
    void readProfile();
    bool acceptsProfile(const KRProfile& profile) const;

    std::shared_ptr<KRProfile> requestedProfile_;
    std::shared_ptr<KRProfile> receivedProfile_;
    std::optional<KRApplicationServices::Coordinate> location_;
};
