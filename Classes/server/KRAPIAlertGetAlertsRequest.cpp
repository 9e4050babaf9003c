/*
 * Fetches the account's alerts and keeps the ones that list this phone's alert device. The factory
 * puts the device id on the request and queues it, main builds the getAlerts call, and
 * requestFinished filters the reply into receivedAlerts_ before it hands over to the base class.
 * Keep that order, so the list is already filled when the base class finishes the request.
 */
#include "Classes/server/KRAPIAlertGetAlertsRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIAlertRequest.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "platform/foundation/Log.h"

namespace {
// The device type of this kind of phone in the server's device list.
constexpr const char* kPhoneDeviceType = "4";

// Compares by the kind of number the JSON holds: 7 and 7.0 both equal 7, while 7.5 and the text
// "7" do not.
bool isNumberEqualTo(const fnd::Value& value, std::uint64_t number) {
    switch (value.type()) {
    case fnd::Value::value_t::number_unsigned:
        return value.get<std::uint64_t>() == number;
    case fnd::Value::value_t::number_integer:
        // The sign is tested before the cast, because -1 cast to unsigned would turn into
        // 18446744073709551615.
        return value.get<std::int64_t>() >= 0 &&
               static_cast<std::uint64_t>(value.get<std::int64_t>()) == number;
    case fnd::Value::value_t::number_float:
        return value.get<double>() == static_cast<double>(number);
    default:
        return false;
    }
}
} // namespace

std::shared_ptr<KRAPIAlertGetAlertsRequest> KRAPIAlertGetAlertsRequest::requestWithDelegate(
    const std::shared_ptr<KRAPIAlertGetAlertsRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIAlertGetAlertsRequest>();
    request->setDelegate(delegate, &KRAPIAlertGetAlertsRequestDelegate::alertListRequestSucceeded,
                         &KRAPIAlertGetAlertsRequestDelegate::alertListRequestFailed);
    // Set before queuing, since the filter reads the id once the request is running.
    request->setAlertDeviceID(KRAPIAlertRequest::iphoneAlertDeviceID());
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIAlertGetAlertsRequest::main() {
    fnd::Value parameters{{"device_type_ids", kPhoneDeviceType}};
    setURLForService("krengine/rest/alert/", "getAlerts", parameters);
    KRAPIJSONRequest::main();
}

void KRAPIAlertGetAlertsRequest::requestFinished() {
    readAlerts();
    KRAPIJSONRequest::requestFinished();
}

// An entry without an "alert_devices" list reaches no device, so it is left out.
bool KRAPIAlertGetAlertsRequest::reachesThisDevice(const fnd::Value& entry) const {
    const fnd::Value* devices = fnd::member(entry, "alert_devices");
    if (devices == nullptr || !devices->is_array()) {
        return false;
    }
    for (const fnd::Value& device : *devices) {
        if (isNumberEqualTo(device, alertDeviceID_)) {
            return true;
        }
    }
    return false;
}

void KRAPIAlertGetAlertsRequest::readAlerts() {
    // Cleared before the status test, so a failed reply leaves an empty list and not the alerts of
    // an earlier one.
    receivedAlerts_.clear();
    if (statusCode() != kStatusSuccess) {
        return;
    }
    fnd::Log::info(responseString());
    const fnd::Value* alerts = fnd::member(jsonResponse(), "alerts");
    if (alerts == nullptr || !alerts->is_array()) {
        return;
    }
    for (const fnd::Value& entry : *alerts) {
        // The try block is inside the loop: an entry that throws is reported and skipped, and the
        // ones after it are still read.
        try {
            if (reachesThisDevice(entry)) {
                receivedAlerts_.push_back(KRAlert::initWithAlertData(KRDataRow(entry)));
            }
        } catch (const std::exception& exception) {
            KR_REPORT_ERROR("Exception on alert creation. Caught %@: %@", KRException::nameOf(exception),
                            exception.what());
        }
    }
}
