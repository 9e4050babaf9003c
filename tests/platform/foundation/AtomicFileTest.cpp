/*
 * Checks that AtomicFile replaces a file whole or not at all, and that its private read is
 * choosier than the plain one. The writing tests look at the folder's names as well as the
 * contents, because a leftover temporary file would show only there. Missing files are an ordinary
 * answer without a value, not an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/ScopeGuard.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"

using fnd::AtomicFile;

namespace {

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so the names are sorted to compare reliably.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporaryBehind) {
    velmora::test::TempHome home;
    const auto file = home.path() / "new" / "folder" / "data.bin";
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". Being shorter than the first version, it would also expose any old bytes left at
    // the end.
    const std::string binary("a\0b\xff", 4);

    ASSERT_TRUE(AtomicFile::write(file, "a much longer first version"));
    ASSERT_TRUE(AtomicFile::write(file, binary));

    EXPECT_EQ(AtomicFile::read(file), binary);
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"data.bin"});
    EXPECT_TRUE(AtomicFile::modificationDate(file).has_value());
}

TEST(AtomicFileTest, FailureKeepsTheOldFile) {
    velmora::test::TempHome home;
    // A folder in the way makes the rename fail after the temporary was written.
    const auto blocked = home.path() / "blocked";
    std::filesystem::create_directories(blocked / "inside");

    EXPECT_FALSE(AtomicFile::write(blocked, "new"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    // The temporary file must be gone after the failed rename too.
    EXPECT_EQ(namesIn(home.path()), std::vector<std::string>{"blocked"});
}

TEST(AtomicFileTest, MissingFileReadsAsNothing) {
    velmora::test::TempHome home;
    EXPECT_EQ(AtomicFile::read(home.path() / "absent"), std::nullopt);
    // A folder can't be read as a file and gives the same answer as a missing one.
    EXPECT_EQ(AtomicFile::read(home.path()), std::nullopt);
    EXPECT_EQ(AtomicFile::modificationDate(home.path() / "absent"), std::nullopt);
}

// The files the data home keeps are read only when they are what they seem:
// a plain file of this user's, not a link to one somewhere else.
TEST(AtomicFileTest, PrivateReadsFollowNoLinkAndTakeOnlyTheUsersOwnPlainFiles) {
    velmora::test::TempHome home;
    const velmora::test::ScratchFolder elsewhereFolder("velmora-elsewhere");
    const auto& elsewhere = elsewhereFolder.path();
    ASSERT_TRUE(AtomicFile::write(elsewhere / "theirs.json", "from elsewhere"));
    ASSERT_TRUE(AtomicFile::write(home.path() / "plain.json", "ours"));
    std::filesystem::create_symlink(elsewhere / "theirs.json", home.path() / "link.json");
    std::filesystem::create_symlink(home.path() / "plain.json", home.path() / "link-to-ours.json");
    // Nothing writes to this pipe, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((home.path() / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::optional<std::string> contents;
        bool said;
    };
    // A link is refused even when it leads to the user's own file. Refusals log one line each,
    // while an absent file stays silent.
    const Case cases[] = {
        {"plain.json", "ours", false},
        {"link.json", std::nullopt, true},
        {"link-to-ours.json", std::nullopt, true},
        {"pipe", std::nullopt, true},
        {"absent.json", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velmora::test::LogCapture log;
        EXPECT_EQ(AtomicFile::readPrivate(home.path() / c.name), c.contents);
        EXPECT_EQ(log.lines().size(), c.said ? 1u : 0u);
    }
}

} // namespace
