/*
 * Queues a server call that deletes one alert, identified only by its id.
 */
#include "Classes/server/KRAPIAlertDeleteAlertRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"

std::shared_ptr<KRAPIAlertDeleteAlertRequest> KRAPIAlertDeleteAlertRequest::requestWithAlert(
    const std::shared_ptr<KRAlert>& alert,
    const std::shared_ptr<KRAPIAlertDeleteAlertRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIAlertDeleteAlertRequest>();
    request->setDelegate(delegate, &KRAPIAlertDeleteAlertRequestDelegate::alertDeleteAlertProcessed);
    // Copies the id, so the request does not keep the alert alive; no alert gives id 0, and the
    // request is still queued.
    request->setAlertID(alert ? alert->alertID() : 0);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIAlertDeleteAlertRequest::main() {
    fnd::Value parameters{{"alert_id", alertID_}};
    setURLForService("krengine/rest/alert/", "deleteAlert", parameters);
    KRAPIJSONRequest::main();
}
