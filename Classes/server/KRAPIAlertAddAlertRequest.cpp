/*
 * Builds and queues the request that adds an alert. The spot, profile and device ids are read when
 * the request is made, so a later change of active profile does not affect one already queued.
 */
#include "Classes/server/KRAPIAlertAddAlertRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"

std::shared_ptr<KRAPIAlertAddAlertRequest> KRAPIAlertAddAlertRequest::requestWithAlert(
    std::shared_ptr<KRAlert> alert, const std::shared_ptr<KRSpot>& spot,
    const std::shared_ptr<KRAPIAlertAddAlertRequestDelegate>& delegate) {
    const auto api = KRAPI::sharedKRAPI();
    auto request = fnd::make<KRAPIAlertAddAlertRequest>();
    request->setDelegate(delegate, &KRAPIAlertAddAlertRequestDelegate::alertAddAlertProcessed);
    request->setAlert(std::move(alert));
    // Id 0 stands for no spot, and likewise for no active profile below; the request is queued in
    // either case.
    request->setSpotID(spot ? spot->spotID() : 0);
    const auto activeProfile = api->activeProfile();
    request->setProfileID(activeProfile ? activeProfile->profileID() : 0);
    request->setAlertDeviceID(iphoneAlertDeviceID());
    api->enqueueAPIRequest(request);
    return request;
}

void KRAPIAlertAddAlertRequest::main() {
    fnd::Value parameters{{"spot_id", spotID_}, {"profile_id", profileID_}};
    setURLForAlertServiceMethod("addAlert", parameters);
    KRAPIAlertRequest::main();
}
