#pragma once

#include <memory>

#include "Classes/server/KRAPIProfileSpotChangeRequest.h"

class KRProfile;
class KRSpot;

// Removes a spot from a profile: from the profile object at once, from a
// guest's stored favourites, and on the server unless the profile is the
// local one. Nobody hears of the reply.
class KRAPIProfileRemoveSpotFromProfileRequest : public KRAPIProfileSpotChangeRequest {
public:
    using KRAPIProfileSpotChangeRequest::KRAPIProfileSpotChangeRequest;
    // The given profile becomes the active one. Returns the queued request,
    // or none for the local profile.
    static std::shared_ptr<KRAPIProfileRemoveSpotFromProfileRequest>
    requestWithSpot(std::shared_ptr<KRSpot> spot, std::shared_ptr<KRProfile> profile);

protected:
    void main() override;

private:
    static void removeFromLocalProfileSpots(const std::shared_ptr<KRSpot>& spot);
};
