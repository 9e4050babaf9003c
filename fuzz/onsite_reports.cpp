// The store of onsite reports: rows of "observations.db" as another version
// of the application, a damaged file or a restored backup may have left them
// (any type in any column), read back by every query of the store, shown as
// JSON, then deleted with their archive files; and sample sets as the wind
// meter hands them over, summed up and stored. Deleting must never remove a
// file outside Documents, whatever a row names as its archive.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/SQLiteDatabase.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/SensorObservations.h"
#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/AppDirectories.h"

namespace {

constexpr const char* kInsertWholeRow =
    "INSERT INTO onsite_report (wind_speed_avg, wind_speed_gust, wind_direction, obs_wind_speed_avg, "
    "obs_wind_speed_gust, obs_wind_speed_lull, obs_wind_direction_magnetic, obs_wind_direction_true, "
    "timestamp, "
    "timezone, latitude, longitude, period, mobile_obs_id, obs_transmitted, report_transmitted, private, "
    "filename, report_id, note, url, narrative, air_temp, sky) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::size_t kStoredColumns = 24;
constexpr int kMostRows = 4;

volatile std::size_t reportSink = 0;

// The file a row's archive name must never reach: beside Documents.
std::filesystem::path sentinelFile() {
    return fnd::AppDirectories::documents().parent_path() / "onsite-sentinel";
}

void plantSentinel() {
    std::ofstream(sentinelFile()) << "kept";
}

// One stored value of any type SQLite holds.
SQLiteDatabase::Argument storedValue(FuzzedDataProvider& input, std::string& text) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return nullptr;
    case 1:
        return input.ConsumeIntegral<std::int64_t>();
    case 2:
        return input.ConsumeFloatingPoint<double>();
    default:
        text = input.ConsumeRandomLengthString(64);
        return std::string_view(text);
    }
}

bool insertRow(SQLiteDatabase& database, FuzzedDataProvider& input) {
    std::array<std::string, kStoredColumns> texts;
    std::vector<SQLiteDatabase::Argument> v;
    for (std::size_t i = 0; i < kStoredColumns; ++i) {
        v.push_back(storedValue(input, texts[i]));
    }
    return database.executeUpdate(kInsertWholeRow, {v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],
                                                    v[8],  v[9],  v[10], v[11], v[12], v[13], v[14], v[15],
                                                    v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23]});
}

std::size_t shown(const std::shared_ptr<SensorObservationSummary>& summary) {
    return summary ? summary->jsonString().size() + summary->prettyJsonString().size() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto store = [] {
        auto made = TLSensorHistory::init();
        plantSentinel();
        return made;
    }();
    FuzzedDataProvider input(data, size);
    {
        SQLiteDatabase database(store->getDBPath());
        if (!database.open()) {
            velmora::fuzz::fail("the store's file does not open");
        }
        const int rows = input.ConsumeIntegralInRange<int>(0, kMostRows);
        for (int i = 0; i < rows; ++i) {
            if (!insertRow(database, input)) {
                velmora::fuzz::fail("a row of any values could not be stored");
            }
        }
    }
    std::size_t seen = 0;
    const auto history = store->getSampleHistory(0, 0);
    for (const auto& summary : history) {
        seen += shown(summary) + shown(store->getReportById(summary->internal_id().value_or(-1)));
    }
    seen += shown(store->getLatestSample());
    if (input.ConsumeBool()) {
        // A sample set as the meter hands it over.
        auto sampleSet = SensorObservations::init();
        sampleSet->setTimestamp(input.ConsumeRandomLengthString(32));
        sampleSet->setObservations(fnd::parseJson(input.ConsumeRemainingBytesAsString()));
        seen += store->saveSample(sampleSet, "fuzz-meter").has_value();
        seen += shown(store->getLatestSample());
    }
    reportSink = seen;
    if (!history.empty() && history.front()->internal_id()) {
        store->deleteReport(*history.front()->internal_id());
    }
    if (!store->purgeSampleHistory()) {
        velmora::fuzz::fail("the store could not be emptied");
    }
    if (!std::filesystem::exists(sentinelFile())) {
        velmora::fuzz::fail("deleting reports removed a file outside Documents");
    }
    velmora::fuzz::finishInput();
    return 0;
}
