// Saving 10,000 onsite reports through the observation store, one
// transaction each and all in one, against the same inserts through the bare
// SQLite C API with one prepared statement, in the same run. The target is at
// least 0.8 times the bare rate: at most 1.25 times its time.
//
// The first comparison waits for the disk 20,000 times and takes minutes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/AnemometerSDK/SQLiteDatabase.h"
#include "Classes/AnemometerSDK/SQLiteResultSet.h"
#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/TimeZone.h"

namespace {

constexpr int kReports = 10000;
constexpr double kTargetRatio = 1.25;

// These four must equal the names of the functions registered at the end, since the reporter finds
// each time by function name. A comparison whose name matches no run prints no closing line.
constexpr const char* kBareEach = "BareInsertsOneTransactionEach";
constexpr const char* kStoreEach = "StoreSavesOneTransactionEach";
constexpr const char* kBareBatch = "BareInsertsInOneTransaction";
constexpr const char* kStoreBatch = "StoreSavesInOneTransaction";

// Columns that the insert below leaves out stay null in the bare row, and the row check compares
// two of them, obs_wind_speed_avg and filename, with what the store wrote.
constexpr const char* kBareCreate =
    "CREATE TABLE onsite_report (id integer primary key autoincrement, wind_speed_avg real, wind_speed_gust "
    "real, wind_direction real, obs_wind_speed_avg real, obs_wind_speed_gust real, obs_wind_speed_lull real, "
    "obs_wind_direction_magnetic real, obs_wind_direction_true real, timestamp text, timezone text, latitude "
    "real, longitude real, period real, mobile_obs_id text, obs_transmitted integer, report_transmitted "
    "integer, private integer, filename text, report_id integer, note text, url text, narrative text, "
    "air_temp "
    "real, sky text)";
// The thirteen placeholders are bound by position in BareStore::save(), so a change in the column
// order here has to be made there as well.
constexpr const char* kBareInsert =
    "INSERT INTO onsite_report (timestamp, timezone, latitude, longitude, private, report_transmitted, "
    "wind_speed_avg, wind_speed_gust, wind_direction, note, air_temp, sky, mobile_obs_id) VALUES (?, ?, ?, "
    "?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?)";

// One report's values; both sides store the same row.
struct Report {
    // The numbers are floats, and the bare side widens them to double when it binds them: 6.2f
    // lands in the row as about 6.1999998, not 6.2. The row check compares exactly, so the
    // rounding must be alike on both sides.
    float direction = 247.0f;
    float average = 6.2f;
    float gust = 9.4f;
    float latitude = 37.8087f;
    float longitude = -122.4098f;
    std::string note = "Steady westerly, small chop inside the bay";
    float airTemperature = 64.0f;
    std::string sky = "Clear";
    std::string mobileObsId;
};

// A data home of its own under the temporary folder, gone at exit.
class BenchHome {
public:
    // The process id keeps runs side by side out of each other's files, and the removal clears
    // what a past process with the same id left. setHome() must come before any use of
    // documents(), which storeDatabase() goes through.
    BenchHome() {
        path_ = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        fnd::AppDirectories::setHome(path_);
    }
    // The error code overload keeps a failed removal from throwing out of the destructor.
    ~BenchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path bareDatabase() const { return path_ / "bare.db"; }
    // This has to be the file the store opens: freshStore() deletes it and the row check reads it
    // back.
    std::filesystem::path storeDatabase() const {
        return fnd::AppDirectories::documents() / "observations.db";
    }

private:
    std::filesystem::path path_;
};

// Built on the first call, which main() makes before anything else, and destroyed after main()
// returns.
BenchHome& benchHome() {
    static BenchHome home;
    return home;
}

// SQLite looks for a rollback journal under this suffix when it opens a database, so an old one
// must not stay beside the new file. A path that does not exist is no error here.
void removeDatabase(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-journal");
}

// What a bare implementation does for the row's time text.
std::string bareUtcText(double seconds) {
    // The cast drops the fraction of a second. gmtime_r splits the time as UTC, which is why the
    // format can end in a fixed +0000.
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&whole, &parts);
    // The text takes 24 characters and a terminator, so 32 bytes hold it.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S+0000", &parts);
    return text;
}

class BareStore {
public:
    // The table has to exist before the insert is prepared, as SQLite resolves table and column
    // names at that point. The time zone is looked up once here, outside the timed work, while the
    // timestamp is made anew in each save.
    explicit BareStore(const std::filesystem::path& path) {
        removeDatabase(path);
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db_, kBareCreate, nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, kBareInsert, -1, &insert_, nullptr);
        zone_ = fnd::TimeZone::device().identifier();
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    ~BareStore() {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    // Outside begin() and commit() the insert is a transaction of its own and commits within the
    // step. Returns whether the row went in.
    bool save(const Report& report) {
        const std::string timestamp = bareUtcText(fnd::Clock::now());
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so the timestamp, the
        // zone and the report must all outlive the step below. Parameters count from 1.
        sqlite3_bind_text(insert_, 1, timestamp.data(), static_cast<int>(timestamp.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert_, 2, zone_.data(), static_cast<int>(zone_.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert_, 3, report.latitude);
        sqlite3_bind_double(insert_, 4, report.longitude);
        sqlite3_bind_int64(insert_, 5, 0);
        sqlite3_bind_int64(insert_, 6, 0);
        sqlite3_bind_double(insert_, 7, report.average);
        sqlite3_bind_double(insert_, 8, report.gust);
        sqlite3_bind_double(insert_, 9, report.direction);
        sqlite3_bind_text(insert_, 10, report.note.data(), static_cast<int>(report.note.size()),
                          SQLITE_STATIC);
        sqlite3_bind_double(insert_, 11, report.airTemperature);
        sqlite3_bind_text(insert_, 12, report.sky.data(), static_cast<int>(report.sky.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert_, 13, report.mobileObsId.data(), static_cast<int>(report.mobileObsId.size()),
                          SQLITE_STATIC);
        const bool done = sqlite3_step(insert_) == SQLITE_DONE;
        // Without the reset the next save could not bind its values, as SQLite rejects binds on a
        // statement that has been stepped and not reset.
        sqlite3_reset(insert_);
        return done;
    }
    // IMMEDIATE takes the write lock at once, not at the first insert.
    void begin() { sqlite3_exec(db_, "BEGIN IMMEDIATE TRANSACTION", nullptr, nullptr, nullptr); }
    void commit() { sqlite3_exec(db_, "COMMIT TRANSACTION", nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::string zone_;
};

// The old file goes before init(), so each measurement starts from an empty table and not from the
// rows of the round before.
std::shared_ptr<TLSensorHistory> freshStore() {
    removeDatabase(benchHome().storeDatabase());
    return TLSensorHistory::init();
}

bool storeSave(TLSensorHistory& store, const Report& report) {
    return store
        .saveOnsiteReport(report.direction, report.average, report.gust, report.latitude, report.longitude,
                          report.note, report.airTemperature, report.sky, report.mobileObsId)
        .has_value();
}

// The steady clock does not jump when the system time is set, which could otherwise spoil a run of
// minutes.
double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two sides' times of 10,000 saves, measured together.
struct PairedTimes {
    double bareSeconds = 0;
    double storeSeconds = 0;
};

// A commit each waits for the disk, whose speed on a shared machine swings
// by whole factors within a minute; so the two sides take turns in blocks
// of saves, and both see the same disk.
const PairedTimes& oneTransactionEachTimes() {
    // The static runs the measurement once, on the first call; the benchmark of the other side
    // then reads the same result.
    static const PairedTimes times = [] {
        // kReports must be a multiple of this. Blocks of 300 would save 10,200 reports, while
        // reportSide() still divides by 10,000.
        constexpr int kBlock = 100;
        const Report report;
        BareStore bare(benchHome().bareDatabase());
        const auto store = freshStore();
        PairedTimes paired;
        for (int saved = 0; saved < kReports; saved += kBlock) {
            paired.bareSeconds += secondsOf([&] {
                for (int i = 0; i < kBlock; ++i) {
                    benchmark::DoNotOptimize(bare.save(report));
                }
            });
            paired.storeSeconds += secondsOf([&] {
                for (int i = 0; i < kBlock; ++i) {
                    benchmark::DoNotOptimize(storeSave(*store, report));
                }
            });
        }
        return paired;
    }();
    return times;
}

// Rounds of 10,000 in one transaction each side, on fresh files, taking
// turns at going first. Each side's figure is its median round: a round ends
// in one commit whose wait for the disk can double it now and then.
const PairedTimes& inOneTransactionTimes() {
    static const PairedTimes times = [] {
        // An odd number gives a true middle round. Of the 15, the bare side goes first in eight
        // and the store in seven.
        constexpr int kRounds = 15;
        const Report report;
        std::vector<double> bareRounds;
        std::vector<double> storeRounds;
        const auto bareRound = [&] {
            // Creating the file and the table stays outside the timing; the begin and the commit
            // are inside it.
            BareStore bare(benchHome().bareDatabase());
            bareRounds.push_back(secondsOf([&] {
                bare.begin();
                for (int i = 0; i < kReports; ++i) {
                    benchmark::DoNotOptimize(bare.save(report));
                }
                bare.commit();
            }));
        };
        const auto storeRound = [&] {
            const auto store = freshStore();
            storeRounds.push_back(secondsOf([&] {
                benchmark::DoNotOptimize(store->inTransaction([&] {
                    for (int i = 0; i < kReports; ++i) {
                        // The first failed save ends the round by handing false to
                        // inTransaction().
                        if (!storeSave(*store, report)) {
                            return false;
                        }
                    }
                    return true;
                }));
            }));
        };
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                bareRound();
                storeRound();
            } else {
                storeRound();
                bareRound();
            }
        }
        // Takes a copy, since nth_element reorders its input. With 15 rounds it puts the eighth
        // smallest at index 7.
        const auto median = [](std::vector<double> rounds) {
            std::nth_element(rounds.begin(), rounds.begin() + rounds.size() / 2, rounds.end());
            return rounds[rounds.size() / 2];
        };
        return PairedTimes{median(bareRounds), median(storeRounds)};
    }();
    return times;
}

// Hands a time already measured to the library as the manual time of the iteration. A total of 2
// seconds, for example, shows as 200 us per report.
void reportSide(benchmark::State& state, double seconds) {
    for (auto _ : state) {
        state.SetIterationTime(seconds);
    }
    state.counters["us per report"] = seconds / kReports * 1e6;
}

// Selecting just this benchmark on the command line still measures both sides, as the pair is
// timed together.
void BareInsertsOneTransactionEach(benchmark::State& state) {
    const auto& times = oneTransactionEachTimes();
    reportSide(state, times.bareSeconds);
}

void StoreSavesOneTransactionEach(benchmark::State& state) {
    const auto& times = oneTransactionEachTimes();
    reportSide(state, times.storeSeconds);
}

void BareInsertsInOneTransaction(benchmark::State& state) {
    const auto& times = inOneTransactionTimes();
    reportSide(state, times.bareSeconds);
}

void StoreSavesInOneTransaction(benchmark::State& state) {
    const auto& times = inOneTransactionTimes();
    reportSide(state, times.storeSeconds);
}

// Each figure is the time of 10,000 saves, measured once for both sides of a
// comparison (see the paired runs above) and reported by manual timing.
BENCHMARK(BareInsertsOneTransactionEach)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
// One iteration is enough: more would only repeat the same stored time.
BENCHMARK(StoreSavesOneTransactionEach)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BareInsertsInOneTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(StoreSavesInOneTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Both sides must store the very same row, or their rates compare nothing.
bool bothSidesStoreTheSameRow() {
    const Report report;
    {
        // The block closes the bare connection before its file is read. A failed save here shows
        // up later as an empty row.
        BareStore bare(benchHome().bareDatabase());
        bare.save(report);
    }
    const auto store = freshStore();
    if (!storeSave(*store, report)) {
        std::fprintf(stderr, "the store did not save the report\n");
        return false;
    }
    // Gives a null JSON value when the query fails or finds no row, and empty() is true for that.
    const auto rowOf = [](const std::filesystem::path& path) {
        SQLiteDatabase database(path);
        nlohmann::json row;
        auto rows = database.executeQuery("select * from onsite_report");
        if (rows && rows->next()) {
            for (const char* column : {"wind_speed_avg", "wind_speed_gust", "wind_direction", "timezone",
                                       "latitude", "longitude", "note", "air_temp", "sky", "mobile_obs_id",
                                       "private", "report_transmitted", "obs_wind_speed_avg", "filename"}) {
                row[column] = rows->objectForColumn(column);
            }
            // The two saves happen at different moments, so only the length of the timestamp can
            // be compared, 24 characters on the bare side.
            row["timestamp length"] = rows->stringForColumn("timestamp").value_or("").size();
        }
        return row;
    };
    const auto bareRow = rowOf(benchHome().bareDatabase());
    const auto storeRow = rowOf(benchHome().storeDatabase());
    // Two missing rows would compare equal, hence the test for an empty one.
    if (bareRow.empty() || bareRow != storeRow) {
        std::fprintf(stderr, "the rows differ:\n%s\n%s\n", bareRow.dump().c_str(), storeRow.dump().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Sets the data home before any store can open its file in the real one.
    benchHome();
    bench::RatioReporter reporter({
        {{kBareEach, "bare inserts, a transaction each"}, {kStoreEach, "store saves"}, kTargetRatio},
        {{kBareBatch, "bare inserts in one transaction"}, {kStoreBatch, "store saves"}, kTargetRatio},
    });
    // The row check runs before the benchmarks, and a mismatch ends the program with status 1.
    return reporter.runMain(argc, argv, bothSidesStoreTheSameRow);
}
