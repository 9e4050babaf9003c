/*
 * Removes a spot from a profile, first on the device and then on the server. requestWithSpot gives
 * changeOnDevice one callback for the profile object and one for the stored favourites, and queues
 * a request unless the profile is the local one. main chooses which of the spot's two ids the
 * server gets.
 */
#include "Classes/server/KRAPIProfileRemoveSpotFromProfileRequest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"

std::shared_ptr<KRAPIProfileRemoveSpotFromProfileRequest>
KRAPIProfileRemoveSpotFromProfileRequest::requestWithSpot(std::shared_ptr<KRSpot> spot,
                                                          std::shared_ptr<KRProfile> profile) {
    const auto removeFromProfile = [](KRProfile& changed, const std::shared_ptr<KRSpot>& spotToChange) {
        changed.removeSpot(spotToChange);
    };
    if (!changeOnDevice(spot, profile, removeFromProfile, &removeFromLocalProfileSpots)) {
        return nullptr;
    }
    auto request = fnd::make<KRAPIProfileRemoveSpotFromProfileRequest>();
    enqueue(request, std::move(spot), std::move(profile));
    return request;
}

// The stored favourites are copies read back from the archive, so the spot
// is found by its name; the object itself only when a caller stored it.
void KRAPIProfileRemoveSpotFromProfileRequest::removeFromLocalProfileSpots(
    const std::shared_ptr<KRSpot>& spot) {
    auto spots = KRAPIProfileLocalSpots::load();
    if (spot && spot->name()) {
        // The search stops at the first match, so a second stored spot of the same name would
        // stay.
        const auto sameName = std::find_if(
            spots.begin(), spots.end(), [&](const auto& stored) { return stored->name() == spot->name(); });
        if (sameName != spots.end()) {
            spots.erase(sameName);
        }
    }
    std::erase(spots, spot);
    KRAPIProfileLocalSpots::save(spots);
}

void KRAPIProfileRemoveSpotFromProfileRequest::main() {
    fnd::Value parameters{{"profile_id", profile() ? profile()->profileID() : 0}};
    // Exactly one of the two keys is sent, and a spot id of 0 counts as none. Spot id 42 goes as
    // spot_id 42; spot id 0 with favourite id 7 goes as fav_spot_id 7; a missing spot goes as
    // fav_spot_id 0.
    if (spot() && spot()->spotID() != 0) {
        parameters["spot_id"] = spot()->spotID();
    } else {
        parameters["fav_spot_id"] = spot() ? spot()->favSpotID() : 0;
    }
    setURLForService("krengine/rest/profile/", "removeSpotFromProfile", parameters);
    KRAPIJSONRequest::main();
}
