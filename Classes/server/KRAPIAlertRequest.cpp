/*
 * Turns an alert into the parameters of an alert service call and finds this phone's alert device
 * id. A subclass passes its method name and its own parameters, the device id and the alert's form
 * are added to them, and the address is set last, when the parameters are complete. The transfer
 * itself is not started here.
 */
#include "Classes/server/KRAPIAlertRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRAlertDevice.h"

namespace {

std::string timeTextOrEmpty(const std::optional<double>& time) {
    return time ? KRAlert::timeText(*time) : std::string();
}

// The code is an index into the table of minutes. A code equal to the table's size is already past
// the end, so it is reported and the last entry is used.
std::uint64_t frequencyMinutes(std::uint64_t code) {
    if (code >= KRAlert::kFrequencyMinutes.size()) {
        KR_REPORT_ASSERT("");
        return KRAlert::kFrequencyMinutes.back();
    }
    return KRAlert::kFrequencyMinutes[code];
}

void addAlertForm(const KRAlert& alert, fnd::Value& parameters) {
    parameters["start_time"] = timeTextOrEmpty(alert.startTime());
    parameters["end_time"] = timeTextOrEmpty(alert.endTime());
    parameters["days"] = alert.daysText();
    parameters["directions"] = alert.directionsText();
    parameters["frequency"] = frequencyMinutes(alert.frequency());
    parameters["min_threshold"] = KRAlert::thresholdText(alert.minimumWind());
    // An alert without an upper wind limit sends an empty text, so the key is still present.
    parameters["max_threshold"] =
        alert.unboundedMaximumWind() ? std::string() : KRAlert::thresholdText(alert.maximumWind());
    parameters["trigger"] = alert.averageTrigger() ? "Average" : "Gust";
    // The model keys go out only with the forecast switched on; "-1" stands in when the alert
    // names no models.
    if (alert.forecastEnabled()) {
        parameters["model_ids"] = alert.models().value_or("-1");
        parameters["is_extended_fx"] = alert.modelRange() ? "true" : "false";
    }
}

} // namespace

std::uint64_t KRAPIAlertRequest::iphoneAlertDeviceID() {
    const auto device = KRAPI::sharedKRAPI()->iphoneAlertDevice();
    return device ? device->deviceID() : 0;
}

void KRAPIAlertRequest::setURLForAlertServiceMethod(std::string_view method, fnd::Value& parameters) {
    // Anything but an object, such as a null, is replaced, because keys cannot be added to a list
    // or a plain value.
    if (!parameters.is_object()) {
        parameters = fnd::Value::object();
    }
    if (!alert_) {
        KR_REPORT_ASSERT("");
    }
    if (alertDeviceID_ == 0) {
        KR_REPORT_ASSERT("");
    }
    parameters["alert_devices"] = alertDeviceID_;
    if (alert_) {
        addAlertForm(*alert_, parameters);
    }
    setURLForService("krengine/rest/alert/", method, parameters);
}
