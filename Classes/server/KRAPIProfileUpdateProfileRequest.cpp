#include "Classes/server/KRAPIProfileUpdateProfileRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"

std::shared_ptr<KRAPIProfileUpdateProfileRequest> KRAPIProfileUpdateProfileRequest::requestWithProfile(
    const std::shared_ptr<KRProfile>& profile,
    const std::shared_ptr<KRAPIProfileUpdateProfileRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIProfileUpdateProfileRequest>();
    request->setDelegate(delegate, &KRAPIProfileUpdateProfileRequestDelegate::updateProfileSucceeded,
                         &KRAPIProfileUpdateProfileRequestDelegate::updateProfileFailed);
    request->setManualRequest(false);
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    if (profile) {
        request->setProfileName(profile->name().value_or(""));
        request->setProfileID(profile->profileID());
    }
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIProfileUpdateProfileRequest::main() {
    // The name goes as typed: the query escapes it once, as it does for a
    // new profile, so the server reads back exactly this text.
    fnd::Value parameters{{"profile_id", profileID_}, {"name", profileName_}};
    setURLForService("krengine/rest/profile/", "updateProfile", parameters);
    KRAPIJSONRequest::main();
}
