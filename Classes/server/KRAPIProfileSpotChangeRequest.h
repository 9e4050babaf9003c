#pragma once

#include <memory>

#include "Classes/server/KRAPIJSONRequest.h"

class KRProfile;
class KRSpot;

// A change to the spots of a profile (a spot added or removed): made to the
// profile object at once, to a guest's stored favourites, and on the server
// unless the profile is the local one. Nobody hears of the reply.
class KRAPIProfileSpotChangeRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;

    const std::shared_ptr<KRProfile>& profile() const { return profile_; }
    void setProfile(std::shared_ptr<KRProfile> profile) { profile_ = std::move(profile); }
    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    void setSpot(std::shared_ptr<KRSpot> spot) { spot_ = std::move(spot); }

protected:
    using ProfileChange = void (*)(KRProfile& profile, const std::shared_ptr<KRSpot>& spot);
    using StoredSpotsChange = void (*)(const std::shared_ptr<KRSpot>& spot);

    // Makes the change to `profile` and, for a guest, to the stored
    // favourites, and makes the profile the active one. False when the
    // server has no part in it (the local profile).
    static bool changeOnDevice(const std::shared_ptr<KRSpot>& spot, const std::shared_ptr<KRProfile>& profile,
                               ProfileChange changeProfile, StoredSpotsChange changeStoredSpots);
    // Queues `request` for the server's side of the change.
    static void enqueue(const std::shared_ptr<KRAPIProfileSpotChangeRequest>& request,
                        std::shared_ptr<KRSpot> spot, std::shared_ptr<KRProfile> profile);

private:
    std::shared_ptr<KRProfile> profile_;
    std::shared_ptr<KRSpot> spot_;
};
