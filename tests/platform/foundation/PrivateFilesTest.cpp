#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PrivateFiles.h"
#include "support/ScopedUmask.h"
#include "support/TempHome.h"

using fnd::PrivateFiles;
using velmora::test::permissionsOf;
using velmora::test::ScopedUmask;

namespace private_files_test {

// From one that leaves every right to everyone to one that takes the owner's
// own write right away: what is made must come out the same under each.
struct Mask {
    const char* name;
    mode_t mask;
};
const Mask kMasks[] = {{"permissive umask", 0000}, {"usual umask", 0022}, {"owner-restricting umask", 0277}};

TEST(PrivateFilesTest, NewFoldersAndFilesAreTheOwnersAloneWhateverTheUmask) {
    for (const Mask& m : kMasks) {
        SCOPED_TRACE(m.name);
        velmora::test::TempHome home;
        const auto folder = home.path() / "a" / "b";
        const auto file = folder / "made.bin";
        const auto atomic = home.path() / "c" / "written.json";
        const auto prepared = home.path() / "d" / "observations.sqlite";
        {
            ScopedUmask mask(m.mask);
            ASSERT_TRUE(PrivateFiles::createFolders(folder));
            const int descriptor = PrivateFiles::createFile(file);
            ASSERT_GE(descriptor, 0);
            EXPECT_EQ(::write(descriptor, "x", 1), 1) << "the new file is open for writing";
            ::close(descriptor);
            ASSERT_TRUE(fnd::AtomicFile::write(atomic, "{}"));
            ASSERT_TRUE(PrivateFiles::prepareFile(prepared));
        }
        EXPECT_EQ(permissionsOf(home.path() / "a"), 0700);
        EXPECT_EQ(permissionsOf(folder), 0700);
        EXPECT_EQ(permissionsOf(file), 0600);
        EXPECT_EQ(permissionsOf(atomic.parent_path()), 0700);
        EXPECT_EQ(permissionsOf(atomic), 0600);
        EXPECT_EQ(permissionsOf(prepared.parent_path()), 0700);
        EXPECT_EQ(permissionsOf(prepared), 0600);
        EXPECT_EQ(std::filesystem::file_size(prepared), 0u);
    }
}

TEST(PrivateFilesTest, ExistingFilesAndFoldersAreNarrowedNeverWidened) {
    struct Case {
        const char* name;
        bool folder;
        mode_t before;
        mode_t after;
        bool narrowed;
    };
    const Case cases[] = {
        {"world-readable file", false, 0644, 0600, true},
        {"group-writable file", false, 0664, 0600, true},
        {"private file", false, 0600, 0600, false},
        {"read-only file", false, 0400, 0400, false},
        {"open folder", true, 0755, 0700, true},
        {"folder others may only enter", true, 0711, 0700, true},
        {"private folder", true, 0700, 0700, false},
        {"folder its owner may not write", true, 0500, 0500, false},
    };
    velmora::test::TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = home.path() / c.name;
        if (c.folder) {
            std::filesystem::create_directory(path);
        } else {
            ASSERT_TRUE(fnd::AtomicFile::write(path, "kept"));
        }
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        EXPECT_EQ(PrivateFiles::narrow(path), c.narrowed);
        EXPECT_EQ(permissionsOf(path), static_cast<int>(c.after));
        if (!c.folder) {
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
            EXPECT_TRUE(PrivateFiles::prepareFile(path)) << "an existing file is prepared by narrowing it";
            EXPECT_EQ(permissionsOf(path), static_cast<int>(c.after));
            ::chmod(path.c_str(), 0600);
            EXPECT_EQ(fnd::AtomicFile::read(path), "kept");
        }
        ::chmod(path.c_str(), 0700);
    }
    EXPECT_FALSE(PrivateFiles::narrow(home.path() / "absent"));
}

TEST(PrivateFilesTest, AFileInTheWayIsNoFolder) {
    velmora::test::TempHome home;
    ASSERT_TRUE(fnd::AtomicFile::write(home.path() / "taken", "a file"));
    EXPECT_FALSE(PrivateFiles::createFolders(home.path() / "taken" / "below"));
    EXPECT_FALSE(PrivateFiles::createFolders(home.path() / "taken"));
    const int descriptor = PrivateFiles::createFile(home.path() / "taken");
    const int error = errno;
    EXPECT_EQ(descriptor, -1);
    EXPECT_EQ(error, EEXIST);
}

} // namespace private_files_test
