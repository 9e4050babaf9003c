#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Passkey.h"

class SensorObservations;
class SensorObservationSummary;
class SQLiteDatabase;

// The local store of onsite reports and wind-meter sample sets: the table
// "onsite_report" of Documents "observations.db", whose schema version is the
// setting "db_version_key".
//
// Each store keeps one connection to the file, opened when it is made and
// closed when it goes, with its statements prepared once. Separate stores may
// work on the file from different threads at once: a store waits for another
// connection's lock instead of failing. One store may be shared between
// threads too; its operations then run one at a time.
//
// The uploads send stored rows to the API host and write the answers back
// into them. Their requests are synchronous and run without the store's
// lock, so the store stays usable while an upload waits for the server.
class TLSensorHistory : public std::enable_shared_from_this<TLSensorHistory> {
public:
    static constexpr std::int64_t kSchemaVersion = 5;
    // How long a posted report waits before it is uploaded.
    static constexpr double kReportUploadDelaySeconds = 2.0;

    // A store on Documents "observations.db" of the current data home, with
    // its table created or migrated (createDatabase).
    static std::shared_ptr<TLSensorHistory> init();
    // Documents "observations.db" of the current data home.
    static std::filesystem::path defaultDatabasePath();
    TLSensorHistory(fnd::Passkey, std::filesystem::path path);
    ~TLSensorHistory();
    TLSensorHistory(const TLSensorHistory&) = delete;
    TLSensorHistory& operator=(const TLSensorHistory&) = delete;

    // Creates the table on a fresh file; rebuilds it in the current layout
    // when the stored schema version is older, carrying every column the old
    // table shares with it, in one transaction: a failure leaves the old
    // table and the version as they were.
    void createDatabase();
    std::filesystem::path getDBPath() const;

    // Stores an onsite report as a new row and gives its row id; none (with a
    // console report) when it could not be stored. Wind in m/s, direction in
    // degrees, the air temperature as handed over; an empty mobile id for a
    // report typed by hand.
    [[nodiscard]] std::optional<std::int64_t> saveOnsiteReport(float direction, float average, float gust,
                                                               float latitude, float longitude,
                                                               std::string_view note, float airTemperature,
                                                               std::string_view sky,
                                                               std::string_view mobileObsId);
    // Stores a sample set's summary row and its keyed archive in Documents,
    // both or neither; gives the row id, or none when either failed. The
    // archive's name (the row's filename) is the MD5 digest of the set's time
    // text and the row id, so every set gets a file of its own.
    [[nodiscard]] std::optional<std::int64_t> saveSample(const std::shared_ptr<SensorObservations>& sampleSet,
                                                         std::string_view mobileObsId);

    // Every row, newest time text first; the two numbers are not used.
    std::vector<std::shared_ptr<SensorObservationSummary>> getSampleHistory(int first, int second);
    // The row with the highest id, or a summary with every field unset.
    std::shared_ptr<SensorObservationSummary> getLatestSample();
    // The row with that id, or a summary with every field unset.
    std::shared_ptr<SensorObservationSummary> getReportById(std::int64_t internalId);

    // Each gives false (with a console report) when its statements failed.
    bool updateRecord(float average, float direction, float gust, std::string_view note,
                      std::int64_t internalId);
    bool makeRecordPublic(std::int64_t internalId);
    // Deletes the row, then its archive file.
    bool deleteReport(std::int64_t internalId);
    // Deletes every row, then their archive files.
    bool purgeSampleHistory();

    // Runs `body` in one write transaction of this store: what it saves is
    // kept when it gives true and the commit succeeds, and dropped otherwise.
    // The store's other operations may be called from `body`.
    bool inTransaction(const std::function<bool()>& body);

    // ---- uploads ----------------------------------------------------------------------------
    // Sends the report row to the server and writes the answer's report id,
    // status message and narrative into it, marking it transmitted. Only a
    // 2xx JSON answer carrying "onsite_report_id" counts: after anything
    // else the row stays unsent, so that a later call can send it again, and
    // the console says why. Nothing is sent for an id without a row, nor for
    // a row already marked transmitted. One upload at a time sends a row:
    // a second one for the same row waits for the first, then finds it
    // sent. Blocks for the whole exchange; call it on a background queue.
    // True when the row is now marked transmitted. The upload that gets the
    // row marked sends the analytics event "onsite_report"/"report_posted"
    // from the main loop, once per report.
    bool transmitReport(std::int64_t internalId);
    // What a post does after storing its report: once kReportUploadDelaySeconds
    // have passed on the main loop's clock, a new serial queue
    // "onsite_report_queue" uploads the row with a store of its own; then
    // `completion`, if any, gets transmitReport's result on the main loop.
    static void transmitReportAfterDelay(std::int64_t internalId,
                                         std::function<void(bool transmitted)> completion = {});
    // The rows posted as reports that the server has not confirmed, oldest
    // first.
    std::vector<std::int64_t> unsentReportIds();

    // Starts one upload per sample row not yet transmitted, each on the
    // global high-priority queue, and returns 0 at once. Rows whose archive
    // is missing or does not decode are skipped (and reported).
    int transmitObs();
    // Uploads one sample set (rewritten for the upload, see SampleUploadBody)
    // and marks its row transmitted when a 2xx answer carries a non-empty
    // "status_message". Gives that message (none when the answer has none),
    // or the empty text when no reply came back. Blocks; background only.
    std::optional<std::string> transmitData(const std::shared_ptr<SensorObservations>& sampleSet,
                                            std::int32_t internalId, std::string_view mobileObsId);

    // Ask the server to delete a sample set or a report, each on a new
    // serial queue "delete_report_queue"; the local rows stay as they are.
    static void deleteRecord(std::string_view mobileObsId);
    static void deleteOnSiteRecord(std::string_view reportId);
    static void deleteOnSiteRecord(std::int64_t reportId);

    // Device facts sent with each report.
    static std::string getSysInfoByName(std::string_view name);
    // "hw.machine", the device model identifier.
    static std::string platform();
    // "hw.model", the hardware board identifier.
    static std::string hwmodel();

    // "yyyy-MM-dd HH:mm:ssZ" in UTC, e.g. "2015-06-01 17:03:21+0000".
    static std::string getUTCFormateDate(double secondsSince1970);
    static void cleanupRecordsReports();

    // Documents joined with a row's archive file name; none for a name that
    // is not a plain file name (empty, "." or "..", or holding a separator),
    // so that a damaged row can never point outside Documents.
    static std::optional<std::filesystem::path> archivePath(std::string_view fileName);

private:
    bool migrateTable(SQLiteDatabase& database);
    std::shared_ptr<SensorObservationSummary> singleRow(std::string_view sql, std::optional<std::int64_t> id,
                                                        const char* traceFormat);
    bool deleteRowsWithFiles(std::string_view selectSql, std::string_view deleteSql,
                             std::optional<std::int64_t> id);
    void traceLastError(const char* operation);
    bool sendReport(const SensorObservationSummary& row, std::int64_t internalId);
    bool storeReportAnswer(std::int64_t internalId, std::int64_t reportId,
                           const std::optional<std::string>& statusMessage,
                           const std::optional<std::string>& narrative);

    // The store is its own lock: a transaction's body calls back in.
    std::recursive_mutex lock_;
    std::unique_ptr<SQLiteDatabase> database_;
};
