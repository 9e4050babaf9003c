/*
 * Checks how the on-device store keeps wind reports and sample sets, by writing through
 * TLSensorHistory and reading back in two ways: through the store's own row objects, and through a
 * second SQLite connection that sees the file as it is. The table lives in observations.db, the
 * archive of each sample set lies in a file whose name the row holds, and the layout version sits
 * apart in the user settings. Because these three can disagree, several tests set up a mismatch by
 * hand, call init and look at what it made of it. Connections used for such set-up are closed
 * before the store works on the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Classes/AnemometerSDK/SQLiteDatabase.h"
#include "Classes/AnemometerSDK/SQLiteResultSet.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/SensorObservations.h"
#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "support/TempHome.h"

namespace {

// The order counts: the tests compare this list with the table's columns position by position. A
// rebuild that just appended air_temp and sky to the version 4 table would fail, since that table
// starts with id, timestamp, timezone.
const std::vector<std::string> kCurrentColumns{"id",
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

// GoogleTest builds a new fixture object for each test, so each one starts with a home of its own
// and without rows from the test before.
class TLSensorHistoryTest : public testing::Test {
protected:
    // Asks for the documents directory on each call instead of keeping the path, because the
    // rebuild test swaps in another home for each of its cases.
    std::filesystem::path databasePath() const {
        return fnd::AppDirectories::documents() / "observations.db";
    }

    // A connection of the test's own, to look at the file as it is.
    std::unique_ptr<SQLiteDatabase> openFile() const {
        // A function that returns a value cannot use ASSERT_TRUE, so a failed open is recorded
        // here and the test goes on with the connection it gets.
        auto database = std::make_unique<SQLiteDatabase>(databasePath());
        EXPECT_TRUE(database->open());
        return database;
    }

    std::vector<std::string> columnsOf(SQLiteDatabase& database, const std::string& table) const {
        std::vector<std::string> columns;
        auto rows = database.executeQuery("PRAGMA table_info(" + table + ")");
        while (rows && rows->next()) {
            columns.push_back(*rows->stringForColumn("name"));
        }
        return columns;
    }

    // The query has to name its figure n. A query that fails or has no row gives -1, which cannot
    // be mistaken for a true count of 0.
    std::int64_t count(SQLiteDatabase& database, const std::string& sql) const {
        auto rows = database.executeQuery(sql);
        return rows && rows->next() ? rows->intForColumn("n") : -1;
    }

    // The version is read from the settings, not from the database file, so a table can be at one
    // layout while the number says another or is absent.
    std::int64_t storedVersion() const { return KRAPI::userDefaults()->integerForKey("db_version_key"); }

    // Builds one entry of a sample set. The magnetic direction is the true one less 10, so 220
    // gives 210; there is no wrap at north, and a true direction under 10 would come out negative.
    // The speed stands in two places, as the entry's windSpeed3s and inside anemometer.
    static fnd::Value sampleEntry(double speed, double trueDirection, const std::string& time,
                                  double latitude) {
        return {{"windSpeed3s", speed},
                {"anemometer",
                 {{"windSpeed", speed},
                  {"windDirectionDegreesTrue", trueDirection},
                  {"windDirectionDegreesMagnetic", trueDirection - 10},
                  {"timestamp", time},
                  {"timezone", "Europe/Zurich"}}},
                {"deviceLocation", {{"latitude", latitude}, {"longitude", 8.5}, {"altitude", 400}}}};
    }

    // Outlives the stores and connections, which are locals of the test bodies and so are gone
    // before the home is.
    velmora::test::TempHome home_;
};

// Covers both halves of init: with no file it creates the table and stores version 5, and with a
// current table it leaves everything alone.
TEST_F(TLSensorHistoryTest, AFreshInstallCreatesTheTableAtTheCurrentVersionOnce) {
    const auto store = TLSensorHistory::init();
    EXPECT_EQ(store->getDBPath(), databasePath());
    EXPECT_EQ(storedVersion(), 5);
    auto file = openFile();
    EXPECT_EQ(columnsOf(*file, "onsite_report"), kCurrentColumns);

    // The row is there to be lost: if the second init created the table afresh, the count below
    // would be 0 instead of 1.
    ASSERT_TRUE(store->saveOnsiteReport(90, 4, 6, 1, 2, "kept", 60, "", ""));
    TLSensorHistory::init();
    EXPECT_EQ(count(*file, "select count(*) as n from onsite_report"), 1) << "a second store changes nothing";
}

// The values are chosen so that most have no exact binary form. The comparisons are exact, so they
// hold only if each figure stays a float all the way to the disk and back.
TEST_F(TLSensorHistoryTest, AReportIsStoredInEveryColumnAndReadBackInSinglePrecision) {
    const auto store = TLSensorHistory::init();
    // The arguments run direction, average, gust, latitude, longitude, note, air temperature, sky,
    // mobile id. Six of the nine are plain floats, so a swap compiles without complaint;
    // updateRecord takes its winds in another order.
    const auto id = store->saveOnsiteReport(270.3f, 5.1f, 8.7f, 37.7749f, -122.4194f, "Steady breeze", 68.0f,
                                            "Sunny", "obs-42");
    ASSERT_TRUE(id);

    const auto row = store->getReportById(*id);
    EXPECT_EQ(row->internal_id(), *id);
    EXPECT_EQ(row->report_direction(), 270.3f);
    EXPECT_EQ(row->report_avg(), 5.1f);
    EXPECT_EQ(row->report_gust(), 8.7f);
    EXPECT_EQ(row->latitude(), 37.7749f);
    EXPECT_EQ(row->longitude(), -122.4194f);
    EXPECT_EQ(row->user_notes(), "Steady breeze");
    EXPECT_EQ(row->report_air_temp(), 68.0f);
    EXPECT_EQ(row->report_sky(), "Sunny");
    EXPECT_EQ(row->mobile_obs_id(), "obs-42");
    // The time text has whole seconds, so the save and this line must fall within the same second
    // of the clock.
    EXPECT_EQ(row->timestamp(), TLSensorHistory::getUTCFormateDate(fnd::Clock::now()));
    EXPECT_EQ(row->timezone(), fnd::TimeZone::device().identifier());
    // A report typed by hand starts as not private, while a saved sample set starts as private.
    EXPECT_EQ(row->is_private(), 0);
    EXPECT_EQ(row->report_is_transmitted(), 0);
    // Columns a report does not name read as 0 or no text.
    EXPECT_EQ(row->obs_avg(), 0.0f);
    EXPECT_EQ(row->obs_lull(), 0.0f);
    EXPECT_EQ(row->period(), 0.0f);
    EXPECT_EQ(row->report_id(), 0);
    EXPECT_EQ(row->obs_is_transmitted(), 0);
    EXPECT_EQ(row->filename(), std::nullopt);
    EXPECT_EQ(row->url(), std::nullopt);
    EXPECT_EQ(row->narrative(), std::nullopt);
    // The table has no activity column, so even a fully filled row has nothing to give here.
    EXPECT_EQ(row->activity(), std::nullopt);

    // Single precision on disk too, not a wider value that merely reads back.
    auto file = openFile();
    auto raw = file->executeQuery("select wind_speed_avg from onsite_report where id = ?", {*id});
    ASSERT_TRUE(raw && raw->next());
    // As a double, 5.1f is about 5.0999999046, so comparing with the literal 5.1 would fail. The
    // cast gives exactly the widened float that must be in the column.
    EXPECT_EQ(raw->doubleForColumn("wind_speed_avg"), static_cast<double>(5.1f));
}

// The empty table comes first: both lookups must hand back an object that can be used, with its
// fields unset, and not a null pointer.
TEST_F(TLSensorHistoryTest, TheLatestRowIsTheNewestReportAndNothingWhenEmpty) {
    const auto store = TLSensorHistory::init();
    const auto empty = store->getLatestSample();
    EXPECT_EQ(empty->objectAsDictionary(), fnd::Value::object()) << "every field unset";
    // An unknown id shows itself by an unset internal_id. That is the way for callers to tell a
    // missing row from a row of zeros.
    EXPECT_EQ(store->getReportById(12)->internal_id(), std::nullopt);

    const auto first = store->saveOnsiteReport(10, 1, 2, 0, 0, "first", 0, "", "");
    const auto second = store->saveOnsiteReport(20, 3, 4, 0, 0, "second", 0, "", "");
    ASSERT_TRUE(first && second);
    // The two saves may fall in the same second and carry the same time text, so the test goes by
    // the higher id to say which row is newer.
    EXPECT_GT(*second, *first);
    const auto latest = store->getLatestSample();
    EXPECT_EQ(latest->internal_id(), *second);
    EXPECT_EQ(latest->user_notes(), "second");
    // An empty text is stored as an empty text. It does not turn into null, which would read as no
    // value.
    EXPECT_EQ(latest->mobile_obs_id(), "") << "a report typed by hand";
}

// Pasted into SQL, the first two notes would end the quoted text early, and the second would go on
// to drop the table. The third holds multi-byte UTF-8, and the last one the parameter forms of
// SQLite: ?, ?1, :name, @x and $y.
TEST_F(TLSensorHistoryTest, BoundTextsKeepQuotesAndLettersOfAnyScript) {
    const auto store = TLSensorHistory::init();
    const std::vector<std::string> notes{
        "It's \"gusty\"",
        "'); DROP TABLE onsite_report; --",
        "Zürich, Ærøskøbing, 東京, 🌬️",
        "100% ?, ?1 :name @x $y",
    };
    for (const auto& note : notes) {
        SCOPED_TRACE(note);
        // The same text goes into note, sky and mobile id, so each of these three text columns
        // meets each awkward string.
        const auto id = store->saveOnsiteReport(0, 1, 1, 0, 0, note, 0, note, note);
        ASSERT_TRUE(id);
        const auto row = store->getReportById(*id);
        EXPECT_EQ(row->user_notes(), note);
        EXPECT_EQ(row->report_sky(), note);
        EXPECT_EQ(row->mobile_obs_id(), note);
    }
    // A full count shows that the table survived and that no note ran as a statement of its own.
    EXPECT_EQ(store->getSampleHistory(0, 0).size(), notes.size());
}

// The figures follow from the three entries: the mean is (2 + 4 + 3) / 3 = 3, the gust is the
// highest speed, 4, and the lull the lowest, 2. Direction, time and position come from the last
// entry.
TEST_F(TLSensorHistoryTest, ASampleSetStoresItsFiguresAndItsArchive) {
    const auto store = TLSensorHistory::init();
    auto set = SensorObservations::init();
    set->setTimestamp("2015-06-01 17:03:21+0000");
    set->setTimezone("Europe/Zurich");
    set->setObservations(fnd::Value::array({sampleEntry(2, 200, "2015-06-01 17:03:19+0000", 47.1),
                                            sampleEntry(4, 210, "2015-06-01 17:03:20+0000", 47.2),
                                            sampleEntry(3, 220, "2015-06-01 17:03:21+0000", 47.3)}));
    const auto id = store->saveSample(set, "mobile-7");
    ASSERT_TRUE(id);

    const auto row = store->getReportById(*id);
    EXPECT_EQ(row->obs_avg(), 3.0f);
    EXPECT_EQ(row->obs_gust(), 4.0f);
    EXPECT_EQ(row->obs_lull(), 2.0f);
    // The period is the number of entries, here 3. It is not the time they span, which is 2
    // seconds from 17:03:19 to 17:03:21.
    EXPECT_EQ(row->period(), 3.0f);
    // The last direction is 220 while the mean of 200, 210 and 220 would be 210, so this line
    // tells the two apart.
    EXPECT_EQ(row->obs_direction_true(), 220.0f);
    EXPECT_EQ(row->obs_direction_magnetic(), 210.0f);
    EXPECT_EQ(row->report_avg(), 3.0f) << "a sample row carries a report wind of its own";
    EXPECT_EQ(row->report_gust(), 4.0f);
    EXPECT_EQ(row->report_direction(), 220.0f);
    EXPECT_EQ(row->timestamp(), "2015-06-01 17:03:21+0000") << "the last entry's time";
    EXPECT_EQ(row->timezone(), "Europe/Zurich");
    EXPECT_EQ(row->latitude(), 47.3f);
    EXPECT_EQ(row->longitude(), 8.5f);
    EXPECT_EQ(row->mobile_obs_id(), "mobile-7");
    EXPECT_EQ(row->is_private(), 1);
    EXPECT_EQ(row->obs_is_transmitted(), 0);
    EXPECT_EQ(row->report_is_transmitted(), 0);

    // The name is the MD5 of the set's time text, a hyphen and the row id. Sets with the same time
    // text share the first part, and the id keeps their files apart.
    const std::string expectedName =
        fnd::Md5::hexDigest("2015-06-01 17:03:21+0000") + "-" + std::to_string(*id);
    ASSERT_EQ(row->filename(), expectedName);
    const auto archive = TLSensorHistory::archivePath(expectedName);
    // The path is optional, so it is tested before it is used; the && stops the file check when
    // there is no path.
    ASSERT_TRUE(archive && std::filesystem::exists(*archive));
    std::ifstream file(*archive, std::ios::binary);
    // The extra parentheses around the first iterator are needed. Without them C++ would read the
    // line as the declaration of a function named bytes.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto decoded = fnd::KeyedUnarchiver::unarchiveObjectOfClass<SensorObservations>(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->timestamp(), "2015-06-01 17:03:21+0000");
    EXPECT_EQ(decoded->observations(), set->observations());

    // The same time text again still gets a file of its own.
    const auto again = store->saveSample(set, "mobile-8");
    ASSERT_TRUE(again);
    // If the second save had reused the name, it would have overwritten the first archive, and
    // deleting one row would later take the other row's file.
    EXPECT_NE(store->getReportById(*again)->filename(), expectedName);
    EXPECT_TRUE(std::filesystem::exists(*archive));
}

// Neither entry has a speed, and the second is not even a map. Saving must still succeed, with a
// mean and gust of 0 and a null lull, because there is no lowest speed to give.
TEST_F(TLSensorHistoryTest, ASampleSetWithoutSpeedsHasMeanZeroAndNoLull) {
    const auto store = TLSensorHistory::init();
    auto set = SensorObservations::init();
    set->setObservations(fnd::Value::array({{{"deviceLocation", {{"latitude", 1.5}}}}, "not a map"}));
    const auto id = store->saveSample(set, "");
    ASSERT_TRUE(id);

    auto file = openFile();
    // Read from the file directly because the row object shows a null lull as 0.0, which would
    // hide the difference this test is about.
    auto raw = file->executeQuery("select * from onsite_report where id = ?", {*id});
    ASSERT_TRUE(raw && raw->next());
    EXPECT_EQ(raw->doubleForColumn("obs_wind_speed_avg"), 0.0);
    EXPECT_EQ(raw->doubleForColumn("obs_wind_speed_gust"), 0.0);
    EXPECT_TRUE(raw->columnIsNull("obs_wind_speed_lull"));
    // Both entries count towards the period, the text as well as the map.
    EXPECT_EQ(raw->doubleForColumn("period"), 2.0);
    // The last entry has no position, so the latitude comes from the earlier entry that does.
    EXPECT_EQ(raw->doubleForColumn("latitude"), 1.5);
}

TEST_F(TLSensorHistoryTest, UpdateAndMakePublicChangeOnlyTheirColumns) {
    const auto store = TLSensorHistory::init();
    const auto id = store->saveOnsiteReport(90, 1, 2, 3, 4, "before", 50, "Fog", "m1");
    ASSERT_TRUE(id);
    // Here the order is average, direction, gust, whereas saveOnsiteReport starts with the
    // direction. Three different numbers make a mix-up show in the checks below.
    EXPECT_TRUE(store->updateRecord(5, 270, 8, "after", *id));
    const auto row = store->getReportById(*id);
    EXPECT_EQ(row->report_avg(), 5.0f);
    EXPECT_EQ(row->report_gust(), 8.0f);
    EXPECT_EQ(row->report_direction(), 270.0f);
    EXPECT_EQ(row->user_notes(), "after");
    // Sky and latitude are not arguments of updateRecord and must keep what the save gave them.
    EXPECT_EQ(row->report_sky(), "Fog");
    EXPECT_EQ(row->latitude(), 3.0f);

    // A typed report is public from the start, so only a sample row can show that makeRecordPublic
    // changes anything.
    auto set = SensorObservations::init();
    const auto sample = store->saveSample(set, "");
    ASSERT_TRUE(sample);
    EXPECT_EQ(store->getReportById(*sample)->is_private(), 1);
    EXPECT_TRUE(store->makeRecordPublic(*sample));
    EXPECT_EQ(store->getReportById(*sample)->is_private(), 0);
}

TEST_F(TLSensorHistoryTest, DeleteAndPurgeRemoveRowsWithTheirArchives) {
    const auto store = TLSensorHistory::init();
    const auto report = store->saveOnsiteReport(1, 1, 1, 0, 0, "", 0, "", "");
    auto set = SensorObservations::init();
    // Both sets use one time text, so their file names differ in the row id alone. Deleting sample
    // A must not take the file of sample B.
    set->setTimestamp("t");
    const auto sampleA = store->saveSample(set, "a");
    const auto sampleB = store->saveSample(set, "b");
    ASSERT_TRUE(report && sampleA && sampleB);
    // The paths are taken now because the file name is kept in the row and cannot be looked up
    // once the row is deleted.
    const auto fileA = *TLSensorHistory::archivePath(*store->getReportById(*sampleA)->filename());
    const auto fileB = *TLSensorHistory::archivePath(*store->getReportById(*sampleB)->filename());
    ASSERT_TRUE(std::filesystem::exists(fileA) && std::filesystem::exists(fileB));

    EXPECT_TRUE(store->deleteReport(*report)) << "a row without a file still goes";
    EXPECT_EQ(store->getReportById(*report)->internal_id(), std::nullopt);
    EXPECT_TRUE(store->deleteReport(*sampleA));
    EXPECT_FALSE(std::filesystem::exists(fileA));
    EXPECT_TRUE(std::filesystem::exists(fileB));
    EXPECT_EQ(store->getSampleHistory(0, 0).size(), 1u);

    // A file already gone is no obstacle.
    std::filesystem::remove(fileB);
    // Gives the purge one row that never had an archive beside one whose archive is missing. The
    // call to value() throws if the save failed, so the test cannot go on with too few rows.
    store->saveOnsiteReport(1, 1, 1, 0, 0, "", 0, "", "").value();
    EXPECT_TRUE(store->purgeSampleHistory());
    EXPECT_TRUE(store->getSampleHistory(0, 0).empty());
}

// File names come back from the database, and deleting a row deletes the file it names. The test
// plants a name that climbs out of the documents directory and expects the row to go while the
// file outside stays.
TEST_F(TLSensorHistoryTest, ADamagedFileNameNeverReachesOutsideDocuments) {
    const auto store = TLSensorHistory::init();
    const auto outside = home_.path() / "outside.txt";
    std::ofstream(outside) << "keep me";
    const auto id = store->saveOnsiteReport(1, 1, 1, 0, 0, "", 0, "", "");
    ASSERT_TRUE(id);
    {
        // The inner block closes this connection before the store deletes through its own.
        auto file = openFile();
        ASSERT_TRUE(file->executeUpdate("update onsite_report set filename = ? where id = ?",
                                        {"../outside.txt", *id}));
    }
    EXPECT_TRUE(store->deleteReport(*id));
    EXPECT_TRUE(std::filesystem::exists(outside));
    // The empty name, the two dot names and names with a slash all get no path, so a caller has to
    // handle an empty result before touching the disk.
    for (const char* name : {"", ".", "..", "../x", "a/b"}) {
        EXPECT_EQ(TLSensorHistory::archivePath(name), std::nullopt) << name;
    }
}

TEST_F(TLSensorHistoryTest, HistoryListsRowsByTimeTextNewestFirst) {
    const auto store = TLSensorHistory::init();
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(store->saveOnsiteReport(0, static_cast<float>(i), 0, 0, 0, "", 0, "", "").value());
        // Time texts have whole seconds, so the clock must move between saves or the order would
        // rest on equal texts. The texts run from year down to second at fixed width, so sorting
        // them as text sorts them by time.
        fnd::Clock::advanceVirtualTime(61);
    }
    // The two arguments do not limit the result: 7 and -3 give all three rows, just as 0 and 0 do
    // in the other tests.
    const auto history = store->getSampleHistory(7, -3);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]->internal_id(), ids[2]);
    EXPECT_EQ(history[1]->internal_id(), ids[1]);
    EXPECT_EQ(history[2]->internal_id(), ids[0]);
}

// The layout of an older release: the same columns, without the air
// temperature and sky that version 5 added, in another order.
constexpr const char* kVersion4Table =
    "CREATE TABLE onsite_report (id integer primary key autoincrement, timestamp text, timezone text, "
    "wind_speed_avg real, wind_speed_gust real, wind_direction real, obs_wind_speed_avg real, "
    "obs_wind_speed_gust real, obs_wind_speed_lull real, obs_wind_direction_magnetic real, "
    "obs_wind_direction_true real, latitude real, longitude real, period real, mobile_obs_id text, "
    "obs_transmitted integer, report_transmitted integer, private integer, filename text, report_id integer, "
    "note text, url text, narrative text)";
// Already has the columns in the order of kCurrentColumns, so in its case the one thing out of
// step is the version missing from the settings.
constexpr const char* kVersion5Table =
    "CREATE TABLE onsite_report (id integer primary key autoincrement, wind_speed_avg real, wind_speed_gust "
    "real, wind_direction real, obs_wind_speed_avg real, obs_wind_speed_gust real, obs_wind_speed_lull real, "
    "obs_wind_direction_magnetic real, obs_wind_direction_true real, timestamp text, timezone text, latitude "
    "real, longitude real, period real, mobile_obs_id text, obs_transmitted integer, report_transmitted "
    "integer, private integer, filename text, report_id integer, note text, url text, narrative text, "
    "air_temp "
    "real, sky text)";

// Fills a table by hand, sets or leaves out the version number, then lets init bring both up to
// date. Each case must end with the current layout, version 5 and the old rows under their old
// ids.
TEST_F(TLSensorHistoryTest, AnOlderTableIsRebuiltKeepingItsRowsAndIds) {
    struct Case {
        const char* name;
        const char* table;
        // Empty means that no version is written to the settings at all, which is different from
        // storing 0.
        std::optional<int> version;
    };
    const Case cases[] = {
        {"version 4 layout", kVersion4Table, 4},
        {"current layout, version never stored", kVersion5Table, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a home of its own, since CREATE TABLE would fail on a file that still
        // held the table of the case before.
        velmora::test::TempHome home;
        {
            auto file = openFile();
            ASSERT_TRUE(file->executeUpdate(c.table));
            // The ids 7 and 19 leave gaps, so a copy that numbered the rows anew as 1 and 2 would
            // be noticed. The speeds 4.5 and 6.25 are exact in binary and compare without
            // rounding.
            ASSERT_TRUE(file->executeUpdate(
                "insert into onsite_report (id, wind_speed_avg, note, timestamp) values (?, ?, ?, ?)",
                {7, 4.5, "seven", "2013-01-01 10:00:00+0000"}));
            // This row has no time, so the copy must also carry rows with null columns.
            ASSERT_TRUE(
                file->executeUpdate("insert into onsite_report (id, wind_speed_avg, note) values (?, ?, ?)",
                                    {19, 6.25, "nineteen"}));
        }
        if (c.version) {
            KRAPI::userDefaults()->setObject("db_version_key", *c.version);
        }

        const auto store = TLSensorHistory::init();
        EXPECT_EQ(storedVersion(), 5);
        auto file = openFile();
        EXPECT_EQ(columnsOf(*file, "onsite_report"), kCurrentColumns);
        // The rebuild must not leave a second table under this name, or the next rebuild could run
        // into it.
        EXPECT_FALSE(file->tableExists("onsite_report_v2"));
        const auto seven = store->getReportById(7);
        EXPECT_EQ(seven->report_avg(), 4.5f);
        EXPECT_EQ(seven->user_notes(), "seven");
        EXPECT_EQ(seven->timestamp(), "2013-01-01 10:00:00+0000");
        EXPECT_EQ(store->getReportById(19)->user_notes(), "nineteen");
        // New rows carry on after the old ids.
        EXPECT_GT(store->saveOnsiteReport(1, 1, 1, 0, 0, "new", 55, "Clear", "").value(), 19);
    }
}

TEST_F(TLSensorHistoryTest, AFailedRebuildLeavesTheOldTableAndVersion) {
    // A damaged older table whose rows share an id: the copy into the new
    // table, with its unique ids, fails halfway through the rebuild.
    {
        auto file = openFile();
        // The id is a plain integer column here, not a primary key, which is what lets two rows
        // share the value 3.
        ASSERT_TRUE(
            file->executeUpdate("CREATE TABLE onsite_report (id integer, wind_speed_avg real, note text)"));
        for (const char* note : {"first", "second"}) {
            ASSERT_TRUE(file->executeUpdate("insert into onsite_report values (?, ?, ?)", {3, 2.5, note}));
        }
    }
    KRAPI::userDefaults()->setObject("db_version_key", 4);

    const auto store = TLSensorHistory::init();
    // The version has to stay at 4 after a failure. Had it gone to 5, the next init would take the
    // old table for a current one and never rebuild it.
    EXPECT_EQ(storedVersion(), 4);
    auto file = openFile();
    // The parentheses around the vector keep the preprocessor from splitting the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(columnsOf(*file, "onsite_report"), (std::vector<std::string>{"id", "wind_speed_avg", "note"}));
    EXPECT_FALSE(file->tableExists("onsite_report_v2"));
    EXPECT_EQ(count(*file, "select count(*) as n from onsite_report"), 2);

    // Repaired, the next store rebuilds it.
    ASSERT_TRUE(file->executeUpdate("update onsite_report set id = 4 where note = ?", {"second"}));
    // The same call that failed before now succeeds, since the rows have the ids 3 and 4. No other
    // step is needed to retry a rebuild.
    TLSensorHistory::init();
    EXPECT_EQ(storedVersion(), 5);
    EXPECT_EQ(columnsOf(*file, "onsite_report"), kCurrentColumns);
    EXPECT_EQ(count(*file, "select count(*) as n from onsite_report"), 2);
}

TEST_F(TLSensorHistoryTest, StoresOnTwoThreadsWaitForEachOtherAndLoseNoRow) {
    constexpr int kReportsPerThread = 40;
    auto save = [](int thread) {
        // Each thread makes its own store, and neither waits for the other, so creating the file
        // and the table is part of the race as well as the saves.
        const auto store = TLSensorHistory::init();
        for (int i = 0; i < kReportsPerThread; ++i) {
            // Notes run from 1-0 to 2-39, so all 80 differ and the distinct count below finds a
            // row that was stored twice in place of another.
            const std::string note = std::to_string(thread) + "-" + std::to_string(i);
            EXPECT_TRUE(store->saveOnsiteReport(0, static_cast<float>(i), 0, 0, 0, note, 0, "", "")) << note;
        }
    };
    std::thread first(save, 1);
    std::thread second(save, 2);
    first.join();
    second.join();

    // Counting starts after both joins; before that, a save could still be on its way.
    auto file = openFile();
    EXPECT_EQ(count(*file, "select count(*) as n from onsite_report"), 2 * kReportsPerThread);
    EXPECT_EQ(count(*file, "select count(distinct note) as n from onsite_report"), 2 * kReportsPerThread);
    EXPECT_EQ(storedVersion(), 5);
}

TEST_F(TLSensorHistoryTest, TheDatabaseAndItsJournalAreTheUsersAlone) {
    using std::filesystem::perms;
    const auto store = TLSensorHistory::init();
    const auto ownerOnly = perms::owner_read | perms::owner_write;
    EXPECT_EQ(std::filesystem::status(databasePath()).permissions(), ownerOnly);
    EXPECT_TRUE(store->inTransaction([&] {
        EXPECT_TRUE(store->saveOnsiteReport(0, 1, 1, 0, 0, "", 0, "", ""));
        // SQLite names the rollback journal after the database and by default removes it when the
        // transaction ends. It can be seen only from inside a transaction that has already written
        // something, hence the save first.
        const auto journal = databasePath().string() + "-journal";
        EXPECT_TRUE(std::filesystem::exists(journal));
        EXPECT_EQ(std::filesystem::status(journal).permissions(), ownerOnly);
        // Returning true commits; the outer check then expects inTransaction to answer true as
        // well.
        return true;
    }));
}

TEST_F(TLSensorHistoryTest, ATransactionKeepsAllItsSavesOrNone) {
    const auto store = TLSensorHistory::init();
    auto file = openFile();
    // The save inside succeeds, yet the callback's false undoes it, and inTransaction passes the
    // false on. A result from a save inside a transaction is therefore not final until the
    // transaction ends.
    EXPECT_FALSE(store->inTransaction([&] {
        EXPECT_TRUE(store->saveOnsiteReport(0, 1, 1, 0, 0, "dropped", 0, "", ""));
        return false;
    }));
    EXPECT_EQ(count(*file, "select count(*) as n from onsite_report"), 0);

    EXPECT_TRUE(store->inTransaction([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(store->saveOnsiteReport(0, 1, 1, 0, 0, "kept", 0, "", ""));
        }
        auto set = SensorObservations::init();
        // saveSample writes an archive and a row, and has to join the transaction already open
        // rather than fail for want of its own. Three reports and this set make the 4 rows counted
        // below.
        return store->saveSample(set, "").has_value();
    }));
    EXPECT_EQ(count(*file, "select count(*) as n from onsite_report"), 4);
}

TEST_F(TLSensorHistoryTest, AFailedStoreIsAnsweredAsAFailure) {
    const auto store = TLSensorHistory::init();
    {
        auto file = openFile();
        // Dropping the table through another connection makes every later statement of the store
        // fail, while the store object itself stays open and usable.
        ASSERT_TRUE(file->executeUpdate("drop table onsite_report"));
    }
    // Failures come back as an empty optional or false, not as exceptions, so callers must look at
    // the result.
    EXPECT_EQ(store->saveOnsiteReport(0, 1, 1, 0, 0, "lost", 0, "", ""), std::nullopt);
    auto set = SensorObservations::init();
    set->setTimestamp("t");
    EXPECT_EQ(store->saveSample(set, ""), std::nullopt);
    EXPECT_FALSE(store->updateRecord(1, 1, 1, "", 1));
    EXPECT_FALSE(store->deleteReport(1));
    EXPECT_FALSE(store->purgeSampleHistory());
    // No archive is left behind for a sample that was not stored.
    for (const auto& entry : std::filesystem::directory_iterator(fnd::AppDirectories::documents())) {
        // The database must be the one entry left. A stray archive or journal would each fail this
        // check.
        EXPECT_EQ(entry.path().filename(), "observations.db");
    }
}

// Needs no fixture, since the function is static and works from the number alone.
TEST(TLSensorHistoryDateTest, TimeTextsAreUtcWithTheirOffset) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded: 1433178201.9 still gives second 21, and second 22 starts
    // at exactly 1433178202.0.
    const Case cases[] = {
        {1433178201.0, "2015-06-01 17:03:21+0000"},
        {1433178201.9, "2015-06-01 17:03:21+0000"},
        {0.0, "1970-01-01 00:00:00+0000"},
        {1433178202.0, "2015-06-01 17:03:22+0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TLSensorHistory::getUTCFormateDate(c.seconds), c.text) << c.seconds;
    }
}

} // namespace
