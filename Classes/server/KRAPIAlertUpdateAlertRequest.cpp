/*
 * Queues the update of an existing alert and builds its call when the queue runs it. The alert and
 * device id must be set before queuing, because main reads both.
 */
#include "Classes/server/KRAPIAlertUpdateAlertRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"

std::shared_ptr<KRAPIAlertUpdateAlertRequest> KRAPIAlertUpdateAlertRequest::requestWithAlert(
    std::shared_ptr<KRAlert> alert, const std::shared_ptr<KRAPIAlertUpdateAlertRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIAlertUpdateAlertRequest>();
    request->setDelegate(delegate, &KRAPIAlertUpdateAlertRequestDelegate::alertUpdateAlertProcessed);
    request->setAlert(std::move(alert));
    request->setAlertDeviceID(iphoneAlertDeviceID());
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIAlertUpdateAlertRequest::main() {
    // Without an alert the id is sent as 0, and the base class then reports the missing alert.
    fnd::Value parameters{{"alert_id", alert() ? alert()->alertID() : 0}};
    setURLForAlertServiceMethod("updateAlert", parameters);
    KRAPIAlertRequest::main();
}
