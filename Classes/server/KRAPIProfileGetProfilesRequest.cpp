/*
 * Fetches the account's profiles and turns the JSON reply into KRProfile objects.
 * requestWithDelegate queues the request, main sets the URL, and requestFinished parses the reply.
 * The list and its flag stay on the request, where the delegate can read them.
 */
#include "Classes/server/KRAPIProfileGetProfilesRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRProfile.h"

std::shared_ptr<KRAPIProfileGetProfilesRequest> KRAPIProfileGetProfilesRequest::requestWithDelegate(
    const std::shared_ptr<KRAPIProfileGetProfilesRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIProfileGetProfilesRequest>();
    request->setDelegate(delegate, &KRAPIProfileGetProfilesRequestDelegate::profileListRequestSucceeded,
                         &KRAPIProfileGetProfilesRequestDelegate::profileListRequestFailed);
    request->setManualRequest(false);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIProfileGetProfilesRequest::main() {
    fnd::Value parameters = fnd::Value::object();
    setURLForService("krengine/rest/profile/", "getProfiles", parameters);
    KRAPIJSONRequest::main();
}

void KRAPIProfileGetProfilesRequest::requestFinished() {
    // Parsing comes first, so the results are in place before the base class finishes the request.
    readProfiles();
    KRAPIJSONRequest::requestFinished();
}

void KRAPIProfileGetProfilesRequest::readProfiles() {
    // Both results are reset up front, so the early returns below leave an empty list and a false
    // flag.
    receivedProfiles_.clear();
    hasProfileList_ = false;
    if (statusCode() != kStatusSuccess) {
        return;
    }
    const fnd::Value* profiles = fnd::member(jsonResponse(), "profiles");
    if (profiles == nullptr || !profiles->is_array()) {
        return;
    }
    // Set before the entries are read: a list whose entries all fail still counts as received.
    hasProfileList_ = true;
    for (const fnd::Value& entry : *profiles) {
        // The try block sits inside the loop, so one bad entry costs only itself: of three with a
        // bad second, the first and third are kept.
        try {
            if (!entry.is_object()) {
                throw KRException("InvalidProfile", "A profile entry is not a dictionary.");
            }
            receivedProfiles_.push_back(KRProfile::initWithProfileData(KRDataRow(entry)));
        } catch (const std::exception& exception) {
            KR_REPORT_ERROR("Exception on profile creation. Caught %@: %@", KRException::nameOf(exception),
                            exception.what());
        }
    }
}
