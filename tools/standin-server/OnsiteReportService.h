#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;

// Onsite reports and wind-meter sample sets: what the application uploads,
// the reports the map shows, the server deletes, and the wind-meter kit's
// configuration document.
//
// - collection/onsiteReport (POST, JSON {"onsite_report": {...}}, query
//   "response_units_wind"): keeps the report and answers {"status_code": 0,
//   "onsite_report_id", "status_message" (the report's short link),
//   "narrative"}; a body without a JSON report or a position is HTTP 400 with
//   status 12 and no id. A report whose "client_report_id" (with the same
//   "uniqueIdentifier") is already kept is not kept again: the answer names
//   the kept one.
// - collection/mobileWeatherStation (POST, a sample set's JSON with its
//   "summary"): keeps the set by its "mobile_obs_id" (a set sent again
//   replaces the earlier one) and answers {"status_code": 0,
//   "status_message": "Received N samples"}; HTTP 400 with an empty message
//   for anything else.
// - report/deleteMobileObsReport (mobile_obs_id or onsite_report_id, and
//   unique_identifier): deletes the set or report when it was sent by that
//   device: {"status_code": 0}; 11 when there is no such one of that device,
//   12 without the parameters.
// - report/getOnsiteReportSet (units_wind, lat_min, lat_max, lon_min,
//   lon_max, time_start_offset_minutes, report_type): the envelope with
//   "onsite_reports", the kept reports inside the box and the time window
//   (report_type other than "human" gives none), each with "lat", "lon",
//   "narrative", "notes", "onsite_report_id", "avg" (in units_wind),
//   "wind_dir", "short_url", "timestamp_local" and "timezone" (the nominal
//   zone of its longitude, as the stations keep). Besides the kept reports
//   it answers the seeded ones of "onsite_reports.json" (ids from
//   kFirstSeededReportId), each as old as its "minutes_ago" says at the
//   time of the request.
// - "/anemometer_config.json": the data file of that name, or the document a
//   test set; HTTP 404 when there is none.
//
// Reports live in memory until the server stops.
class OnsiteReportService : public Service {
public:
    struct StoredReport {
        std::int64_t id = 0;
        double receivedAt = 0;
        double latitude = 0;
        double longitude = 0;
        std::string uniqueIdentifier;
        // The sender's own id of the report; may be empty.
        std::string clientReportId;
        std::string primaryActivity;
        std::optional<std::string> note;
        std::string mobileObsId;
        // Miles per hour as sent; none when the report has no wind.
        std::optional<double> windAvg;
        std::optional<double> windGust;
        std::optional<double> windDir;
        std::optional<double> airTemp;
        std::string sky;
        std::string narrative;
        std::string shortUrl;
        // The request's body as it came.
        std::string body;
    };

    struct StoredSampleSet {
        std::string mobileObsId;
        std::string uniqueIdentifier;
        std::size_t samples = 0;
        // The request's body as it came.
        std::string body;
    };

    static constexpr const char* kConfigDocumentPath = "/anemometer_config.json";
    static constexpr std::int64_t kFirstReportId = 7001;
    static constexpr std::int64_t kFirstSeededReportId = 6001;

    explicit OnsiteReportService(const DataSet& data);
    ~OnsiteReportService() override;

    void registerRoutes(Server& server) override;

    std::vector<StoredReport> reports() const;
    std::vector<StoredSampleSet> sampleSets() const;
    // A document's JSON text to serve instead of the data file's; none goes
    // back to the data file.
    void setConfigDocument(std::optional<std::string> jsonText);

    Reply onsiteReport(const Request& request);
    Reply mobileWeatherStation(const Request& request);
    Reply deleteMobileObsReport(const Request& request);
    Reply getOnsiteReportSet(const Request& request);
    Reply configDocument(const Request& request);

private:
    std::string shortUrlFor(const Request& request, std::int64_t id) const;
    // The kept report of that sender's id, if any; under mutex_.
    std::optional<StoredReport> keptReport(const std::string& clientReportId,
                                           const std::string& uniqueIdentifier) const;
    void loadSeededReports(const DataSet& data);

    struct SeededReport {
        StoredReport report;
        double minutesAgo = 0;
    };

    mutable std::mutex mutex_;
    std::vector<StoredReport> reports_;
    std::vector<StoredSampleSet> sampleSets_;
    std::vector<SeededReport> seededReports_;
    std::int64_t nextReportId_ = kFirstReportId;
    std::optional<std::string> dataConfigDocument_;
    std::optional<std::string> testConfigDocument_;
    Server* server_ = nullptr;
};

} // namespace standin
