/*
 * Asks the server to delete a profile. requestWithProfile copies the profile's id into the request
 * and queues it, and main turns that id into the URL's parameters. Neither step changes the
 * KRProfile object, so a list that holds it still does afterwards.
 */
#include "Classes/server/KRAPIProfileDeleteProfileRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"

std::shared_ptr<KRAPIProfileDeleteProfileRequest> KRAPIProfileDeleteProfileRequest::requestWithProfile(
    const std::shared_ptr<KRProfile>& profile,
    const std::shared_ptr<KRAPIProfileDeleteProfileRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIProfileDeleteProfileRequest>();
    request->setDelegate(delegate, &KRAPIProfileDeleteProfileRequestDelegate::deleteProfileSucceeded,
                         &KRAPIProfileDeleteProfileRequestDelegate::deleteProfileFailed);
    request->setManualRequest(false);
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    // A null profile is not turned away here: the request goes out with id 0.
    request->setProfileID(profile ? profile->profileID() : 0);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIProfileDeleteProfileRequest::main() {
    fnd::Value parameters{{"profile_id", profileID_}};
    setURLForService("krengine/rest/profile/", "deleteProfile", parameters);
    KRAPIJSONRequest::main();
}
