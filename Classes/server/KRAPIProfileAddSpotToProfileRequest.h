#pragma once

#include <memory>

#include "Classes/server/KRAPIJSONRequest.h"

class KRProfile;
class KRSpot;

// Adds a spot to a profile: to the profile object at once, to a guest's
// stored favourites, and on the server unless the profile is the local one.
// Nobody hears of the reply.
class KRAPIProfileAddSpotToProfileRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    // The given profile becomes the active one. Without a profile the server
    // adds the spot to the account's main profile. Returns the queued
    // request, or none for the local profile.
    static std::shared_ptr<KRAPIProfileAddSpotToProfileRequest>
    requestWithSpot(std::shared_ptr<KRSpot> spot, std::shared_ptr<KRProfile> profile);

    const std::shared_ptr<KRProfile>& profile() const { return profile_; }
    void setProfile(std::shared_ptr<KRProfile> profile) { profile_ = std::move(profile); }
    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    void setSpot(std::shared_ptr<KRSpot> spot) { spot_ = std::move(spot); }

protected:
    void main() override;

private:
    static void addToLocalProfileSpots(const std::shared_ptr<KRSpot>& spot);

    std::shared_ptr<KRProfile> profile_;
    std::shared_ptr<KRSpot> spot_;
};
