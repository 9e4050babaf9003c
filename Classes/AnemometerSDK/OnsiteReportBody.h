#pragma once

#include <string>

#include "platform/foundation/Value.h"

class SensorObservationSummary;

// The JSON object a stored report is uploaded as: {"onsite_report": {...}}
// with the device's facts, the session token, the user's primary activity and
// the row's values. The row keeps wind in metres per second; the server takes
// miles per hour. A value that is not there (no token stored, no note) leaves
// its key out and the rest in. Wind keys go only with a non-zero average and
// gust, "airTemp" only with a non-zero temperature, "sky" only with a text.
class OnsiteReportBody {
public:
    static constexpr double kMilesPerHourPerMetrePerSecond = 2.2369;

    // Reads the settings and device facts now; the time sent is the
    // present one.
    static fnd::Value build(const SensorObservationSummary& report);
    // The device's vendor identifier, or "NOT_AVAILABLE" on a system too old
    // to have one: it names the sender in reports and in server deletes.
    static std::string uniqueIdentifier();
    // The report's own id, sent as "client_report_id", the same at every
    // upload of a row: the server keeps one report per id, so a report sent
    // again after an upload whose answer was lost is not stored twice. Row
    // ids are never reused, and the device and the row's time keep apart
    // the rows of different installations.
    static std::string clientReportId(const SensorObservationSummary& report);
};
