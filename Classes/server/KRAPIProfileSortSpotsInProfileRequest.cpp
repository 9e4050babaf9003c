/*
 * Stores a new order for a profile's spots. requestSortSpots saves it on the device for a guest or
 * the local profile, then queues a request unless the profile is the local one, so a guest with
 * another profile gets both. main joins the favourite ids into the text that is sent.
 */
#include "Classes/server/KRAPIProfileSortSpotsInProfileRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"

std::shared_ptr<KRAPIProfileSortSpotsInProfileRequest>
KRAPIProfileSortSpotsInProfileRequest::requestSortSpots(std::optional<SpotList> spotList,
                                                        std::shared_ptr<KRProfile> profile) {
    // A null profile does not count as local: its request is queued and carries profile id 0.
    const bool localProfile = profile && profile->profileID() == KRProfile::kLocalProfileID;
    // A guest's favourites and the local profile's spots are the list kept
    // on the device: the new order is kept there.
    if (spotList && (localProfile || KRAPI::sharedKRAPI()->accessLevel() == 0)) {
        // This has to come before the list is moved into the request below.
        KRAPIProfileLocalSpots::saveOrder(*spotList);
    }
    if (localProfile) {
        return nullptr;
    }
    auto request = fnd::make<KRAPIProfileSortSpotsInProfileRequest>();
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    request->setSpotList(std::move(spotList));
    request->setProfile(std::move(profile));
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::string
KRAPIProfileSortSpotsInProfileRequest::favoriteSpotIDList(const std::optional<SpotList>& spotList) {
    if (!spotList) {
        // Only a missing list is reported; an empty one gives the same empty text without a
        // report.
        KR_REPORT_ASSERT("");
        return {};
    }
    std::string ids;
    for (const auto& spot : *spotList) {
        if (!spot) {
            KR_REPORT_ASSERT("");
            continue;
        }
        // The comma goes in front of each id but the first, and a null spot adds neither: ids 5
        // and 8 with a null between them give "5,8".
        if (!ids.empty()) {
            ids += ',';
        }
        ids += std::to_string(spot->favSpotID());
    }
    return ids;
}

void KRAPIProfileSortSpotsInProfileRequest::main() {
    fnd::Value parameters{{"profile_id", profile_ ? profile_->profileID() : 0},
                          {"fav_spot_id_list", favoriteSpotIDList(spotList_)}};
    setURLForService("krengine/rest/profile/", "sortSpotsInProfile", parameters);
    KRAPIJSONRequest::main();
}
