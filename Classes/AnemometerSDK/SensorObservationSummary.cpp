/*
 * Turns a report summary into a dictionary and into JSON text. Both JSON methods go through
 * objectAsDictionary, which walks the field list in forEachField, so the compact and the indented
 * text carry the same content.
 */
#include "Classes/AnemometerSDK/SensorObservationSummary.h"

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/AnemometerArchive.h"

std::shared_ptr<SensorObservationSummary> SensorObservationSummary::init() {
    return std::make_shared<SensorObservationSummary>();
}

// The single place that ties each field to its key. The keys become the names in the JSON, so a
// change here reaches whoever reads that text, and a field left out here does not appear in it.
template <typename Self, typename Visit>
void SensorObservationSummary::forEachField(Self& self, Visit&& visit) {
    visit(self.internal_id_, "internal_id");
    visit(self.report_avg_, "report_avg");
    visit(self.report_gust_, "report_gust");
    visit(self.report_direction_, "report_direction");
    visit(self.obs_avg_, "obs_avg");
    visit(self.obs_gust_, "obs_gust");
    visit(self.obs_lull_, "obs_lull");
    visit(self.obs_direction_true_, "obs_direction_true");
    visit(self.obs_direction_magnetic_, "obs_direction_magnetic");
    visit(self.timestamp_, "timestamp");
    visit(self.timezone_, "timezone");
    visit(self.period_, "period");
    visit(self.latitude_, "latitude");
    visit(self.longitude_, "longitude");
    visit(self.activity_, "activity");
    visit(self.mobile_obs_id_, "mobile_obs_id");
    visit(self.user_notes_, "user_notes");
    visit(self.report_id_, "report_id");
    visit(self.filename_, "filename");
    visit(self.is_private_, "is_private");
    visit(self.obs_is_transmitted_, "obs_is_transmitted");
    visit(self.report_is_transmitted_, "report_is_transmitted");
    visit(self.url_, "url");
    visit(self.narrative_, "narrative");
    visit(self.report_air_temp_, "report_air_temp");
    visit(self.report_sky_, "report_sky");
}

// Builds a new dictionary on each call, so changing the result does not touch the summary. Set or
// unset, each field goes to AnemometerArchive::put, which handles both cases.
fnd::Value SensorObservationSummary::objectAsDictionary() const {
    fnd::Value dictionary = fnd::Value::object();
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::put(dictionary, key, field); });
    return dictionary;
}

// Reflects the fields at the time of the call; nothing is cached.
std::string SensorObservationSummary::jsonString() const {
    return fnd::toJson(objectAsDictionary());
}

std::string SensorObservationSummary::prettyJsonString() const {
    return fnd::toPrettyJson(objectAsDictionary());
}
