#pragma once

#include <memory>

#include "Classes/server/KRAPIProfileSpotChangeRequest.h"

class KRProfile;
class KRSpot;

// Adds a spot to a profile: to the profile object at once, to a guest's
// stored favourites, and on the server unless the profile is the local one.
// Nobody hears of the reply.
class KRAPIProfileAddSpotToProfileRequest : public KRAPIProfileSpotChangeRequest {
public:
    using KRAPIProfileSpotChangeRequest::KRAPIProfileSpotChangeRequest;
    // The given profile becomes the active one. Without a profile the server
    // adds the spot to the account's main profile. Returns the queued
    // request, or none for the local profile.
    static std::shared_ptr<KRAPIProfileAddSpotToProfileRequest>
    requestWithSpot(std::shared_ptr<KRSpot> spot, std::shared_ptr<KRProfile> profile);

protected:
    void main() override;

private:
    static void addToLocalProfileSpots(const std::shared_ptr<KRSpot>& spot);
};
