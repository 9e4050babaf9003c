/*
 * Fetches the account's alert devices and keeps the one for this phone. requestFinished() extracts
 * it before the base class finishes the request, and storing it in KRAPI is a separate step,
 * storeReceivedDevice(), left to the caller.
 */
#include "Classes/server/KRAPIAlertGetAlertDevicesRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlertDevice.h"

std::shared_ptr<KRAPIAlertGetAlertDevicesRequest> KRAPIAlertGetAlertDevicesRequest::requestWithDelegate(
    const std::shared_ptr<KRAPIAlertGetAlertDevicesRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIAlertGetAlertDevicesRequest>();
    request->setDelegate(delegate, &KRAPIAlertGetAlertDevicesRequestDelegate::alertDevicesRequestSucceeded,
                         &KRAPIAlertGetAlertDevicesRequestDelegate::alertDevicesRequestFailed);
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIAlertGetAlertDevicesRequest::main() {
    fnd::Value parameters = fnd::Value::object();
    setURLForService("krengine/rest/alert/", "getAlertDevices", parameters);
    KRAPIJSONRequest::main();
}

void KRAPIAlertGetAlertDevicesRequest::requestFinished() {
    // Cleared first, so a reply with another status leaves no device behind.
    receivedDevice_.reset();
    if (statusCode() == kStatusSuccess) {
        const fnd::Value* devices = fnd::member(jsonResponse(), "alert_devices");
        // A reply without the list is searched as a null value.
        receivedDevice_ = KRAlertDevice::phoneDeviceInList(devices ? *devices : fnd::Value());
    }
    KRAPIJSONRequest::requestFinished();
}

bool KRAPIAlertGetAlertDevicesRequest::storeReceivedDevice() const {
    const auto api = KRAPI::sharedKRAPI();
    // The access level is read at the time of this call, not when the reply came; level 0 means
    // signed out.
    if (!receivedDevice_ || api->accessLevel() == 0) {
        return false;
    }
    api->setIphoneAlertDevice(receivedDevice_);
    return true;
}
