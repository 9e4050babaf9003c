#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "support/TempHome.h"

using fnd::AtomicFile;

namespace {

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporaryBehind) {
    velmora::test::TempHome home;
    const auto file = home.path() / "new" / "folder" / "data.bin";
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
    EXPECT_EQ(namesIn(home.path()), std::vector<std::string>{"blocked"});
}

TEST(AtomicFileTest, MissingFileReadsAsNothing) {
    velmora::test::TempHome home;
    EXPECT_EQ(AtomicFile::read(home.path() / "absent"), std::nullopt);
    EXPECT_EQ(AtomicFile::read(home.path()), std::nullopt);
    EXPECT_EQ(AtomicFile::modificationDate(home.path() / "absent"), std::nullopt);
}

} // namespace
