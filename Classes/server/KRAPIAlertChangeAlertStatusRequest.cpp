/*
 * Sends an alert's id and on/off state to the server, both copied when the request is made, so
 * later changes to the alert object do not reach it.
 */
#include "Classes/server/KRAPIAlertChangeAlertStatusRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"

std::shared_ptr<KRAPIAlertChangeAlertStatusRequest> KRAPIAlertChangeAlertStatusRequest::requestWithAlert(
    const std::shared_ptr<KRAlert>& alert,
    const std::shared_ptr<KRAPIAlertChangeAlertStatusRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIAlertChangeAlertStatusRequest>();
    request->setDelegate(delegate,
                         &KRAPIAlertChangeAlertStatusRequestDelegate::alertChangeAlertStatusProcessed);
    // Without an alert the request is still queued, with id 0 and disabled.
    if (alert) {
        request->setAlertID(alert->alertID());
        request->setAlertEnabled(alert->enabled());
    }
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIAlertChangeAlertStatusRequest::main() {
    // The flag travels as text, not as a JSON boolean.
    fnd::Value parameters{{"alert_id", alertID_}, {"enabled", alertEnabled_ ? "true" : "false"}};
    setURLForService("krengine/rest/alert/", "changeAlertStatus", parameters);
    KRAPIJSONRequest::main();
}
