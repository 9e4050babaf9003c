/*
 * Takes in onsite reports and wind-meter sample sets, keeps them in memory, and answers map
 * queries, deletions and requests for the configuration document. The constructor loads that
 * document and the seeded reports from the data set; registerRoutes then ties each path to its
 * handler. Upload handlers check and build a record first, then take mutex_ to store it. The map
 * query merges two lists: seeded templates, whose time, text and link are worked out per request,
 * and uploaded reports, which carry theirs from the upload.
 */
#include "tools/standin-server/OnsiteReportService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Value.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SpotTable.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"

namespace standin {

namespace {

constexpr const char* kCollectionService = "collection";
constexpr const char* kReportService = "report";
constexpr const char* kOnsiteConfigFile = "anemometer_config.json";
constexpr const char* kOnsiteSeedFile = "onsite_reports.json";
// Reports hold miles per hour while Units::wind is given metres per second, so speeds pass through
// this factor first: 10 mph becomes 4.4704 m/s.
constexpr double kOnsiteMetresPerSecondPerMph = 0.44704;
// The map asks for 72 hours unless it says otherwise.
constexpr std::int64_t kOnsiteDefaultWindowMinutes = 4320;

// Builds the flat JSON answer of the collection and report paths, without the Envelope used by
// getOnsiteReportSet. The two status fields are written into extra last, so they replace entries
// of the same name there.
Reply collectionAnswer(int httpStatus, int statusCode, const std::string& message,
                       nlohmann::json extra = nlohmann::json::object()) {
    extra["status_code"] = statusCode;
    extra["status_message"] = message;
    Reply reply;
    reply.status = httpStatus;
    reply.body = extra.dump();
    return reply;
}

// Only a JSON number counts: a missing key and a quoted "12" both give no value, which lets
// callers tell an absent reading from a real 0.
std::optional<double> onsiteNumber(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = fnd::member(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

// A missing key, a value that isn't text and an empty text all come back as the empty string, so
// callers test for empty alone.
std::string onsiteText(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = fnd::member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// "Kite report: 11 mph WSW, 68°F, Sunny" in the wind unit the client asked for.
std::string onsiteNarrative(const OnsiteReportService::StoredReport& report, const std::string& windWord) {
    std::string narrative =
        (report.primaryActivity.empty() ? std::string("Onsite") : report.primaryActivity) + " report";
    std::vector<std::string> parts;
    // The wind part depends on the average alone: a report with an average but no direction is
    // worded as 0 degrees. The temperature below is printed as it was sent, with no unit
    // conversion.
    if (report.windAvg) {
        const double speed = Units::wind(*report.windAvg * kOnsiteMetresPerSecondPerMph, windWord);
        parts.push_back(fnd::format("%.0f %@ %@", speed, Units::windLabel(windWord),
                                    SpotTable::compassText(report.windDir.value_or(0.0))));
    }
    if (report.airTemp) {
        parts.push_back(fnd::format("%.0f°F", *report.airTemp));
    }
    if (!report.sky.empty()) {
        parts.push_back(report.sky);
    }
    // The first part follows a colon and later ones a comma. With no parts the text stays at the
    // bare title, such as "Kite report".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        narrative += (i == 0 ? ": " : ", ") + parts[i];
    }
    return narrative;
}

bool insideOnsiteBox(const OnsiteReportService::StoredReport& report, double latMin, double latMax,
                     double lonMin, double lonMax) {
    if (report.latitude < latMin || report.latitude > latMax) {
        return false;
    }
    // A box across the date line has its west edge east of its east edge.
    if (lonMin <= lonMax) {
        return report.longitude >= lonMin && report.longitude <= lonMax;
    }
    // With lonMin 170 and lonMax -170, 175 passes the first test and -175 the second, while 0
    // fails both. Joining them with "and" would reject every longitude.
    return report.longitude >= lonMin || report.longitude <= lonMax;
}

// "Etc/GMT+8" is eight hours behind UTC: the sign is the other way round.
std::string onsiteZoneName(int utcOffsetHours) {
    if (utcOffsetHours == 0) {
        return "UTC";
    }
    return fnd::format("Etc/GMT%s%d", utcOffsetHours > 0 ? "-" : "+", std::abs(utcOffsetHours));
}

// Turns a report into its map object. The narrative and short link are copied as they stand, so a
// seeded report must have them filled in before the call. The local time is cut to its first 19
// characters, and the zone goes into a field of its own.
nlohmann::json onsiteMapEntry(const OnsiteReportService::StoredReport& report, const std::string& windWord) {
    const int offset = GeoMath::utcOffsetHours(report.longitude);
    nlohmann::json entry = {
        {"onsite_report_id", report.id},
        {"lat", report.latitude},
        {"lon", report.longitude},
        {"narrative", report.narrative},
        {"notes", report.note ? nlohmann::json(*report.note) : nlohmann::json(nullptr)},
        {"short_url", report.shortUrl},
        {"timestamp_local", TimeText::zoned(report.receivedAt, offset).substr(0, 19)},
        {"timezone", onsiteZoneName(offset)},
        {"report_type", "human"},
    };
    // "avg" and "wind_dir" appear together or not at all. A missing direction is sent as 0, and
    // rounding can yield 360, as 359.6 does.
    if (report.windAvg) {
        entry["avg"] = Units::wind(*report.windAvg * kOnsiteMetresPerSecondPerMph, windWord);
        entry["wind_dir"] = std::lround(report.windDir.value_or(0.0));
    }
    return entry;
}

} // namespace

// Without the configuration file dataConfigDocument_ stays empty, and configDocument answers 404
// until a test sets a document. No lock is taken here, since no other thread can hold the object
// during construction.
OnsiteReportService::OnsiteReportService(const DataSet& data) {
    nlohmann::json document = data.load(kOnsiteConfigFile);
    if (!document.is_null()) {
        dataConfigDocument_ = document.dump();
    }
    loadSeededReports(data);
}

// Fills seededReports_ from the data file; a missing list leaves it empty and is no error. Arrival
// time, narrative and short link stay unset here because they depend on the request, and
// getOnsiteReportSet supplies them on a copy.
void OnsiteReportService::loadSeededReports(const DataSet& data) {
    const nlohmann::json document = data.load(kOnsiteSeedFile);
    const nlohmann::json* list = fnd::member(document, "reports");
    if (list == nullptr || !list->is_array()) {
        return;
    }
    std::int64_t id = kFirstSeededReportId;
    for (const auto& entry : *list) {
        const auto latitude = onsiteNumber(entry, "lat");
        const auto longitude = onsiteNumber(entry, "lon");
        if (!latitude || !longitude) {
            continue;
        }
        SeededReport seeded;
        seeded.minutesAgo = onsiteNumber(entry, "minutes_ago").value_or(0);
        StoredReport& report = seeded.report;
        // The id is taken after the position check, so a skipped entry uses none: if the second of
        // three entries lacks "lon", the others become 6001 and 6002.
        report.id = id++;
        report.latitude = *latitude;
        report.longitude = *longitude;
        report.primaryActivity = onsiteText(entry, "activity");
        if (const std::string note = onsiteText(entry, "note"); !note.empty()) {
            report.note = note;
        }
        report.windAvg = onsiteNumber(entry, "wind_avg_mph");
        report.windDir = onsiteNumber(entry, "wind_dir");
        report.airTemp = onsiteNumber(entry, "air_temp_f");
        report.sky = onsiteText(entry, "sky");
        seededReports_.push_back(std::move(seeded));
    }
}

OnsiteReportService::~OnsiteReportService() = default;

void OnsiteReportService::registerRoutes(Server& server) {
    // Kept without ownership for shortUrlFor, so the server must outlive the requests this service
    // handles.
    server_ = &server;
    server.setRoute(restPath(kCollectionService, "onsiteReport"),
                    [this](const Request& request) { return onsiteReport(request); });
    server.setRoute(restPath(kCollectionService, "mobileWeatherStation"),
                    [this](const Request& request) { return mobileWeatherStation(request); });
    server.setRoute(restPath(kReportService, "deleteMobileObsReport"),
                    [this](const Request& request) { return deleteMobileObsReport(request); });
    server.setRoute(restPath(kReportService, "getOnsiteReportSet"),
                    [this](const Request& request) { return getOnsiteReportSet(request); });
    server.setRoute(kConfigDocumentPath, [this](const Request& request) { return configDocument(request); });
}

// Hands out a copy made under the lock, so the caller can read it while uploads go on. Seeded
// reports are not part of it.
std::vector<OnsiteReportService::StoredReport> OnsiteReportService::reports() const {
    std::scoped_lock lock(mutex_);
    return reports_;
}

std::vector<OnsiteReportService::StoredSampleSet> OnsiteReportService::sampleSets() const {
    std::scoped_lock lock(mutex_);
    return sampleSets_;
}

void OnsiteReportService::setConfigDocument(std::optional<std::string> jsonText) {
    std::scoped_lock lock(mutex_);
    testConfigDocument_ = std::move(jsonText);
}

std::string OnsiteReportService::shortUrlFor(const Request& request, std::int64_t id) const {
    const std::string host = request.header("host");
    const std::string base = !host.empty()
                                 ? "http://" + host + "/"
                                 : (server_ ? server_->baseAddress() : std::string("http://127.0.0.1/"));
    return base + "r/" + std::to_string(id);
}

// Checks the method, the body and then the position, and returns before anything is stored if one
// fails. The record is built without the lock; only the duplicate search, the id and the append
// run under it.
Reply OnsiteReportService::onsiteReport(const Request& request) {
    if (request.method != "POST") {
        return collectionAnswer(405, Envelope::invalidParameter, "Reports are posted");
    }
    const auto body = fnd::parseJson(request.body);
    const nlohmann::json* sent = body ? fnd::member(*body, "onsite_report") : nullptr;
    // Unparsable JSON, a missing member and a member of another type all end here, because sent
    // stays null in the first two cases.
    if (sent == nullptr || !sent->is_object()) {
        return collectionAnswer(400, Envelope::invalidParameter, "The body holds no onsite_report object");
    }
    const auto latitude = onsiteNumber(*sent, "latitude");
    const auto longitude = onsiteNumber(*sent, "longitude");
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) {
        return collectionAnswer(400, Envelope::invalidParameter, "The report has no position");
    }

    StoredReport report;
    report.clientReportId = onsiteText(*sent, "client_report_id");
    report.receivedAt = fnd::Clock::now();
    report.latitude = *latitude;
    report.longitude = *longitude;
    report.uniqueIdentifier = onsiteText(*sent, "uniqueIdentifier");
    report.primaryActivity = onsiteText(*sent, "primaryActivity");
    if (const nlohmann::json* note = fnd::member(*sent, "note");
        note && note->is_string() && !note->empty()) {
        report.note = note->get<std::string>();
    }
    report.mobileObsId = onsiteText(*sent, "mobile_obs_id");
    report.windAvg = onsiteNumber(*sent, "windAvg");
    report.windGust = onsiteNumber(*sent, "windGust");
    report.windDir = onsiteNumber(*sent, "windDir");
    report.airTemp = onsiteNumber(*sent, "airTemp");
    report.sky = onsiteText(*sent, "sky");
    report.body = request.body;
    std::string windWord = request.queryValue("response_units_wind");
    if (!Units::isWindWord(windWord)) {
        windWord = "mph";
    }
    report.narrative = onsiteNarrative(report, windWord);

    // The search and the append share one lock. Otherwise two simultaneous sends of the same
    // report could both find nothing and both be kept.
    std::scoped_lock lock(mutex_);
    // A repeat gets the first upload's id, link and narrative; its own contents are dropped and no
    // id is used up.
    if (auto earlier = keptReport(report.clientReportId, report.uniqueIdentifier)) {
        return collectionAnswer(200, Envelope::success, earlier->shortUrl,
                                {{"onsite_report_id", earlier->id}, {"narrative", earlier->narrative}});
    }
    // The counter only grows, so a deleted report's id is not given out again. Seeded ids start at
    // 6001 and these at 7001, which leaves room for 1000 seeded reports before the ranges meet.
    report.id = nextReportId_++;
    report.shortUrl = shortUrlFor(request, report.id);
    reports_.push_back(report);
    return collectionAnswer(200, Envelope::success, report.shortUrl,
                            {{"onsite_report_id", report.id}, {"narrative", report.narrative}});
}

// Scans in order of arrival and returns a copy of the first match. An empty client id matches
// nothing, so reports without one are kept each time they come. It must not lock mutex_ itself:
// the caller holds it, and std::mutex can't be locked twice by one thread.
std::optional<OnsiteReportService::StoredReport>
OnsiteReportService::keptReport(const std::string& clientReportId,
                                const std::string& uniqueIdentifier) const {
    if (clientReportId.empty()) {
        return std::nullopt;
    }
    for (const StoredReport& report : reports_) {
        if (report.clientReportId == clientReportId && report.uniqueIdentifier == uniqueIdentifier) {
            return report;
        }
    }
    return std::nullopt;
}

Reply OnsiteReportService::mobileWeatherStation(const Request& request) {
    if (request.method != "POST") {
        return collectionAnswer(405, Envelope::invalidParameter, "");
    }
    const auto body = fnd::parseJson(request.body);
    const nlohmann::json* summary = body ? fnd::member(*body, "summary") : nullptr;
    const nlohmann::json* observations = body ? fnd::member(*body, "observations") : nullptr;
    const std::string mobileObsId =
        summary && summary->is_object() ? onsiteText(*summary, "mobile_obs_id") : "";
    // Null pointers from a body that didn't parse are caught here too, which is why *body can be
    // used below without another test.
    if (mobileObsId.empty() || observations == nullptr || !observations->is_array()) {
        return collectionAnswer(400, Envelope::invalidParameter, "");
    }
    StoredSampleSet sampleSet;
    sampleSet.mobileObsId = mobileObsId;
    if (const nlohmann::json* device = fnd::member(*body, "deviceInformation");
        device && device->is_object()) {
        sampleSet.uniqueIdentifier = onsiteText(*device, "uniqueIdentifier");
    }
    sampleSet.samples = observations->size();
    sampleSet.body = request.body;

    std::scoped_lock lock(mutex_);
    // Erasing before the append keeps at most one set per mobile_obs_id; a set sent again moves to
    // the end of the list.
    std::erase_if(sampleSets_, [&](const StoredSampleSet& kept) { return kept.mobileObsId == mobileObsId; });
    sampleSets_.push_back(sampleSet);
    return collectionAnswer(200, Envelope::success, fnd::format("Received %d samples", sampleSet.samples));
}

// Refusals and misses are sent as HTTP 200, with the outcome in "status_code". An entry goes only
// if both its id and its device match.
Reply OnsiteReportService::deleteMobileObsReport(const Request& request) {
    const std::string device = request.queryValue("unique_identifier");
    const bool byReport = request.hasQuery("onsite_report_id");
    const bool bySampleSet = request.hasQuery("mobile_obs_id");
    // The two flags are equal when both parameters are given or neither is, and both cases are
    // refused.
    if (device.empty() || byReport == bySampleSet) {
        return collectionAnswer(200, Envelope::invalidParameter,
                                "Give unique_identifier and one of onsite_report_id or mobile_obs_id");
    }
    std::scoped_lock lock(mutex_);
    std::size_t removed = 0;
    if (byReport) {
        // An id that isn't a whole number leaves this empty, so the predicate matches nothing and
        // the answer is notFound.
        const auto id = QueryValues::integer(request, "onsite_report_id");
        removed = std::erase_if(reports_, [&](const StoredReport& report) {
            return id && report.id == *id && report.uniqueIdentifier == device;
        });
    } else {
        const std::string mobileObsId = request.queryValue("mobile_obs_id");
        removed = std::erase_if(sampleSets_, [&](const StoredSampleSet& sampleSet) {
            return sampleSet.mobileObsId == mobileObsId && sampleSet.uniqueIdentifier == device;
        });
    }
    // Seeded reports aren't searched, so asking to delete 6001 ends here as well.
    if (removed == 0) {
        return collectionAnswer(200, Envelope::notFound, "No such report of this device");
    }
    return collectionAnswer(200, Envelope::success, "Deleted");
}

Reply OnsiteReportService::getOnsiteReportSet(const Request& request) {
    std::string windWord = request.queryValue("units_wind");
    if (!Units::isWindWord(windWord)) {
        windWord = "mph";
    }
    // Each bound that is missing or malformed opens its own side to the limit of the globe, so a
    // request with no box covers the whole world.
    const double latMin = QueryValues::number(request, "lat_min").value_or(-90);
    const double latMax = QueryValues::number(request, "lat_max").value_or(90);
    const double lonMin = QueryValues::number(request, "lon_min").value_or(-180);
    const double lonMax = QueryValues::number(request, "lon_max").value_or(180);
    const std::int64_t windowMinutes =
        QueryValues::integer(request, "time_start_offset_minutes").value_or(kOnsiteDefaultWindowMinutes);
    // The default of 4320 minutes is 259200 seconds, so reports up to 72 hours old pass.
    const double since = fnd::Clock::now() - static_cast<double>(windowMinutes) * 60.0;
    const std::string type = request.queryValue("report_type");

    nlohmann::json list = nlohmann::json::array();
    if (type.empty() || type == "human") {
        std::scoped_lock lock(mutex_);
        for (const auto& seeded : seededReports_) {
            // Works on a copy so the template keeps its relative age: with minutesAgo 30 the
            // report is 1800 seconds old at every request and doesn't drift out of the window as
            // the server runs.
            StoredReport report = seeded.report;
            report.receivedAt = fnd::Clock::now() - seeded.minutesAgo * 60.0;
            report.narrative = onsiteNarrative(report, windWord);
            report.shortUrl = shortUrlFor(request, report.id);
            if (report.receivedAt >= since && insideOnsiteBox(report, latMin, latMax, lonMin, lonMax)) {
                list.push_back(onsiteMapEntry(report, windWord));
            }
        }
        for (const auto& report : reports_) {
            if (report.receivedAt >= since && insideOnsiteBox(report, latMin, latMax, lonMin, lonMax)) {
                list.push_back(onsiteMapEntry(report, windWord));
            }
        }
    }
    // Decided before the list moves into the reply: the order in which the
    // arguments below are evaluated is the compiler's.
    const bool none = list.empty();
    return Envelope::reply(none ? Envelope::noData : Envelope::success, none ? "No reports" : "OK",
                           {{"onsite_reports", std::move(list)}});
}

Reply OnsiteReportService::configDocument(const Request&) {
    std::scoped_lock lock(mutex_);
    // The test document wins over the data file's. This is a reference to a member, so the lock
    // must be held until the text has been copied into the reply.
    const auto& document = testConfigDocument_ ? testConfigDocument_ : dataConfigDocument_;
    if (!document) {
        Reply reply;
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "No configuration document";
        return reply;
    }
    Reply reply;
    reply.body = *document;
    return reply;
}

} // namespace standin
