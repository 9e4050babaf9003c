/*
 * Exercises a key-value store that keeps its values in memory and writes them to a JSON file on
 * synchronize(). Each test lives in its own temporary home and mostly works through the instance
 * shared by name. A second SettingsSuite built directly on the same path plays the restarted
 * application, because it sees only what reached the disk. Tests about leftover or corrupt files
 * must plant them before the first named() call, since that call loads the file and tidies up
 * around it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

using fnd::SettingsSuite;
using fnd::Value;

namespace {

constexpr const char* kSuiteName = "group.com.velmora";

// In folders such as the application makes them, so that only the file
// itself is the test's doing.
void writeFile(const std::filesystem::path& path, std::string_view contents) {
    fnd::PrivateFiles::createFolders(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // Binary mode and the view's own length keep zero bytes intact.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Looks only at the folder's direct entries and returns them in no particular order. A prefix is
// used because the end of a set-aside file's name is not known beforehand.
std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Yields all 256 byte values, including zero and bytes that are not valid UTF-8, which a JSON
// string cannot hold as they are. The counter is an int because a char could not count to 256.
std::string allBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

TEST(SettingsSuiteTest, NamedSuiteIsSharedWithinAHomeOnly) {
    velmora::test::TempHome home;
    const auto suite = SettingsSuite::named(kSuiteName);
    // Compares pointers: the same name must give the same instance, not merely equal contents.
    EXPECT_EQ(SettingsSuite::named(kSuiteName), suite);
    EXPECT_NE(SettingsSuite::named("group.com.tallomir"), suite);
    EXPECT_EQ(suite->filePath(), home.path() / "Library" / "Preferences" / "group.com.velmora.json");
    {
        // While this second home is in place, the same name leads to a different file and so to a
        // different instance.
        velmora::test::TempHome otherHome;
        EXPECT_NE(SettingsSuite::named(kSuiteName), suite);
    }
}

TEST(SettingsSuiteTest, ValuesSurviveARestart) {
    velmora::test::TempHome home;
    const auto suite = SettingsSuite::named(kSuiteName);
    suite->setObject("tl_token", Value("abc"));
    suite->setObject("units_wind_speed", Value(3));
    // 0.1 has no exact binary form, so the exact comparison below holds only if enough digits are
    // written to read back the same double.
    suite->setObject("ratio", Value(0.1));
    suite->setObject("tl_settings", Value{{"map_type", 2}, {"auto_refresh", 2}});
    suite->setData("localProfileSpots", allBytes());
    // Puts bytes inside an array inside a dictionary, so their encoding has to work at any depth
    // and not only for top-level values.
    suite->setObject("nested", Value{{"list", Value::array({fnd::bytesValue("\x01\x02"), "x"})}});
    ASSERT_TRUE(suite->synchronize());

    // Built from the path on purpose: named() would return the shared instance, whose memory
    // already holds the values.
    SettingsSuite restarted(suite->filePath());
    EXPECT_EQ(restarted.stringForKey("tl_token"), "abc");
    EXPECT_EQ(restarted.integerForKey("units_wind_speed"), 3);
    EXPECT_EQ(restarted.doubleForKey("ratio"), 0.1);
    EXPECT_EQ(restarted.objectForKey("tl_settings"), (Value{{"map_type", 2}, {"auto_refresh", 2}}));
    EXPECT_EQ(restarted.dataForKey("localProfileSpots"), allBytes());
    EXPECT_EQ(restarted.objectForKey("nested"), suite->objectForKey("nested"));
    EXPECT_EQ(restarted.dictionaryRepresentation(), suite->dictionaryRepresentation());
}

TEST(SettingsSuiteTest, WritesStayInMemoryUntilSynchronize) {
    velmora::test::TempHome home;
    const auto suite = SettingsSuite::named(kSuiteName);
    suite->setObject("a", Value(1));
    ASSERT_TRUE(suite->synchronize());
    suite->setObject("b", Value(2));
    suite->removeObjectForKey("a");

    // The disk still shows the first flush: "a" is present although it was removed in memory, and
    // "b" is missing.
    SettingsSuite beforeSync(suite->filePath());
    EXPECT_EQ(beforeSync.objectForKey("a"), Value(1));
    EXPECT_EQ(beforeSync.objectForKey("b"), std::nullopt);

    ASSERT_TRUE(suite->synchronize());
    SettingsSuite afterSync(suite->filePath());
    EXPECT_EQ(afterSync.objectForKey("a"), std::nullopt);
    EXPECT_EQ(afterSync.objectForKey("b"), Value(2));
}

TEST(SettingsSuiteTest, CrashBeforeRenameLeavesOldValues) {
    velmora::test::TempHome home;
    const auto suite = SettingsSuite::named(kSuiteName);
    suite->setObject("tl_token", Value("old"));
    ASSERT_TRUE(suite->synchronize());

    // What a crash between writing the temporary file and renaming it leaves.
    auto leftover = suite->filePath();
    leftover += ".tmp-k3j4h5g6";
    // Cut off in the middle of a value, so reading this file by mistake could not give a usable
    // token.
    writeFile(leftover, R"({"tl_token": "ne)");

    SettingsSuite restarted(suite->filePath());
    EXPECT_EQ(restarted.stringForKey("tl_token"), "old");
    restarted.setObject("tl_token", Value("newer"));
    EXPECT_TRUE(restarted.synchronize());
    // A third instance reads the path again, showing that the leftover did not hinder the new
    // write.
    EXPECT_EQ(SettingsSuite(suite->filePath()).stringForKey("tl_token"), "newer");
}

// A write killed before its rename leaves its temporary file, token and
// all, which nothing would ever read or remove: the first use of the suite
// in a run removes it, and nothing else beside it.
TEST(SettingsSuiteTest, LeftoversOfAnInterruptedWriteGoWhenTheSuiteIsFirstUsed) {
    velmora::test::TempHome home;
    const auto preferences = home.path() / "Library" / "Preferences";
    const auto file = preferences / "group.com.velmora.json";
    writeFile(file, R"({"tl_token": "current"})");
    // Both names end in ".tmp-" and exactly eight lower-case letters or digits, the form that is
    // to be removed.
    const std::string leftovers[] = {"group.com.velmora.json.tmp-k3j4h5g6",
                                     "group.com.velmora.json.tmp-00000000"};
    // Each name misses that form in one way: a set-aside corrupt copy, four characters instead of
    // eight, upper case, another suite's file, and an extra extension.
    const std::string kept[] = {"group.com.velmora.json.corrupt-1700000000",
                                "group.com.velmora.json.tmp-k3j4", "group.com.velmora.json.tmp-K3J4H5G6",
                                "group.com.tallomir.json.tmp-k3j4h5g6",
                                "group.com.velmora.json.tmp-k3j4h5g6.png"};
    for (const auto& name : leftovers) {
        writeFile(preferences / name, R"({"tl_token": "signed out since"})");
    }
    for (const auto& name : kept) {
        writeFile(preferences / name, "kept");
    }
    // Capturing starts before the suite is first used, because the removals are logged during that
    // call.
    velmora::test::LogCapture log;

    const auto suite = SettingsSuite::named(kSuiteName);

    EXPECT_EQ(suite->stringForKey("tl_token"), "current");
    for (const auto& name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(preferences / name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_EQ(fnd::AtomicFile::read(preferences / name), "kept") << name;
    }
    const auto lines = log.lines();
    // One line for each removed file and none for the kept ones.
    EXPECT_EQ(lines.size(), std::size(leftovers));
    for (const auto& line : lines) {
        EXPECT_NE(line.find("interrupted write"), std::string::npos) << line;
    }
}

TEST(SettingsSuiteTest, CorruptFileIsKeptAsideAndSuiteStartsEmpty) {
    // Three kinds of damage: an object that is cut off, valid JSON that is not an object, and
    // binary data. The last has an explicit length of 9 because it begins with a zero byte, which
    // would otherwise end the string at once.
    const std::string corruptContents[] = {"{\"tl_token\": \"abc\"", "[1, 2, 3]",
                                           std::string("\x00\x01garbage", 9)};
    for (const auto& contents : corruptContents) {
        velmora::test::TempHome home;
        const auto file = home.path() / "Library" / "Preferences" / "group.com.velmora.json";
        writeFile(file, contents);
        velmora::test::LogCapture logCapture;

        const auto suite = SettingsSuite::named(kSuiteName);

        // Taken before the suite is used further, so the single expected line belongs to loading
        // alone.
        const auto lines = logCapture.lines();
        EXPECT_TRUE(suite->dictionaryRepresentation().empty());
        EXPECT_FALSE(std::filesystem::exists(file));
        const auto aside = filesStartingWith(file.parent_path(), "group.com.velmora.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u) << contents;
        // The set-aside copy must match the damaged file byte for byte.
        EXPECT_EQ(fnd::AtomicFile::read(aside[0]), contents);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("corrupt"), std::string::npos);

        // With the damaged file moved away, the suite has to be able to write a new one at the
        // original path.
        suite->setObject("fresh", Value(true));
        EXPECT_TRUE(suite->synchronize());
        EXPECT_TRUE(SettingsSuite(file).boolForKey("fresh"));
    }
}

TEST(SettingsSuiteTest, RegistrationDomainIsReadButNeverWritten) {
    velmora::test::TempHome home;
    const auto suite = SettingsSuite::named(kSuiteName);
    suite->registerDefaults(Value{{"auto_refresh", 2}, {"hasAds", "true"}});
    suite->registerDefaults(Value{{"auto_refresh", 4}});
    // An array has no keys to register, so it changes nothing: "auto_refresh" stays at 4 from the
    // second call and "hasAds" remains from the first.
    suite->registerDefaults(Value::array({1}));

    EXPECT_EQ(suite->integerForKey("auto_refresh"), 4);
    EXPECT_TRUE(suite->boolForKey("hasAds"));
    suite->setObject("hasAds", Value("false"));
    EXPECT_FALSE(suite->boolForKey("hasAds"));
    // The combined view takes the registered values and lets the set ones win.
    EXPECT_EQ(suite->dictionaryRepresentation(), (Value{{"auto_refresh", 4}, {"hasAds", "false"}}));
    // Removing the set value uncovers the registered default again.
    suite->removeObjectForKey("hasAds");
    EXPECT_EQ(suite->stringForKey("hasAds"), "true");

    suite->setObject("written", Value(1));
    ASSERT_TRUE(suite->synchronize());
    // Only "written" is in the file: "hasAds" was removed, and the registered values never belong
    // to it.
    EXPECT_EQ(fnd::parseJson(*fnd::AtomicFile::read(suite->filePath())), (Value{{"written", 1}}));
}

TEST(SettingsSuiteTest, TypedReadsOfAbsentAndMismatchedValues) {
    velmora::test::TempHome home;
    const auto suite = SettingsSuite::named(kSuiteName);
    suite->setObject("count", Value("7"));
    suite->setObject("speed", Value(12.5));
    suite->setObject("dictionary", Value{{"a", 1}});
    suite->setObject("flag", Value(true));
    suite->setObject("removed", Value(1));
    // Setting null acts as a removal, as the read below shows.
    suite->setObject("removed", nullptr);

    EXPECT_EQ(suite->objectForKey("absent"), std::nullopt);
    EXPECT_EQ(suite->objectForKey("removed"), std::nullopt);
    // Numbers and flags fall back to zero and false, so these reads cannot tell an absent key from
    // a stored zero; the optional results can.
    EXPECT_EQ(suite->integerForKey("absent"), 0);
    EXPECT_EQ(suite->doubleForKey("absent"), 0.0);
    EXPECT_FALSE(suite->boolForKey("absent"));
    EXPECT_EQ(suite->stringForKey("absent"), std::nullopt);
    EXPECT_EQ(suite->dataForKey("absent"), std::nullopt);

    // Reads convert where they can: the text "7" becomes 7, 12.5 is cut to 12, and true reads as
    // "1". A dictionary has no number or text form and gives the fallback.
    EXPECT_EQ(suite->integerForKey("count"), 7);
    EXPECT_EQ(suite->integerForKey("speed"), 12);
    EXPECT_EQ(suite->stringForKey("speed"), "12.5");
    EXPECT_EQ(suite->stringForKey("flag"), "1");
    EXPECT_EQ(suite->integerForKey("dictionary"), 0);
    EXPECT_EQ(suite->stringForKey("dictionary"), std::nullopt);
    // Text is not taken for bytes, so a data read of a string finds nothing.
    EXPECT_EQ(suite->dataForKey("count"), std::nullopt);
}

TEST(SettingsSuiteTest, ConcurrentWritersLoseNothing) {
    velmora::test::TempHome home;
    const auto suite = SettingsSuite::named(kSuiteName);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        // The suite pointer and the writer number are copied, since the loop variable changes
        // while the thread runs.
        writers.emplace_back([suite, writer] {
            for (int i = 0; i < 50; ++i) {
                // The writer's number is part of the key, so no two threads share one, and each
                // must read back its own value while others write and flush.
                const std::string key = "w" + std::to_string(writer) + "_" + std::to_string(i);
                suite->setObject(key, Value(i));
                EXPECT_EQ(suite->integerForKey(key), i);
                // Every write flushing would make this test slow on fsync alone.
                if (i % 10 == 9) {
                    // Flushes at i = 9, 19, 29, 39 and 49. The last one follows the writer's final
                    // value, so no further flush is needed after the joins.
                    EXPECT_TRUE(suite->synchronize());
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    SettingsSuite restarted(suite->filePath());
    // 4 writers with 50 keys each make 200.
    EXPECT_EQ(restarted.dictionaryRepresentation().size(), 200u);
    EXPECT_EQ(restarted.integerForKey("w3_49"), 49);
}

} // namespace
