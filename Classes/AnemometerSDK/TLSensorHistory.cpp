/*
 * Stores wind readings and reports as rows of one SQLite table and sends them to the server. Typed
 * reports start as public rows, while sample sets start as private rows whose full data lies in an
 * archive file in the documents folder, named by the row. Uploads read a row under lock_, post
 * without holding it, and mark the row as sent only after an accepted answer, so a failed row is
 * found again by the unsent queries. Database work and its last-error state share one connection
 * guarded by lock_. createDatabase has to come first, as init arranges.
 */
#include "Classes/AnemometerSDK/TLSensorHistory.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "Classes/AnemometerSDK/ObservationUploadRequest.h"
#include "Classes/AnemometerSDK/OnsiteReportBody.h"
#include "Classes/AnemometerSDK/ReportUploadClaim.h"
#include "Classes/AnemometerSDK/SQLiteDatabase.h"
#include "Classes/AnemometerSDK/SQLiteResultSet.h"
#include "Classes/AnemometerSDK/SampleUploadBody.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/SensorObservations.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"

namespace {

constexpr const char* kObservationDatabaseName = "observations.db";
// The layout version lies in the shared settings, not in the database file, so the two can differ.
// createDatabase therefore looks at whether the table exists before it trusts this number.
constexpr const char* kObservationVersionKey = "db_version_key";
constexpr std::string_view kObservationTable = "onsite_report";

// The table's columns in their order; a rebuilt table has them in the same order.
constexpr std::array<std::string_view, 25> kObservationColumns{"id",
                                                               "wind_speed_avg",
                                                               "wind_speed_gust",
                                                               "wind_direction",
                                                               "obs_wind_speed_avg",
                                                               "obs_wind_speed_gust",
                                                               "obs_wind_speed_lull",
                                                               "obs_wind_direction_magnetic",
                                                               "obs_wind_direction_true",
                                                               "timestamp",
                                                               "timezone",
                                                               "latitude",
                                                               "longitude",
                                                               "period",
                                                               "mobile_obs_id",
                                                               "obs_transmitted",
                                                               "report_transmitted",
                                                               "private",
                                                               "filename",
                                                               "report_id",
                                                               "note",
                                                               "url",
                                                               "narrative",
                                                               "air_temp",
                                                               "sky"};

// The table's layout, for its creation and for a rebuild under another name.
constexpr std::string_view kObservationTableLayout =
    "(id integer primary key autoincrement, wind_speed_avg real, wind_speed_gust real, wind_direction "
    "real, obs_wind_speed_avg real, obs_wind_speed_gust real, obs_wind_speed_lull real, "
    "obs_wind_direction_magnetic real, obs_wind_direction_true real, timestamp text, timezone text, "
    "latitude real, longitude real, period real, mobile_obs_id text, obs_transmitted integer, "
    "report_transmitted integer, private integer, filename text, report_id integer, note text, url text, "
    "narrative text, air_temp real, sky text)";
// The statements below spell this name out as well. A new name has to be changed in all of them,
// or the rebuild would create one table and fill another.
constexpr std::string_view kRebuiltObservationTable = "onsite_report_v2";

// The first creation and the rebuild take the same layout text, so a rebuilt table cannot differ
// from a fresh one. The name goes into the SQL as it is, since a table name cannot be a bound
// parameter; callers pass constants only.
std::string createObservationTable(std::string_view table) {
    return "CREATE TABLE " + std::string(table) + " " + std::string(kObservationTableLayout);
}

constexpr std::string_view kDropLeftoverRebuiltTable = "DROP TABLE IF EXISTS onsite_report_v2";
// Matches columns by position, which is right only when both tables have the same columns in the
// same order. migrateTable uses it after checking exactly that, and otherwise builds a copy by
// name.
constexpr std::string_view kCopyWholeRows = "insert into onsite_report_v2 select * from onsite_report";
constexpr std::string_view kDropOldTable = "drop table onsite_report";
constexpr std::string_view kRenameRebuiltTable = "alter table onsite_report_v2 rename to onsite_report";
constexpr std::string_view kOldTableColumns = "PRAGMA table_info(onsite_report)";

// Leaves the obs_ columns, obs_transmitted among them, unset. The values bound in saveOnsiteReport
// have to follow this column order.
constexpr std::string_view kInsertReport =
    "INSERT INTO onsite_report (timestamp, timezone, latitude, longitude, private, report_transmitted, "
    "wind_speed_avg, wind_speed_gust, wind_direction, note, air_temp, sky, mobile_obs_id) VALUES (?, ?, ?, "
    "?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?)";
// Fills both sets of wind columns: the obs_ ones hold what was measured, the plain ones start as a
// copy that updateRecord may change later.
constexpr std::string_view kInsertSample =
    "INSERT INTO onsite_report (obs_wind_speed_avg, obs_wind_speed_gust, obs_wind_speed_lull, "
    "obs_wind_direction_magnetic, obs_wind_direction_true, timestamp, timezone, latitude, longitude, period, "
    "mobile_obs_id, obs_transmitted, filename, private, report_transmitted, wind_speed_avg, wind_speed_gust, "
    "wind_direction) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The archive's name needs the row id, which only the insert gives.
constexpr std::string_view kSetSampleFileName = "update onsite_report set filename = ? where id = ?";
// Timestamps are text, so this is text order. It is time order for values in the zero-padded
// year-first form of getUTCFormateDate, where "09:59" sorts before "10:00".
constexpr std::string_view kSelectHistory = "select * from onsite_report order by timestamp desc";
// Takes the highest id, meaning the row stored last, whatever its timestamp says. In an empty
// table max(id) is NULL, which equals no id, so no row comes back.
constexpr std::string_view kSelectLatest =
    "select * from onsite_report where id = (select max(id) from onsite_report)";
constexpr std::string_view kSelectById = "select * from onsite_report where id = ?";
// Changes only the reported figures and the note; the measured obs_ figures keep their values.
constexpr std::string_view kUpdateRecord = "UPDATE onsite_report set wind_speed_avg = ?, wind_speed_gust = "
                                           "?, wind_direction = ?, note = ? where id = ?";
// A sample set becomes a candidate for kSelectUnsentReports through this change, because its row
// was inserted with private = 1 and report_transmitted = 0.
constexpr std::string_view kMakePublic = "update onsite_report set private = 0 where id = ?";
constexpr std::string_view kDeleteById = "DELETE FROM onsite_report where id = ?";
constexpr std::string_view kSelectAll = "select * from onsite_report";
constexpr std::string_view kDeleteAll = "DELETE FROM onsite_report";
constexpr std::string_view kSetReportId = "update onsite_report set report_id = ? where id = ?";
constexpr std::string_view kSetReportTransmitted =
    "update onsite_report set report_transmitted = 1 where id = ?";
constexpr std::string_view kSetReportUrl = "update onsite_report set url = ? where id = ?";
constexpr std::string_view kSetReportNarrative = "update onsite_report set narrative = ? where id = ?";
// In SQL a NULL is not equal to 0, so rows of kInsertReport, which leave obs_transmitted unset,
// are not selected. Sample rows are inserted with 0 and match until transmitData sets 1.
constexpr std::string_view kSelectUnsentSamples =
    "select * from onsite_report where obs_transmitted = 0 order by id desc";
// Posted (public) rows, hand-made reports and shared sample sets alike, whose
// upload never got the server's answer.
constexpr std::string_view kSelectUnsentReports =
    "select id from onsite_report where private = 0 and ifnull(report_transmitted, 0) = 0 order by id";
constexpr std::string_view kSetSampleTransmitted =
    "update onsite_report set obs_transmitted = 1 where id = ?";

// Ends in an open query parameter; sendReport appends the escaped wind unit label, which tells the
// server the unit for its answer.
constexpr std::string_view kReportUploadPath = "krengine/rest/collection/onsiteReport?response_units_wind=";
constexpr std::string_view kSampleUploadPath = "krengine/rest/collection/mobileWeatherStation";
// Ends in the question mark, so the two delete methods append their parameters directly.
constexpr std::string_view kServerDeletePath = "krengine/rest/report/deleteMobileObsReport?";

// What a sample set's entries add up to.
struct SampleSetFigures {
    float mean = 0.0f;
    float highest = 0.0f;
    // Stays unset until a speed is read. Starting it at 0 would make 0 the lowest of any set of
    // positive speeds.
    std::optional<float> lowest;
    float trueDirection = 0.0f;
    float magneticDirection = 0.0f;
    std::string timeText;
    std::string zoneText;
    float latitude = 0.0f;
    float longitude = 0.0f;
    // Counts all entries, with or without a speed, so it can be larger than the number of speeds
    // behind the mean. saveSample stores it in the period column.
    std::int64_t entries = 0;
};

float storedSampleNumber(const fnd::Value& value) {
    return static_cast<float>(fnd::doubleValue(value));
}

// A value without a text form gives an empty text, which then replaces the text of an earlier
// entry like any other value.
std::string storedSampleText(const fnd::Value& value) {
    return fnd::textValue(value).value_or(std::string());
}

// Later entries overwrite earlier directions, times and positions.
SampleSetFigures figuresOfSampleSet(const SensorObservations& sampleSet) {
    // For example, three entries of which two hold the speeds 4 and 6 give a sum of 10, a mean of
    // 10 / 2 = 5, a highest of 6, a lowest of 4 and an entry count of 3.
    SampleSetFigures figures;
    const auto& entries = sampleSet.observations();
    // A set without a list of entries is no error: the figures stay at their defaults, and
    // saveSample still stores a row for it.
    if (!entries || !entries->is_array()) {
        return figures;
    }
    float sum = 0.0f;
    std::size_t speeds = 0;
    for (const auto& entry : *entries) {
        if (!entry.is_object()) {
            fnd::Log::warning("saveSample: an entry that is not a map is counted and not read");
        }
        // The anemometer and location parts are read independently, so an entry with only one of
        // them still contributes that part.
        if (const auto* anemometer = fnd::member(entry, "anemometer");
            anemometer && anemometer->is_object()) {
            for (const auto& [key, value] : anemometer->items()) {
                if (key == "windSpeed") {
                    const float speed = storedSampleNumber(value);
                    sum += speed;
                    ++speeds;
                    figures.highest = std::max(figures.highest, speed);
                    // The first speed becomes the lowest as it stands; later ones are compared
                    // with it. Speeds of 6, 4 and 5 take it from unset to 6, then 4, and it stays
                    // 4.
                    figures.lowest = figures.lowest ? std::min(*figures.lowest, speed) : speed;
                } else if (key == "windDirectionDegreesTrue") {
                    figures.trueDirection = storedSampleNumber(value);
                } else if (key == "windDirectionDegreesMagnetic") {
                    figures.magneticDirection = storedSampleNumber(value);
                } else if (key == "timestamp") {
                    figures.timeText = storedSampleText(value);
                } else if (key == "timezone") {
                    figures.zoneText = storedSampleText(value);
                }
            }
        }
        if (const auto* location = fnd::member(entry, "deviceLocation"); location && location->is_object()) {
            if (const auto* latitude = fnd::member(*location, "latitude")) {
                figures.latitude = storedSampleNumber(*latitude);
            }
            if (const auto* longitude = fnd::member(*location, "longitude")) {
                figures.longitude = storedSampleNumber(*longitude);
            }
        }
        ++figures.entries;
    }
    // No speed at all gives no mean to divide out: 0, and no lowest speed.
    figures.mean = speeds > 0 ? sum / static_cast<float>(speeds) : 0.0f;
    return figures;
}

// Copies the current row into a summary that no longer depends on the result set, so it can be
// handed out after the lock is released. The row has to come from a "select *", since every column
// is asked for by name.
std::shared_ptr<SensorObservationSummary> summaryOfObservationRow(const SQLiteResultSet& row) {
    auto summary = SensorObservationSummary::init();
    // The optional is filled for whatever the column gives, so a summary made from a row has all
    // its figures set. Only a summary made without a row leaves them unset, and getSampleHistory
    // relies on this when it reads report_avg unchecked.
    const auto real = [&](std::string_view column) {
        return std::optional(static_cast<float>(row.doubleForColumn(column)));
    };
    summary->setInternal_id(row.intForColumn("id"));
    summary->setReport_avg(real("wind_speed_avg"));
    summary->setReport_gust(real("wind_speed_gust"));
    summary->setReport_direction(real("wind_direction"));
    summary->setObs_avg(real("obs_wind_speed_avg"));
    summary->setObs_gust(real("obs_wind_speed_gust"));
    summary->setObs_lull(real("obs_wind_speed_lull"));
    summary->setObs_direction_true(real("obs_wind_direction_true"));
    summary->setObs_direction_magnetic(real("obs_wind_direction_magnetic"));
    summary->setTimestamp(row.stringForColumn("timestamp"));
    summary->setTimezone(row.stringForColumn("timezone"));
    summary->setPeriod(real("period"));
    summary->setLatitude(real("latitude"));
    summary->setLongitude(real("longitude"));
    // Every caller takes a missing id for a report typed by hand.
    summary->setMobile_obs_id(row.stringForColumn("mobile_obs_id").value_or(std::string()));
    summary->setUser_notes(row.stringForColumn("note"));
    summary->setReport_id(row.intForColumn("report_id"));
    summary->setFilename(row.stringForColumn("filename"));
    summary->setIs_private(row.intForColumn("private"));
    summary->setObs_is_transmitted(row.intForColumn("obs_transmitted"));
    summary->setReport_is_transmitted(row.intForColumn("report_transmitted"));
    summary->setUrl(row.stringForColumn("url"));
    summary->setNarrative(row.stringForColumn("narrative"));
    summary->setReport_air_temp(real("air_temp"));
    summary->setReport_sky(row.stringForColumn("sky"));
    return summary;
}

// A write transaction of a store: its own when none is open, otherwise a
// savepoint inside the open one, so that store operations nest in
// TLSensorHistory::inTransaction. Rolled back unless committed.
class ObservationStoreTransaction {
public:
    // Whether it is nested is settled before anything begins, because afterwards the database
    // reports an open transaction in both cases. An outermost one begins as immediate and so takes
    // SQLite's write lock at once: what is read first, such as whether the table exists, cannot be
    // changed by another connection before the write.
    explicit ObservationStoreTransaction(SQLiteDatabase& database)
        : database_(database), nested_(database.inTransaction()) {
        began_ = nested_ ? database_.executeUpdate("SAVEPOINT observation_store")
                         : database_.beginImmediateTransaction();
    }
    // Makes an early return enough to undo the work. Methods declare their lock guard before the
    // transaction, so this rollback runs while the lock is still held.
    ~ObservationStoreTransaction() {
        if (began_ && !finished_) {
            rollback();
        }
    }
    // A copy would finish the same transaction a second time.
    ObservationStoreTransaction(const ObservationStoreTransaction&) = delete;
    ObservationStoreTransaction& operator=(const ObservationStoreTransaction&) = delete;

    bool began() const { return began_; }

    // For a nested transaction this only releases the savepoint; the changes become lasting when
    // the outermost one commits, and are lost if that one rolls back. On failure it rolls back
    // itself and returns false, so the caller has nothing left to undo in the database.
    bool commit() {
        // Set before the attempt, so that the destructor does not roll back after a commit, nor
        // repeat the rollback made below.
        finished_ = true;
        const bool committed =
            nested_ ? database_.executeUpdate("RELEASE SAVEPOINT observation_store") : database_.commit();
        if (!committed) {
            // Taken before the rollback, whose own statements would replace the connection's last
            // error.
            const std::string reason = database_.lastErrorMessage();
            rollback();
            fnd::Log::error("database: a transaction could not be committed: " + reason);
        }
        return committed;
    }

    void rollback() {
        finished_ = true;
        // Rolling back to a savepoint undoes the changes but leaves the savepoint open, so it is
        // released as well. Without a savepoint the open transaction is checked first, because
        // SQLite ends a transaction by itself after some errors, and a second rollback would then
        // fail.
        if (nested_) {
            (void)database_.executeUpdate("ROLLBACK TRANSACTION TO SAVEPOINT observation_store");
            (void)database_.executeUpdate("RELEASE SAVEPOINT observation_store");
        } else if (database_.inTransaction()) {
            (void)database_.rollback();
        }
    }

private:
    // Declared before nested_, which is initialised from it; members are initialised in the order
    // of their declaration.
    SQLiteDatabase& database_;
    const bool nested_;
    // Stays false when the begin failed, in which case the destructor leaves the database alone.
    // Callers have to check began() before they write, or their statements would run outside this
    // transaction.
    bool began_ = false;
    bool finished_ = false;
};

std::shared_ptr<fnd::SettingsSuite> observationStoreSettings() {
    return KRAPI::userDefaults();
}

// The server's report id: a whole number, or a text that is one. Anything
// else cannot name the report later, so it does not confirm the upload.
std::optional<std::int64_t> uploadedReportId(const fnd::Value* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Accepts 42.0 as 42 and refuses 42.5. The bound lies below the largest 64-bit integer,
        // about 9.22e18, so the cast cannot overflow; a NaN fails the first comparison because it
        // equals nothing, itself included.
        if (std::trunc(number) == number && std::fabs(number) < 9.0e18) {
            return static_cast<std::int64_t>(number);
        }
        return std::nullopt;
    }
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        std::int64_t number = 0;
        // The whole text has to be the number: "42" gives 42, while "42a" stops before its end and
        // " 42" fails at the space, as from_chars skips no blanks. A number too large for 64 bits
        // is reported as an error and gives no id.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
            return number;
        }
    }
    return std::nullopt;
}

// A text of the answer for a text column; none (NULL) when absent or not a
// scalar.
std::optional<std::string> uploadedAnswerText(const fnd::Value* value) {
    return value != nullptr ? fnd::textValue(*value) : std::nullopt;
}

// Sends the request on a queue of its own and returns at once. The outcome goes to the log only:
// there is no retry, and the local rows are not touched.
void requestServerDelete(std::string url) {
    auto queue = fnd::DispatchQueue::makeSerial("delete_report_queue");
    // The address is moved into the task because this function has returned by the time the task
    // may run.
    queue->async([url = std::move(url)] {
        fnd::Log::info("deleteRecord URL: " + url);
        const ObservationUploadAnswer answer = ObservationUploadRequest::get(url);
        if (!answer.receivedReply()) {
            fnd::Log::warning("deleteRecord: " + answer.outcome());
            return;
        }
        const fnd::Value* status = answer.member("status_code");
        fnd::Log::info(fnd::format("status_code: %@", status));
        if (!answer.isAcceptedJson()) {
            fnd::Log::warning("deleteRecord: " + answer.outcome());
        }
    });
}

// Names come from the database, so each passes through archivePath before anything is removed,
// which confines the removal to files directly in the documents folder. An empty name is passed
// over without a warning.
void removeSampleArchiveFiles(const std::vector<std::string>& fileNames) {
    for (const auto& name : fileNames) {
        const auto path = TLSensorHistory::archivePath(name);
        if (!path) {
            if (!name.empty()) {
                fnd::Log::warning("database: the archive name \"" + name +
                                  "\" is not a file name; left alone");
            }
            continue;
        }
        // With an error code the call does not throw, and a file that is already gone does not
        // stop the remaining ones from being removed.
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
    }
}

} // namespace

std::filesystem::path TLSensorHistory::defaultDatabasePath() {
    return fnd::AppDirectories::documents() / kObservationDatabaseName;
}

// Returns a store even when the database could not be opened or built; a failure shows in the log
// and in the results of later calls. Each call makes a separate store with its own connection to
// the same file, so lock_ orders the threads using one store, not two stores.
std::shared_ptr<TLSensorHistory> TLSensorHistory::init() {
    auto store = fnd::make<TLSensorHistory>(defaultDatabasePath());
    store->createDatabase();
    return store;
}

TLSensorHistory::TLSensorHistory(fnd::Passkey, std::filesystem::path path)
    : database_(std::make_unique<SQLiteDatabase>(std::move(path))) {
    // Done in the constructor so that it comes before any sample set is archived by saveSample or
    // read back by transmitObs.
    AnemometerArchive::registerClasses();
}

// Defined here, where SQLiteDatabase is a complete type, which the unique_ptr needs in order to
// delete it.
TLSensorHistory::~TLSensorHistory() = default;

std::filesystem::path TLSensorHistory::getDBPath() const {
    return database_->path();
}

// Callers hold lock_, because the last error belongs to the connection and another thread's
// statement would replace it. It is called after successful work too; then the text is only
// fetched and formatted when debug messages are wanted.
void TLSensorHistory::traceLastError(const char* operation) {
    if (database_->hadError()) {
        fnd::Log::error(fnd::format("%s: last error: %@", operation, database_->lastErrorMessage()));
    } else if (fnd::Log::minimumLevel() <= fnd::LogLevel::Debug) {
        fnd::Log::debug(fnd::format("last error: %@", database_->lastErrorMessage()));
    }
}

// Has three outcomes: a current table is left alone, an older one is rebuilt, and a missing one is
// created whatever version the settings hold. Returning without a commit rolls everything back, so
// a failed rebuild leaves the old table with its rows.
void TLSensorHistory::createDatabase() {
    fnd::Log::debug("create database");
    std::scoped_lock guard(lock_);
    SQLiteDatabase& database = *database_;
    if (!database.open()) {
        return;
    }
    ObservationStoreTransaction transaction(database);
    if (!transaction.began()) {
        traceLastError("createDatabase");
        return;
    }
    const auto settings = observationStoreSettings();
    if (database.tableExists(kObservationTable)) {
        // The version alone decides. A table that already has the current layout is still rebuilt
        // when the stored version is lower, and its rows are then copied whole.
        if (settings->integerForKey(kObservationVersionKey) >= kSchemaVersion) {
            transaction.commit();
            return;
        }
        if (!migrateTable(database)) {
            traceLastError("createDatabase: the table was not rebuilt and stays as it was");
            return;
        }
        if (transaction.commit()) {
            // Only after the commit: a version stored for a rebuild that was
            // rolled back would never let it run again.
            settings->setObject(kObservationVersionKey, kSchemaVersion);
            settings->synchronize();
        }
    } else {
        if (!database.executeUpdate(createObservationTable(kObservationTable))) {
            traceLastError("createDatabase: the table was not created");
            return;
        }
        settings->setObject(kObservationVersionKey, kSchemaVersion);
        settings->synchronize();
        transaction.commit();
    }
    traceLastError("createDatabase");
}

// Runs inside the transaction of createDatabase and neither commits nor rolls back itself; false
// tells the caller to drop the work. SQLite undoes table creation, removal and renaming in a
// rollback like changes to rows.
bool TLSensorHistory::migrateTable(SQLiteDatabase& database) {
    // Older layouts are not all known: copy the columns the old table shares
    // with the current one, by name, rather than whole rows by position.
    std::set<std::string> oldColumns;
    // The names are kept twice: in order, to compare the layouts by position, and as a set, to
    // look up single names.
    std::vector<std::string> oldOrder;
    if (auto rows = database.executeQuery(kOldTableColumns)) {
        while (rows->next()) {
            if (auto name = rows->stringForColumn("name")) {
                oldOrder.push_back(*name);
                oldColumns.insert(std::move(*name));
            }
        }
    }
    // Follows the order of kObservationColumns, not of the old table. Old columns that are not in
    // that list are left out of the copy, and their values go with the old table.
    std::vector<std::string_view> shared;
    for (const auto column : kObservationColumns) {
        if (oldColumns.count(std::string(column)) > 0) {
            shared.push_back(column);
        }
    }
    // Without a common column there is nothing to copy, and going on would replace the old rows
    // with an empty table.
    if (shared.empty()) {
        fnd::Log::error("createDatabase: the old table shares no column with the current one");
        return false;
    }
    // The sizes are compared first, because std::equal with one end iterator would read past the
    // shorter list.
    const bool sameLayout = oldOrder.size() == kObservationColumns.size() &&
                            std::equal(oldOrder.begin(), oldOrder.end(), kObservationColumns.begin());
    std::string copy(kCopyWholeRows);
    if (!sameLayout) {
        std::string columns;
        // An old table with note, id, timestamp and one unknown column gives "id, timestamp, note"
        // for both the insert and the select, so each value lands under its own name. Columns the
        // old table lacks become NULL in the new rows.
        for (const auto column : shared) {
            columns += (columns.empty() ? "" : ", ") + std::string(column);
        }
        // Only names from kObservationColumns reach the statement.
        copy = "insert into onsite_report_v2 (" + columns + ") select " + columns + " from onsite_report";
        fnd::Log::info("createDatabase: the old table has another layout; copying " +
                       std::to_string(shared.size()) + " columns by name");
    }
    // The order matters: a leftover of the temporary name would make the creation fail, the rows
    // have to be copied before the old table goes, and the name is free for the rename only after
    // that. The first failure skips the remaining steps.
    return database.executeUpdate(kDropLeftoverRebuiltTable) &&
           database.executeUpdate(createObservationTable(kRebuiltObservationTable)) &&
           database.executeUpdate(copy) && database.executeUpdate(kDropOldTable) &&
           database.executeUpdate(kRenameRebuiltTable);
}

std::optional<std::int64_t> TLSensorHistory::saveOnsiteReport(float direction, float average, float gust,
                                                              float latitude, float longitude,
                                                              std::string_view note, float airTemperature,
                                                              std::string_view sky,
                                                              std::string_view mobileObsId) {
    // The time and zone are taken before waiting for the lock, so a wait does not shift the time
    // of the report.
    const std::string timestamp = getUTCFormateDate(fnd::Clock::now());
    const std::string zone = fnd::TimeZone::device().identifier();
    std::scoped_lock guard(lock_);
    // The parameters come as direction, average, gust, but are bound as average, gust, direction
    // to match the statement. All are floats, so the compiler would not notice a swap. The two
    // zeros make the row public and unsent, which lets unsentReportIds find it until the server
    // has taken it.
    const bool stored =
        database_->executeUpdate(kInsertReport, {timestamp, zone, latitude, longitude, 0, 0, average, gust,
                                                 direction, note, airTemperature, sky, mobileObsId});
    traceLastError("saveOnsiteReport");
    if (!stored) {
        fnd::Log::error("saveOnsiteReport: the report was not stored");
        return std::nullopt;
    }
    // Read under the same lock as the insert, since another insert on this connection would change
    // it.
    return database_->lastInsertRowId();
}

std::optional<std::int64_t> TLSensorHistory::saveSample(const std::shared_ptr<SensorObservations>& sampleSet,
                                                        std::string_view mobileObsId) {
    fnd::Log::debug("saveSample");
    if (!sampleSet) {
        fnd::Log::error("saveSample: no sample set to store");
        return std::nullopt;
    }
    // The figures and the archive are made before the lock and the transaction, so the database is
    // not held up by this work, and a set that cannot be archived leaves no row.
    const SampleSetFigures figures = figuresOfSampleSet(*sampleSet);
    const std::string archive = fnd::KeyedArchiver::archivedData(sampleSet);
    if (archive.empty()) {
        fnd::Log::error("saveSample: the sample set could not be archived");
        return std::nullopt;
    }

    std::scoped_lock guard(lock_);
    SQLiteDatabase& database = *database_;
    if (!database.open()) {
        return std::nullopt;
    }
    ObservationStoreTransaction transaction(database);
    // The constants mark the row as an unsent sample (0), with no file name yet (nullptr), private
    // (1) and with its report unsent (0). The last three values repeat the mean, the highest speed
    // and the true direction as the first reported figures.
    if (!transaction.began() ||
        !database.executeUpdate(kInsertSample,
                                {figures.mean, figures.highest, figures.lowest, figures.magneticDirection,
                                 figures.trueDirection, figures.timeText, figures.zoneText, figures.latitude,
                                 figures.longitude, static_cast<float>(figures.entries), mobileObsId, 0,
                                 nullptr, 1, 0, figures.mean, figures.highest, figures.trueDirection})) {
        traceLastError("saveSample: the sample set was not stored");
        return std::nullopt;
    }
    const std::int64_t rowId = database.lastInsertRowId();
    // The row id keeps names apart when two sets carry the same time text: rows 17 and 18 share
    // the digest but end in "-17" and "-18".
    const std::string fileName = fnd::Md5::hexDigest(figures.timeText) + "-" + std::to_string(rowId);
    // Can be dereferenced unchecked: a hex digest, a dash and a number are never empty, hold no
    // slash or zero character, and are neither "." nor "..", which is what archivePath refuses.
    const auto path = *archivePath(fileName);
    // Written before the commit, so that a stored row does not name an archive that was never
    // written. If writing fails, the return rolls the inserted row back.
    if (!fnd::AtomicFile::write(path, archive)) {
        fnd::Log::error("saveSample: the archive " + path.string() + " could not be written; nothing stored");
        return std::nullopt;
    }
    // The rollback covers only the database, so the archive file has to be removed by hand when
    // the name or the commit fails.
    if (!database.executeUpdate(kSetSampleFileName, {fileName, rowId}) || !transaction.commit()) {
        traceLastError("saveSample: the sample set was not stored");
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    traceLastError("saveSample");
    return rowId;
}

// Returns every row, newest timestamp first, as summaries that stay valid after the lock is
// released. A failed query gives an empty list, the same as an empty table.
std::vector<std::shared_ptr<SensorObservationSummary>> TLSensorHistory::getSampleHistory(int, int) {
    std::vector<std::shared_ptr<SensorObservationSummary>> history;
    std::scoped_lock guard(lock_);
    if (auto rows = database_->executeQuery(kSelectHistory)) {
        while (rows->next()) {
            auto summary = summaryOfObservationRow(*rows);
            fnd::Log::debug(fnd::format("sensor:%@|%f", summary->internal_id(), *summary->report_avg()));
            history.push_back(std::move(summary));
        }
    }
    traceLastError("getSampleHistory");
    return history;
}

std::shared_ptr<SensorObservationSummary>
TLSensorHistory::singleRow(std::string_view sql, std::optional<std::int64_t> id, const char* operation) {
    // Starts as a blank summary, so the result is not null when the query fails or matches
    // nothing. Callers recognise that case by the unset internal_id, as transmitReport does.
    auto summary = SensorObservationSummary::init();
    std::scoped_lock guard(lock_);
    auto rows = id ? database_->executeQuery(sql, {*id}) : database_->executeQuery(sql);
    if (rows && rows->next()) {
        summary = summaryOfObservationRow(*rows);
    }
    traceLastError(operation);
    return summary;
}

std::shared_ptr<SensorObservationSummary> TLSensorHistory::getLatestSample() {
    auto summary = singleRow(kSelectLatest, std::nullopt, "getLatestSample");
    // Falls back to 0 for the average, because an empty table gives a blank summary without one.
    fnd::Log::debug(
        fnd::format("report:%@|%f", summary->internal_id(), summary->report_avg().value_or(0.0f)));
    return summary;
}

std::shared_ptr<SensorObservationSummary> TLSensorHistory::getReportById(std::int64_t internalId) {
    auto summary = singleRow(kSelectById, internalId, "getReportById");
    fnd::Log::debug(fnd::format("getReportById:%@|%@|%@", summary->internal_id(), summary->narrative(),
                                summary->mobile_obs_id()));
    return summary;
}

// The parameter order here is average, direction, gust, whereas the statement takes average, gust,
// direction. True means that the statement ran; an id that matches no row is not an error in SQL.
bool TLSensorHistory::updateRecord(float average, float direction, float gust, std::string_view note,
                                   std::int64_t internalId) {
    fnd::Log::debug(fnd::format("updateRecord: %@", note));
    std::scoped_lock guard(lock_);
    const bool updated =
        database_->executeUpdate(kUpdateRecord, {average, gust, direction, note, internalId});
    traceLastError("updateRecord");
    return updated;
}

bool TLSensorHistory::makeRecordPublic(std::int64_t internalId) {
    fnd::Log::debug(fnd::format("makeRecordPublic: %d", internalId));
    std::scoped_lock guard(lock_);
    const bool updated = database_->executeUpdate(kMakePublic, {internalId});
    traceLastError("makeRecordPublic");
    return updated;
}

// Both statements have to cover the same rows, since the first collects the archive names of what
// the second deletes. With an id it is bound to both, without one they run as they are. Deleting
// nothing because no row matches still counts as success.
bool TLSensorHistory::deleteRowsWithFiles(std::string_view selectSql, std::string_view deleteSql,
                                          std::optional<std::int64_t> id) {
    std::scoped_lock guard(lock_);
    SQLiteDatabase& database = *database_;
    if (!database.open()) {
        return false;
    }
    // Kept outside the inner block, because the names are needed after the transaction has ended.
    std::vector<std::string> fileNames;
    {
        ObservationStoreTransaction transaction(database);
        bool deleted = transaction.began();
        if (deleted) {
            auto rows = id ? database.executeQuery(selectSql, {*id}) : database.executeQuery(selectSql);
            deleted = rows != nullptr;
            while (rows && rows->next()) {
                if (auto name = rows->stringForColumn("filename")) {
                    fileNames.push_back(std::move(*name));
                }
            }
            // Ends the reading before the delete and the commit, so that no open statement on the
            // table stands in their way.
            if (rows) {
                rows->close();
            }
        }
        deleted =
            deleted && (id ? database.executeUpdate(deleteSql, {*id}) : database.executeUpdate(deleteSql));
        if (!deleted || !transaction.commit()) {
            traceLastError("delete: nothing was deleted");
            return false;
        }
    }
    // Only once the rows are gone: a row must never point at a removed file.
    removeSampleArchiveFiles(fileNames);
    traceLastError("delete");
    return true;
}

// Removes the local row and its archive only; the server's copy is deleted through deleteRecord or
// deleteOnSiteRecord.
bool TLSensorHistory::deleteReport(std::int64_t internalId) {
    return deleteRowsWithFiles(kSelectById, kDeleteById, internalId);
}

bool TLSensorHistory::purgeSampleHistory() {
    return deleteRowsWithFiles(kSelectAll, kDeleteAll, std::nullopt);
}

// Runs the body with the lock held and a transaction open, so its statements take effect together
// or not at all. A false from the body, a failed commit or a database that does not open all give
// false. Inside another transaction, true means only that the savepoint was released; the outer
// one still decides. A slow body, such as one with a network request, would block other users of
// the store.
bool TLSensorHistory::inTransaction(const std::function<bool()>& body) {
    std::scoped_lock guard(lock_);
    if (!database_->open()) {
        return false;
    }
    ObservationStoreTransaction transaction(*database_);
    if (!transaction.began()) {
        traceLastError("inTransaction");
        return false;
    }
    if (!body()) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

std::string TLSensorHistory::getUTCFormateDate(double secondsSince1970) {
    // Reports saved in a burst share their second; formatting it once per
    // second keeps the date library out of the cost of a save.
    struct LastFormatted {
        // NaN compares unequal to every number, so the first call on a thread always formats.
        double second = std::nan("");
        std::string text;
        std::optional<fnd::DateFormatter> formatter;
    };
    // One per thread, so the stored text and formatter need no lock.
    thread_local LastFormatted last;
    // The times 100.2 and 100.9 both become 100, so the second call returns the stored text; 101.0
    // formats anew. The fixed UTC zone and POSIX locale keep the text independent of the device's
    // settings.
    const double second = std::floor(secondsSince1970);
    if (second != last.second) {
        if (!last.formatter) {
            last.formatter.emplace("yyyy-MM-dd HH:mm:ssZ", fnd::TimeZone::utc(), fnd::Locale("en_US_POSIX"));
        }
        last.text = last.formatter->format(secondsSince1970);
        last.second = second;
    }
    return last.text;
}

void TLSensorHistory::cleanupRecordsReports() {
    fnd::Log::info("cleanupRecordsReports");
}

// Accepts only a plain file name, so the result lies directly in the documents folder. A slash or
// ".." could lead elsewhere, and a zero character would cut the path short when it reaches the
// system.
std::optional<std::filesystem::path> TLSensorHistory::archivePath(std::string_view fileName) {
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find('/') != std::string_view::npos || fileName.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return fnd::AppDirectories::documents() / std::string(fileName);
}

// ---- uploads ------------------------------------------------------------------------------------

bool TLSensorHistory::transmitReport(std::int64_t internalId) {
    fnd::Log::info(fnd::format("transmitReport-internal_id:%@", internalId));
    // Read only once the row is ours: another upload may have just sent it.
    const ReportUploadClaim claim(getDBPath().string(), internalId);
    // singleRow releases the lock on return, so other work on the store can go on during the
    // request that follows. The claim, in contrast, is held until this method returns.
    const auto row = singleRow(kSelectById, internalId, "transmitReport");
    if (!row->internal_id()) {
        fnd::Log::warning(fnd::format("transmitReport: no report row %@; nothing sent", internalId));
        return false;
    }
    // A row that was sent before counts as success, but nothing is posted and the event below is
    // not counted again.
    if (row->report_is_transmitted().value_or(0) != 0) {
        fnd::Log::info(fnd::format("transmitReport: report %@ is already on the server", internalId));
        return true;
    }
    fnd::Log::debug(fnd::format("on_site_report:%@|%f|%@", internalId, row->report_avg().value_or(0.0f),
                                row->mobile_obs_id()));
    // True only when the server took the report and the row was updated with its answer.
    const bool transmitted = sendReport(*row, internalId);
    // A report counts once, when the server has taken it, however many
    // attempts that took.
    if (transmitted) {
        fnd::MainLoop::main().post([] {
            auto& analytics = kit::Analytics::shared();
            analytics.trackerWithTrackingId(fnd::AppConfig::analyticsId())
                ->sendEvent("onsite_report", "report_posted", "", -1);
            analytics.dispatch();
        });
    }
    return transmitted;
}

// Success needs a reply, an accepted JSON answer and a usable report id. Without all three the row
// is not changed, so a public report stays among those of unsentReportIds.
bool TLSensorHistory::sendReport(const SensorObservationSummary& row, std::int64_t internalId) {
    const std::string body = fnd::toJson(OnsiteReportBody::build(row));
    const std::string url = ObservationUploadRequest::apiAddress(
        std::string(kReportUploadPath) +
        fnd::UrlEscape::escapeComponent(TLUtils::init()->windUnitsAbbLabel()));
    fnd::Log::debug("report_JSON: " + body);
    fnd::Log::debug("Accept-Language: " + ObservationUploadRequest::acceptLanguage());
    const ObservationUploadAnswer answer = ObservationUploadRequest::post(url, body);

    if (!answer.receivedReply()) {
        fnd::Log::warning(fnd::format("transmitReport: no answer for report %@ (%@); it stays unsent",
                                      internalId, answer.outcome()));
        return false;
    }
    fnd::Log::debug("transmitReport answer: " + answer.body);
    const auto reportId = uploadedReportId(answer.member("onsite_report_id"));
    if (!answer.isAcceptedJson() || !reportId) {
        fnd::Log::warning(fnd::format(
            "transmitReport: the server did not take report %@ (%@%@); it stays unsent", internalId,
            answer.outcome(), answer.isAcceptedJson() ? ", no onsite_report_id" : ""));
        return false;
    }
    // The answer's status_message goes into the url column of the row and its narrative into the
    // narrative column. Either may be absent, which stores NULL and does not undo the
    // confirmation.
    return storeReportAnswer(internalId, *reportId, uploadedAnswerText(answer.member("status_message")),
                             uploadedAnswerText(answer.member("narrative")));
}

bool TLSensorHistory::storeReportAnswer(std::int64_t internalId, std::int64_t reportId,
                                        const std::optional<std::string>& statusMessage,
                                        const std::optional<std::string>& narrative) {
    // One transaction: a row is never marked sent without its server id.
    const bool stored = inTransaction([&] {
        return database_->executeUpdate(kSetReportId, {reportId, internalId}) &&
               database_->executeUpdate(kSetReportTransmitted, {internalId}) &&
               database_->executeUpdate(kSetReportUrl, {statusMessage, internalId}) &&
               database_->executeUpdate(kSetReportNarrative, {narrative, internalId});
    });
    // inTransaction has already released the lock, so it is taken again to read the connection's
    // last error.
    std::scoped_lock guard(lock_);
    traceLastError("transmitReport");
    if (!stored) {
        fnd::Log::error(
            fnd::format("transmitReport: report %@ reached the server as %@ but its row could not "
                        "be updated",
                        internalId, reportId));
    }
    return stored;
}

// Waits on the main loop, then moves to a queue, because transmitReport blocks until the server
// answers. The completion runs back on the main loop, and an empty one is skipped.
void TLSensorHistory::transmitReportAfterDelay(std::int64_t internalId,
                                               std::function<void(bool transmitted)> completion) {
    fnd::MainLoop::main().postAfter(
        kReportUploadDelaySeconds, [internalId, completion = std::move(completion)] {
            auto queue = fnd::DispatchQueue::makeSerial("onsite_report_queue");
            queue->async([internalId, completion] {
                // Opens a store of its own, so the one that scheduled the upload may be gone by
                // then. Both work on the same file, and the claim in transmitReport is keyed by
                // its path and the row id, not by the store.
                const bool transmitted = TLSensorHistory::init()->transmitReport(internalId);
                if (completion) {
                    fnd::MainLoop::main().post([completion, transmitted] { completion(transmitted); });
                }
            });
        });
}

// Only lists the rows, lowest id first; a row can be sent by someone else before the caller gets
// to it, which transmitReport checks again.
std::vector<std::int64_t> TLSensorHistory::unsentReportIds() {
    std::vector<std::int64_t> ids;
    std::scoped_lock guard(lock_);
    if (auto rows = database_->executeQuery(kSelectUnsentReports)) {
        while (rows->next()) {
            ids.push_back(rows->intForColumn("id"));
        }
    }
    traceLastError("unsentReportIds");
    return ids;
}

int TLSensorHistory::transmitObs() {
    fnd::Log::info("transmitRecords_Start");
    struct UnsentSample {
        std::int64_t id;
        std::optional<std::string> fileName;
        std::string mobileObsId;
    };
    // The rows are copied out first, so that the lock is not held while archives are read and
    // uploads are queued.
    std::vector<UnsentSample> unsent;
    {
        std::scoped_lock guard(lock_);
        if (auto rows = database_->executeQuery(kSelectUnsentSamples)) {
            while (rows->next()) {
                unsent.push_back({rows->intForColumn("id"), rows->stringForColumn("filename"),
                                  rows->stringForColumn("mobile_obs_id").value_or(std::string())});
            }
        }
        traceLastError("transmitObs");
    }
    for (const auto& sample : unsent) {
        fnd::Log::debug(fnd::format("transmitObs: row %@", sample.id));
        // A report row has no archive; neither has a damaged sample row.
        const auto path = sample.fileName ? archivePath(*sample.fileName) : std::nullopt;
        const auto bytes = path ? fnd::AtomicFile::readPrivate(*path) : std::nullopt;
        auto sampleSet =
            bytes ? fnd::KeyedUnarchiver::unarchiveObjectOfClass<SensorObservations>(*bytes) : nullptr;
        // A skipped row keeps obs_transmitted = 0 and is tried again on the next call.
        if (!sampleSet) {
            fnd::Log::warning(
                fnd::format("transmitObs: row %@ has no readable sample set; skipped", sample.id));
            continue;
        }
        // Each upload is a task of its own, and the method returns without waiting for them; its 0
        // says nothing about their success. The captured shared pointer keeps this store alive
        // until the task has marked its row, so the store has to be owned by a shared_ptr, as init
        // provides.
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High)
            .async([protector = shared_from_this(), sampleSet, id = static_cast<std::int32_t>(sample.id),
                    mobileObsId = sample.mobileObsId] {
                (void)protector->transmitData(sampleSet, id, mobileObsId);
            });
    }
    fnd::Log::info("transmitRecords_End");
    return 0;
}

// Returns an empty text when there is no set or no reply, and otherwise the server's status
// message, or none if it sent no such text. A refused upload can carry a message too, so a
// non-empty result does not prove success; the row's obs_transmitted tells whether it was
// confirmed.
std::optional<std::string> TLSensorHistory::transmitData(const std::shared_ptr<SensorObservations>& sampleSet,
                                                         std::int32_t internalId,
                                                         std::string_view mobileObsId) {
    if (!sampleSet) {
        fnd::Log::error("transmitData: no sample set");
        return std::string();
    }
    const auto settings = observationStoreSettings();
    // Has to come before jsonString, which builds the request body from the same set.
    SampleUploadBody::prepare(
        *sampleSet, mobileObsId,
        settings->stringForKey("sensor_primary_activity_value_key").value_or(std::string()),
        settings->integerForKey("tl_cal_version"));
    fnd::Log::info(fnd::format("transmitData: %@", mobileObsId));

    const ObservationUploadAnswer answer = ObservationUploadRequest::post(
        ObservationUploadRequest::apiAddress(kSampleUploadPath), sampleSet->jsonString());
    if (!answer.receivedReply()) {
        fnd::Log::warning(fnd::format("transmitData: no answer for sample row %@ (%@); it stays unsent",
                                      internalId, answer.outcome()));
        return std::string();
    }
    const auto message = uploadedAnswerText(answer.member("status_message"));
    fnd::Log::debug(fnd::format("mobile_obs_id: %@", message));
    fnd::Log::info(fnd::format("Upload Complete: %ld: %@", answer.statusCode, answer.body));
    // A non-empty status message is part of the confirmation: an accepted answer without one
    // leaves the row unsent.
    if (!answer.isAcceptedJson() || !message || message->empty()) {
        fnd::Log::warning(fnd::format(
            "transmitData: the server did not take sample row %@ (%@); it stays unsent", internalId,
            answer.isAcceptedJson() ? std::string("no status message") : answer.outcome()));
        return message;
    }
    // Taken only for marking the row, after the request is over, so a slow server does not block
    // the store.
    std::scoped_lock guard(lock_);
    if (!database_->executeUpdate(kSetSampleTransmitted, {internalId})) {
        fnd::Log::error(
            fnd::format("transmitData: sample row %@ was sent but could not be marked", internalId));
    }
    traceLastError("transmitData");
    return message;
}

// Asks the server to delete by mobile_obs_id and leaves the local row alone. Both values are
// escaped, so a character such as "&" in an id cannot start another parameter.
void TLSensorHistory::deleteRecord(std::string_view mobileObsId) {
    requestServerDelete(ObservationUploadRequest::apiAddress(
        std::string(kServerDeletePath) + "mobile_obs_id=" + fnd::UrlEscape::escapeComponent(mobileObsId) +
        "&unique_identifier=" + fnd::UrlEscape::escapeComponent(OnsiteReportBody::uniqueIdentifier())));
}

// Takes the server's report id, as stored in the report_id column, not the local row id that
// deleteReport expects.
void TLSensorHistory::deleteOnSiteRecord(std::string_view reportId) {
    requestServerDelete(ObservationUploadRequest::apiAddress(
        std::string(kServerDeletePath) + "onsite_report_id=" + fnd::UrlEscape::escapeComponent(reportId) +
        "&unique_identifier=" + fnd::UrlEscape::escapeComponent(OnsiteReportBody::uniqueIdentifier())));
}

void TLSensorHistory::deleteOnSiteRecord(std::int64_t reportId) {
    // For example, 815 becomes "onsite_report_id=815" in the query.
    deleteOnSiteRecord(std::to_string(reportId));
}

std::string TLSensorHistory::getSysInfoByName(std::string_view name) {
    return fnd::Device::systemInformation(name);
}

std::string TLSensorHistory::platform() {
    return getSysInfoByName("hw.machine");
}

std::string TLSensorHistory::hwmodel() {
    return getSysInfoByName("hw.model");
}
