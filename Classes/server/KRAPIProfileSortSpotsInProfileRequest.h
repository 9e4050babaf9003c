#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

class KRProfile;
class KRSpot;

// Stores the order of a profile's spots on the server. The local profile
// and a guest keep their favourites on the device ("localProfileSpots"),
// where the order is stored at once; nothing is sent for the local profile.
// Nobody hears of the reply.
class KRAPIProfileSortSpotsInProfileRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    using SpotList = std::vector<std::shared_ptr<KRSpot>>;

    // Returns the queued request, or none for the local profile.
    static std::shared_ptr<KRAPIProfileSortSpotsInProfileRequest>
    requestSortSpots(std::optional<SpotList> spotList, std::shared_ptr<KRProfile> profile);

    // The favourite-spot ids of the list in its order, joined by ",". A
    // missing list and missing spots are reported.
    static std::string favoriteSpotIDList(const std::optional<SpotList>& spotList);

    const std::shared_ptr<KRProfile>& profile() const { return profile_; }
    void setProfile(std::shared_ptr<KRProfile> profile) { profile_ = std::move(profile); }
    const std::optional<SpotList>& spotList() const { return spotList_; }
    void setSpotList(std::optional<SpotList> spotList) { spotList_ = std::move(spotList); }

protected:
    void main() override;

private:
    std::shared_ptr<KRProfile> profile_;
    std::optional<SpotList> spotList_;
};
