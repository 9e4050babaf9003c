/*
 * Adds a spot to a profile, first on the device and then on the server. requestWithSpot hands two
 * callbacks to changeOnDevice, one for the profile object and one for the stored favourites, and
 * the result decides whether a request is queued. main builds the URL from the spot and profile
 * that enqueue put on the request.
 */
#include "Classes/server/KRAPIProfileAddSpotToProfileRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/Log.h"

std::shared_ptr<KRAPIProfileAddSpotToProfileRequest>
KRAPIProfileAddSpotToProfileRequest::requestWithSpot(std::shared_ptr<KRSpot> spot,
                                                     std::shared_ptr<KRProfile> profile) {
    const auto addToProfile = [](KRProfile& changed, const std::shared_ptr<KRSpot>& spotToChange) {
        changed.addSpot(spotToChange);
    };
    if (!changeOnDevice(spot, profile, addToProfile, &addToLocalProfileSpots)) {
        // Null does not mean failure: the change on the device has been made by now.
        return nullptr;
    }
    auto request = fnd::make<KRAPIProfileAddSpotToProfileRequest>();
    enqueue(request, std::move(spot), std::move(profile));
    return request;
}

// The guest's favourites know a spot by its name: one without a name is
// never taken for another.
void KRAPIProfileAddSpotToProfileRequest::addToLocalProfileSpots(const std::shared_ptr<KRSpot>& spot) {
    auto spots = KRAPIProfileLocalSpots::load();
    if (spot && KRAPIProfileLocalSpots::holdsSameName(spots, *spot)) {
        fnd::Log::info("Spot Already in Profile");
    } else if (spot) {
        spots.push_back(spot);
    }
    KRAPIProfileLocalSpots::save(spots);
}

void KRAPIProfileAddSpotToProfileRequest::main() {
    const std::uint64_t spotID = spot() ? spot()->spotID() : 0;
    fnd::Value parameters{{"spot_id", spotID}};
    // Without a profile both keys are left out, not sent as 0.
    if (profile()) {
        parameters["profile_id"] = profile()->profileID();
        parameters["spot_types"] = spot() ? spot()->type() : 0;
    }
    setURLForService("krengine/rest/profile/", "addSpotToProfile", parameters);
    KRAPIJSONRequest::main();
}
