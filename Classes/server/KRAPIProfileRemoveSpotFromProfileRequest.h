#pragma once

#include <memory>

#include "Classes/server/KRAPIJSONRequest.h"

class KRProfile;
class KRSpot;

// Removes a spot from a profile: from the profile object at once, from a
// guest's stored favourites, and on the server unless the profile is the
// local one. Nobody hears of the reply.
class KRAPIProfileRemoveSpotFromProfileRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    // The given profile becomes the active one. Returns the queued request,
    // or none for the local profile.
    static std::shared_ptr<KRAPIProfileRemoveSpotFromProfileRequest>
    requestWithSpot(std::shared_ptr<KRSpot> spot, std::shared_ptr<KRProfile> profile);

    const std::shared_ptr<KRProfile>& profile() const { return profile_; }
    void setProfile(std::shared_ptr<KRProfile> profile) { profile_ = std::move(profile); }
    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    void setSpot(std::shared_ptr<KRSpot> spot) { spot_ = std::move(spot); }

protected:
    void main() override;

private:
    static void removeFromLocalProfileSpots(const std::shared_ptr<KRSpot>& spot);

    std::shared_ptr<KRProfile> profile_;
    std::shared_ptr<KRSpot> spot_;
};
