/*
 * Exercises the SQLite wrapper against database files in temporary folders. The fixture tests
 * cover a working database: binding and reading values, error reports, and transactions with a
 * repeated statement. The open tests build their own databases to check that a missing folder, a
 * link at the database's name or a foreign side file makes open fail, and that later statements
 * fail too instead of touching the wrong file. Failures are answered through return values and the
 * last error message, so the tests read both.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Classes/AnemometerSDK/SQLiteDatabase.h"
#include "Classes/AnemometerSDK/SQLiteResultSet.h"
#include "platform/foundation/AtomicFile.h"
#include "support/LogCapture.h"
#include "support/ScopedUmask.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"

namespace {

class SQLiteDatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database_.open());
        ASSERT_TRUE(database_.executeUpdate("create table t (i integer, r real, s text, b blob)"));
    }

    // The folder is declared before the database because members are built in order and destroyed
    // in reverse: it exists when the path is made and outlives the database that uses it.
    velmora::test::TempHome home_;
    SQLiteDatabase database_{home_.path() / "test.db"};
};

TEST_F(SQLiteDatabaseTest, ArgumentsAreBoundAndReadBackByColumnName) {
    struct Case {
        const char* name;
        SQLiteDatabase::Argument integer;
        SQLiteDatabase::Argument real;
        SQLiteDatabase::Argument text;
        fnd::Value expectedInteger;
        fnd::Value expectedReal;
        fnd::Value expectedText;
    };
    const std::string owned = "owned \"text\"";
    // The floats 0.5 and 1.25 are exact in binary, so widening them to double changes nothing and
    // plain equality works. 1 << 40 does not fit in 32 bits and would come back altered if it were
    // narrowed on the way. Empty optionals must be stored as null, just as nullptr is.
    const Case cases[] = {
        {"plain", 42, 2.5, "x", 42, 2.5, "x"},
        {"quotes stay data", -7L, 0.5f, "it's'); drop table t; --", -7, 0.5, "it's'); drop table t; --"},
        {"non-ASCII", std::int64_t{1} << 40, 1e-3, "Zürich 東京 🌬", std::int64_t{1} << 40, 1e-3,
         "Zürich 東京 🌬"},
        {"nulls", nullptr, std::optional<double>(), std::optional<std::string>(), nullptr, nullptr, nullptr},
        {"owned text and set optionals", std::optional<int>(3), std::optional<float>(1.25f), owned, 3, 1.25,
         owned},
    };
    int rowId = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            database_.executeUpdate("insert into t (i, r, s) values (?, ?, ?)", {c.integer, c.real, c.text}))
            << database_.lastErrorMessage();
        // Column i is not the primary key, so SQLite numbers the rows itself, from 1 in a new
        // table. The counter goes up here and then selects the row just inserted.
        EXPECT_EQ(database_.lastInsertRowId(), ++rowId);
        auto rows = database_.executeQuery("select * from t where rowid = ?", {rowId});
        ASSERT_TRUE(rows && rows->next());
        EXPECT_EQ(rows->objectForColumn("i"), c.expectedInteger);
        EXPECT_EQ(rows->objectForColumn("r"), c.expectedReal);
        EXPECT_EQ(rows->objectForColumn("s"), c.expectedText);
        EXPECT_EQ(rows->columnIsNull("s"), c.expectedText.is_null());
        // The null check comes first because get<std::string>() throws on a JSON null.
        EXPECT_EQ(rows->stringForColumn("s"),
                  c.expectedText.is_null() ? std::nullopt : std::optional(c.expectedText.get<std::string>()));
        EXPECT_FALSE(rows->next());
    }
    // The table has outlived the text containing "drop table t", so that text was stored as data.
    // Names match without regard to case, and a quote in the name asked for is not read as SQL.
    EXPECT_TRUE(database_.tableExists("t"));
    EXPECT_TRUE(database_.tableExists("T"));
    EXPECT_FALSE(database_.tableExists("t' or '1'='1"));
}

TEST_F(SQLiteDatabaseTest, FailuresAreAnsweredAndExplained) {
    struct Case {
        const char* name;
        const char* sql;
        int arguments;
        const char* message;
    };
    // The first two cases fail while the statement is prepared, the last two on the argument
    // count. SQLite itself treats an unbound parameter as null, so the refusal of too few
    // arguments has to come from the wrapper's own check.
    const Case cases[] = {
        {"syntax", "insert into t vlues (1)", 0, "syntax error"},
        {"unknown table", "insert into missing values (?)", 1, "no such table"},
        {"too few arguments", "insert into t (i, s) values (?, ?)", 1, "column index out of range"},
        {"too many arguments", "insert into t (i) values (?)", 2, "column index out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument lists are braced literals, so their length is chosen by picking one of
        // three calls.
        const bool updated = c.arguments == 0   ? database_.executeUpdate(c.sql)
                             : c.arguments == 1 ? database_.executeUpdate(c.sql, {1})
                                                : database_.executeUpdate(c.sql, {1, 2});
        EXPECT_FALSE(updated);
        EXPECT_TRUE(database_.hadError());
        EXPECT_NE(database_.lastErrorMessage().find(c.message), std::string::npos)
            << database_.lastErrorMessage();
        // The same faulty statement goes through the query path, which answers with a null result
        // set instead of false.
        const auto rows = c.arguments == 0   ? database_.executeQuery(c.sql)
                          : c.arguments == 1 ? database_.executeQuery(c.sql, {1})
                                             : database_.executeQuery(c.sql, {1, 2});
        EXPECT_EQ(rows, nullptr);
    }
    // A statement that succeeds must clear the earlier error; "not an error" is SQLite's own text
    // for its OK code.
    EXPECT_TRUE(database_.executeUpdate("insert into t (i) values (?)", {1}));
    EXPECT_FALSE(database_.hadError());
    EXPECT_EQ(database_.lastErrorMessage(), "not an error");

    auto rows = database_.executeQuery("select i from t");
    ASSERT_TRUE(rows && rows->next());
    // An unknown column reads as 0 or as no text, so a misspelt name looks like a null value and
    // not like a failure.
    EXPECT_EQ(rows->intForColumn("no_such_column"), 0);
    EXPECT_EQ(rows->stringForColumn("no_such_column"), std::nullopt);
}

TEST_F(SQLiteDatabaseTest, ARepeatedStatementRunsWithFreshArgumentsEachTime) {
    ASSERT_TRUE(database_.beginImmediateTransaction());
    EXPECT_TRUE(database_.inTransaction());
    for (int i = 0; i < 100; ++i) {
        // The text lives for one round of the loop, and the same SQL is used each time. Arguments
        // left over from the round before would show up below as a text that does not match its
        // number.
        const std::string text = "row " + std::to_string(i);
        ASSERT_TRUE(database_.executeUpdate("insert into t (i, s) values (?, ?)", {i, text}));
    }
    ASSERT_TRUE(database_.commit());
    EXPECT_FALSE(database_.inTransaction());

    auto rows = database_.executeQuery("select i, s from t order by i");
    int expected = 0;
    // A failed query leaves the counter at 0, so the check for 100 after the loop catches it.
    while (rows && rows->next()) {
        EXPECT_EQ(rows->stringForColumn("s"), "row " + std::to_string(rows->intForColumn("i")));
        EXPECT_EQ(rows->intForColumn("i"), expected++);
    }
    EXPECT_EQ(expected, 100);

    // The rollback has to bring back the 100 committed rows, which shows that the delete ran
    // inside the transaction.
    ASSERT_TRUE(database_.beginImmediateTransaction());
    ASSERT_TRUE(database_.executeUpdate("delete from t"));
    ASSERT_TRUE(database_.rollback());
    auto count = database_.executeQuery("select count(*) as n from t");
    ASSERT_TRUE(count && count->next());
    EXPECT_EQ(count->intForColumn("n"), 100);
}

TEST(SQLiteDatabaseOpenTest, AFileThatCannotBeOpenedIsReported) {
    velmora::test::TempHome home;
    // The parent folder does not exist, and SQLite creates a missing file but not a missing
    // folder.
    SQLiteDatabase database(home.path() / "no-such-folder" / "test.db");
    EXPECT_FALSE(database.open());
    EXPECT_TRUE(database.hadError());
    // Statements after the failed open must fail as well, with false for an update and null for a
    // query.
    EXPECT_FALSE(database.executeUpdate("create table t (i)"));
    EXPECT_EQ(database.executeQuery("select 1"), nullptr);
}

// A link at the database's name, left there by someone else: SQLite would
// write the observations (and its journals) wherever it points, and the
// rights of that file would be narrowed.
TEST(SQLiteDatabaseOpenTest, ALinkAtTheDatabaseIsNotFollowed) {
    velmora::test::TempHome home;
    const auto outside = velmora::test::TempHome::makeTemporaryFolder("velmora-outside");
    const auto target = outside / "theirs.db";
    ASSERT_TRUE(fnd::AtomicFile::write(target, "their bytes"));
    // The rights are set explicitly so that they do not depend on the umask and a narrowing to the
    // owner would be noticed.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::filesystem::path pointsAt;
    };
    // The second link points at a file that does not exist, where following it would create the
    // file outside the home.
    const Case cases[] = {{"to a file", target}, {"to nothing yet", outside / "new.db"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = home.path() / "observations.db";
        // Removing the path takes away the link of the previous case, not its target; in the first
        // round there is nothing to remove.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.pointsAt, link);
        SQLiteDatabase database(link);

        EXPECT_FALSE(database.open());
        EXPECT_FALSE(database.executeUpdate("create table observation (wind real)"));
    }
    // The bytes show that nothing was written through the link, the mode that the rights were left
    // alone, and the missing new.db that the dangling link was not followed.
    EXPECT_EQ(fnd::AtomicFile::read(target), "their bytes");
    EXPECT_EQ(velmora::test::permissionsOf(target), 0644);
    EXPECT_FALSE(std::filesystem::exists(outside / "new.db"));
    std::filesystem::remove_all(outside);
}

// SQLite refuses a link at the name of its journal or log only once a write
// needs the file, after an open that went well: every write would fail. The
// database is refused at its open instead, naming the file.
TEST(SQLiteDatabaseOpenTest, ASideFileThatSQLiteDidNotMakeRefusesTheDatabase) {
    velmora::test::TempHome home;
    const velmora::test::ScratchFolder outside("velmora-outside");
    const auto theirs = outside.path() / "theirs";
    ASSERT_TRUE(fnd::AtomicFile::write(theirs, "their bytes"));
    const auto path = home.path() / "observations.db";
    // No open() is called, so executeUpdate has to open the file itself. The temporary object is
    // gone at the end of the statement, before any side file is put in place.
    ASSERT_TRUE(SQLiteDatabase(path).executeUpdate("create table observation (wind real)"));
    struct Case {
        const char* name;
        const char* suffix;
        bool folder;
    };
    // The folder case shows that the refusal is not limited to links.
    const Case cases[] = {
        {"a link at the journal", "-journal", false},
        {"a link at the write-ahead log", "-wal", false},
        {"a link at the log's shared memory", "-shm", false},
        {"a folder at the journal", "-journal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto side = path;
        // += appends to the file name, giving observations.db-journal; the / operator would name
        // something inside the database file.
        side += c.suffix;
        if (c.folder) {
            std::filesystem::create_directory(side);
        } else {
            std::filesystem::create_symlink(theirs, side);
        }
        // The capture starts before the open so that the line logged by the refusal is in it.
        velmora::test::LogCapture log;
        SQLiteDatabase database(path);

        EXPECT_FALSE(database.open());
        EXPECT_NE(database.lastErrorMessage().find(side.string()), std::string::npos)
            << database.lastErrorMessage();
        EXPECT_FALSE(database.executeUpdate("insert into observation values (4.5)"));
        const auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        // The side file has to be named in the first logged line as well as in the error message,
        // so that whoever reads either knows what to remove.
        EXPECT_NE(lines.front().find(side.string()), std::string::npos) << lines.front();

        // This removes the link itself or the empty folder. The insert that follows shows that the
        // refusal left the database intact, and the next case starts without a side file.
        std::filesystem::remove(side);
        EXPECT_TRUE(SQLiteDatabase(path).executeUpdate("insert into observation values (4.5)"))
            << "usable once the side file has gone";
    }
    EXPECT_EQ(fnd::AtomicFile::read(theirs), "their bytes");
}

} // namespace
