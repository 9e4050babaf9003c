/*
 * Asks the server to create a profile with a given name. requestWithProfileName fills in and
 * queues the request; main then puts the stored name into the URL's parameters and hands over to
 * the base class.
 */
#include "Classes/server/KRAPIProfileAddProfileRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"

std::shared_ptr<KRAPIProfileAddProfileRequest> KRAPIProfileAddProfileRequest::requestWithProfileName(
    std::string profileName, const std::shared_ptr<KRAPIProfileAddProfileRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIProfileAddProfileRequest>();
    request->setDelegate(delegate, &KRAPIProfileAddProfileRequestDelegate::addProfileSucceeded,
                         &KRAPIProfileAddProfileRequestDelegate::addProfileFailed);
    request->setManualRequest(false);
    // The call changes data on the server, so a stored reply must not stand in for it.
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    request->setProfileName(std::move(profileName));
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIProfileAddProfileRequest::main() {
    fnd::Value parameters{{"name", profileName_}};
    setURLForService("krengine/rest/profile/", "addProfile", parameters);
    KRAPIJSONRequest::main();
}
