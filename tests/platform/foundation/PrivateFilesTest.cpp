/*
 * Checks against the real file system that new files and folders come out as 0600 and 0700, that
 * existing ones can only lose rights, and that a folder tree is searched for entries that would
 * lead a writer elsewhere. Most cases sit in tables: each row sets up a state in a temporary home,
 * the helper is called, and the permission bits or the returned problem text are compared.
 * SCOPED_TRACE names the row in a failure message.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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
// A umask removes its bits from the requested mode. Under 0277 a plain create with 0600 would give
// 0400, and a folder asked for with 0700 would get 0500, in which its owner could make nothing
// further.
const Mask kMasks[] = {{"permissive umask", 0000}, {"usual umask", 0022}, {"owner-restricting umask", 0277}};

TEST(PrivateFilesTest, NewFoldersAndFilesAreTheOwnersAloneWhateverTheUmask) {
    for (const Mask& m : kMasks) {
        SCOPED_TRACE(m.name);
        velmora::test::TempHome home;
        // Neither level exists yet, so the intermediate folder is created as well and its mode is
        // checked separately below.
        const auto folder = home.path() / "a" / "b";
        const auto file = folder / "made.bin";
        const auto atomic = home.path() / "c" / "written.json";
        const auto prepared = home.path() / "d" / "observations.sqlite";
        {
            // The umask belongs to the whole process, so the changed one is confined to this block
            // and does not reach the checks or the next row.
            ScopedUmask mask(m.mask);
            ASSERT_TRUE(PrivateFiles::createFolders(folder));
            const int descriptor = PrivateFiles::createFile(file);
            ASSERT_GE(descriptor, 0);
            EXPECT_EQ(::write(descriptor, "x", 1), 1) << "the new file is open for writing";
            ::close(descriptor);
            // No folder was made for this file or for the prepared one: both calls are expected to
            // create the missing parent themselves, with private rights.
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
        // Preparing an absent file creates it empty.
        EXPECT_EQ(std::filesystem::file_size(prepared), 0u);
    }
}

TEST(PrivateFilesTest, ExistingFilesAndFoldersAreNarrowedNeverWidened) {
    struct Case {
        const char* name;
        bool folder;
        mode_t before;
        mode_t after;
        // The value narrow() must return: true only if it changed the mode.
        bool narrowed;
    };
    // The expected mode is the old one masked with 0600 for files or 0700 for folders: 0664
    // becomes 0600, while 0400 stays 0400 because a missing owner right is not added.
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
        // Sets the starting mode explicitly, since the one given at creation depends on the umask
        // or on the helper that wrote the file.
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        EXPECT_EQ(PrivateFiles::narrow(path), c.narrowed);
        EXPECT_EQ(permissionsOf(path), static_cast<int>(c.after));
        if (!c.folder) {
            // narrow() has already changed the mode, so the starting mode is restored to give
            // prepareFile() the same input.
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
            EXPECT_TRUE(PrivateFiles::prepareFile(path)) << "an existing file is prepared by narrowing it";
            EXPECT_EQ(permissionsOf(path), static_cast<int>(c.after));
            ::chmod(path.c_str(), 0600);
            // Preparing an existing file must leave its contents alone.
            EXPECT_EQ(fnd::AtomicFile::read(path), "kept");
        }
        ::chmod(path.c_str(), 0700);
    }
    // For a missing path there is nothing to narrow, and the answer is false.
    EXPECT_FALSE(PrivateFiles::narrow(home.path() / "absent"));
}

TEST(PrivateFilesTest, AFileInTheWayIsNoFolder) {
    velmora::test::TempHome home;
    ASSERT_TRUE(fnd::AtomicFile::write(home.path() / "taken", "a file"));
    // The plain file blocks creation both as a parent on the way and, in the next check, as the
    // final folder itself.
    EXPECT_FALSE(PrivateFiles::createFolders(home.path() / "taken" / "below"));
    EXPECT_FALSE(PrivateFiles::createFolders(home.path() / "taken"));
    const int descriptor = PrivateFiles::createFile(home.path() / "taken");
    // Saved right away, because later calls, including those inside the assertions, may overwrite
    // errno.
    const int error = errno;
    EXPECT_EQ(descriptor, -1);
    // createFile() only makes new files; it does not open one that is already there.
    EXPECT_EQ(error, EEXIST);
}

// A library that keeps its own files below a folder of the home (a shader
// cache: hashed folders of entries and an index it maps for writing) follows
// whatever it finds there; anything that could lead its writes out of the
// folder, or into another user's file, is found however deep it lies.
TEST(PrivateFilesTest, WhatCouldLeadAWriterOutOfAFoldersTreeIsFound) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Alters the healthy tree in one way. The expected problem is a fragment of the message,
        // or null where none must be reported.
        std::function<void(const fs::path& cache, const fs::path& outside)> plant;
        const char* problem;
    };
    const Case cases[] = {
        {"nothing planted", [](const fs::path&, const fs::path&) {}, nullptr},
        {"its folder a link",
         [](const fs::path& cache, const fs::path& outside) {
             // A link cannot be created over an existing path, so the real folder goes first.
             fs::remove_all(cache);
             fs::create_directory_symlink(outside, cache);
         },
         "cache is a link"},
        {"a folder of entries a link",
         [](const fs::path& cache, const fs::path& outside) {
             fs::create_directory_symlink(outside, cache / "b7");
         },
         "b7 is a link"},
        {"the index a link to a file elsewhere",
         [](const fs::path& cache, const fs::path& outside) {
             fs::remove(cache / "index");
             fs::create_symlink(outside / "kept.txt", cache / "index");
         },
         "index is a link"},
        {"the index another name of a file elsewhere",
         [](const fs::path& cache, const fs::path& outside) {
             fs::remove(cache / "index");
             // A hard link looks like any plain file by type; only the number of names the file
             // has gives it away.
             fs::create_hard_link(outside / "kept.txt", cache / "index");
         },
         "index has another name"},
        {"a folder others may write in",
         [](const fs::path& cache, const fs::path&) {
             // Adds to the existing rights, so the private 0700 becomes 0702.
             fs::permissions(cache / "42", fs::perms::others_write, fs::perm_options::add);
         },
         "other users may write in"},
        {"a pipe",
         [](const fs::path& cache, const fs::path&) {
             ASSERT_EQ(::mkfifo((cache / "42" / "pipe").c_str(), 0600), 0);
         },
         "pipe is neither a folder nor a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velmora::test::TempHome home;
        const auto outside = home.path() / "outside";
        const auto tree = home.path() / "shaders";
        const auto cache = tree / "cache";
        // Everything is built with private rights first, so the planted change is the only thing
        // there is to find.
        ASSERT_TRUE(PrivateFiles::createFolders(cache / "42"));
        ASSERT_TRUE(PrivateFiles::createFolders(outside));
        ASSERT_TRUE(fnd::AtomicFile::write(cache / "42" / "928254783edbc6570e", "compiled"));
        ASSERT_TRUE(fnd::AtomicFile::write(cache / "index", std::string(64, '\0')));
        ASSERT_TRUE(fnd::AtomicFile::write(outside / "kept.txt", "someone's"));
        c.plant(cache, outside);

        // The search starts one level above the cache, so the cache folder itself being a link is
        // found as well as a pipe two levels further down.
        const auto problem = PrivateFiles::treeProblem(tree);

        if (!c.problem) {
            EXPECT_FALSE(problem) << *problem;
        } else {
            // Substituting "none" lets an unexpectedly empty result fail with a readable message
            // instead of reading an empty optional.
            EXPECT_NE(problem.value_or("none").find(c.problem), std::string::npos)
                << problem.value_or("none");
        }
    }
}

} // namespace private_files_test
