/*
 * Turns one stored observation into the JSON that is uploaded as an onsite report. build gathers
 * the values from the device, the clock, the settings and the row, logs them, then writes the
 * members, leaving out optional ones that have no value. Wind speeds change from metres per second
 * to miles per hour on the way.
 */
#include "Classes/AnemometerSDK/OnsiteReportBody.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/TimeZone.h"

namespace {

// The vendor identifier came with system 6.
constexpr int kFirstSystemWithVendorIdentifier = 6;

// A missing setting and one without a text form both come back as none, and putReportText then
// leaves the member out.
std::optional<std::string> reportSettingText(std::string_view key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    return value ? fnd::textValue(*value) : std::nullopt;
}

// The server reads single-precision values; written as their shortest
// decimal text, 11.1845f goes out as 11.1845.
double reportNumber(float value) {
    return AnemometerArchive::shortestDouble(value);
}

float reportMilesPerHour(float metresPerSecond) {
    // The product is cut back to single precision, as reportNumber looks for the shortest text of
    // a float; 5 m/s comes out as about 11.18.
    return static_cast<float>(metresPerSecond * OnsiteReportBody::kMilesPerHourPerMetrePerSecond);
}

// Only an absent text is left out; an empty one is written as it is.
void putReportText(fnd::Value& report, const char* key, const std::optional<std::string>& text) {
    if (text) {
        report[key] = *text;
    }
}

} // namespace

fnd::Value OnsiteReportBody::build(const SensorObservationSummary& row) {
    const std::string timestamp = TLSensorHistory::getUTCFormateDate(fnd::Clock::now());
    const std::string timezone = fnd::TimeZone::device().identifier();
    const std::string applicationIdentifier = fnd::Bundle::identifier() + ".ios";
    const std::string uniqueIdentifier = OnsiteReportBody::uniqueIdentifier();
    const auto token = reportSettingText("tl_token");
    // The primary activity as the settings screens store it.
    const auto primaryActivity = reportSettingText("primaryActivity");
    // Absent speeds become 0, which the test further down takes as no wind to report.
    const float average = row.report_avg().value_or(0.0f);
    const float gust = row.report_gust().value_or(0.0f);
    const float direction = row.report_direction().value_or(0.0f);
    const float airTemperature = row.report_air_temp().value_or(0.0f);
    const std::string sky = row.report_sky().value_or(std::string());

    fnd::Log::debug("timestamp: " + timestamp);
    fnd::Log::debug("timezone: " + timezone);
    fnd::Log::debug(fnd::format("mobile_obs_id: %@", row.mobile_obs_id()));
    fnd::Log::debug("app_identifier: " + applicationIdentifier);
    fnd::Log::debug("unique_identifier: " + uniqueIdentifier);
    // The log tells only whether there is a token, never its text.
    fnd::Log::debug(token ? "tl_token: (redacted)" : "tl_token: (null)");
    fnd::Log::debug(fnd::format("latitude: %f", row.latitude().value_or(0.0f)));
    fnd::Log::debug(fnd::format("longitude: %f", row.longitude().value_or(0.0f)));
    fnd::Log::debug(fnd::format("windAvg: %f", average));
    fnd::Log::debug(fnd::format("windGust: %f", gust));
    fnd::Log::debug(fnd::format("windDir: %f", direction));
    fnd::Log::debug(fnd::format("airTemp: %f", airTemperature));
    fnd::Log::debug("sky: " + sky);
    fnd::Log::debug(fnd::format("primaryActivity: %@", primaryActivity));
    fnd::Log::debug(fnd::format("notes: %@", row.user_notes()));

    fnd::Value report = fnd::Value::object();
    report["model"] = TLSensorHistory::platform();
    report["modelHardware"] = TLSensorHistory::hwmodel();
    report["timestamp"] = timestamp;
    report["timezone"] = timezone;
    report["applicationIdentifier"] = applicationIdentifier;
    report["uniqueIdentifier"] = uniqueIdentifier;
    report["client_report_id"] = clientReportId(row);
    putReportText(report, "tl_token", token);
    // Presence is tested here, not the number, because 0 is a real latitude and a real longitude.
    if (row.latitude()) {
        report["latitude"] = reportNumber(*row.latitude());
    }
    if (row.longitude()) {
        report["longitude"] = reportNumber(*row.longitude());
    }
    putReportText(report, "primaryActivity", primaryActivity);
    putReportText(report, "note", row.user_notes());
    putReportText(report, "mobile_obs_id", row.mobile_obs_id());
    // Wind goes out as a block or not at all: an average of 3 with a gust of 0 sends neither
    // speeds nor direction.
    if (average != 0.0f && gust != 0.0f) {
        // The server has no lull of a hand-made report; it takes the average.
        report["windLull"] = reportNumber(reportMilesPerHour(average));
        report["windGust"] = reportNumber(reportMilesPerHour(gust));
        report["windAvg"] = reportNumber(reportMilesPerHour(average));
        // The direction is an angle, so it skips the speed conversion.
        report["windDir"] = reportNumber(direction);
    }
    if (airTemperature != 0.0f) {
        report["airTemp"] = reportNumber(airTemperature);
    }
    if (!sky.empty()) {
        report["sky"] = sky;
    }
    // The nested braces make an object with one member, onsite_report, and not an array.
    return fnd::Value{{"onsite_report", std::move(report)}};
}

std::string OnsiteReportBody::clientReportId(const SensorObservationSummary& report) {
    // Hashes the device, the row's number and its timestamp, with bars between them so that
    // neighbouring parts cannot run together. The time of sending is not part of it, so building
    // the same row again on the same device identifier gives the same result. A missing number
    // counts as 0 and a missing timestamp as empty text.
    return fnd::Md5::hexDigest(uniqueIdentifier() + "|" + std::to_string(report.internal_id().value_or(0)) +
                               "|" + report.timestamp().value_or(std::string()));
}

std::string OnsiteReportBody::uniqueIdentifier() {
    // On older systems the fixed text stands in, and clientReportId then tells reports apart by
    // row number and timestamp alone.
    return fnd::Device::systemMajorVersion() < kFirstSystemWithVendorIdentifier
               ? std::string("NOT_AVAILABLE")
               : fnd::Device::vendorIdentifier();
}
