/*
 * Holds the two steps that adding and removing a spot share. changeOnDevice comes first and tells
 * whether the server has a part in the change; if so, the subclass makes its own request and
 * passes it to enqueue.
 */
#include "Classes/server/KRAPIProfileSpotChangeRequest.h"

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"

bool KRAPIProfileSpotChangeRequest::changeOnDevice(const std::shared_ptr<KRSpot>& spot,
                                                   const std::shared_ptr<KRProfile>& profile,
                                                   ProfileChange changeProfile,
                                                   StoredSpotsChange changeStoredSpots) {
    const auto api = KRAPI::sharedKRAPI();
    if (profile) {
        changeProfile(*profile, spot);
    }
    // Stands ahead of the return for a missing profile, since a guest's stored favourites change
    // with or without one.
    if (api->accessLevel() == 0) {
        changeStoredSpots(spot);
    }
    if (!profile) {
        // With no profile the active one stays as it is, and the server is still asked.
        return true;
    }
    api->setActiveProfile(profile);
    return profile->profileID() != KRProfile::kLocalProfileID;
}

void KRAPIProfileSpotChangeRequest::enqueue(const std::shared_ptr<KRAPIProfileSpotChangeRequest>& request,
                                            std::shared_ptr<KRSpot> spot,
                                            std::shared_ptr<KRProfile> profile) {
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    request->setSpot(std::move(spot));
    request->setProfile(std::move(profile));
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
}
