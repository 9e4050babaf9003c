/*
 * Checks that the application's data home and the folders in it stay private to the current user.
 * Each test builds a real folder tree with chosen rights, owners or links, points AppDirectories
 * at it through TempHome or HomeAt, and then compares rights, log lines and the reason for a
 * refusal. Two outcomes are kept apart: a home others can merely read is narrowed to its owner,
 * while one that others could change is refused and left as it was. The home is process-wide
 * state, so scopes put it back, and the order of the local variables decides what is undone first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/ScopeGuard.h"
#include "support/LogCapture.h"
#include "support/ScopedUmask.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"

using fnd::AppDirectories;
using velmora::test::permissionsOf;

namespace app_directories_test {

// Points the application at `home` for the length of the scope.
class HomeAt {
public:
    // The old home is read in the initializer list, before the body replaces it.
    explicit HomeAt(const std::filesystem::path& home) : previous_(AppDirectories::home()) {
        AppDirectories::setHome(home);
    }
    ~HomeAt() { AppDirectories::setHome(previous_); }
    // A copy would restore the old home a second time, perhaps while another scope is still using
    // its own.
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    std::filesystem::path previous_;
};

// Counts lines, not occurrences: a line that names the text twice still counts once.
long linesMentioning(const std::vector<std::string>& lines, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(AppDirectoriesTest, AFreshHomeAndItsFoldersAreTheUsersAlone) {
    const velmora::test::ScratchFolder parentFolder("velmora-fresh");
    const auto& parent = parentFolder.path();
    const auto home = parent / "data" / "velmora";
    // With an empty umask nothing is masked off new folders, so 0700 below can only come from the
    // rights AppDirectories asks for itself. Under a umask of 0077 the test would pass even if it
    // asked for 0777.
    velmora::test::ScopedUmask permissive(0000);
    HomeAt at(home);

    AppDirectories::documents();
    AppDirectories::caches();
    AppDirectories::preferences();

    // The missing folder above the home is in the list too, since it is made on the way and must
    // be just as private.
    for (const auto& folder : {parent / "data", home, home / "Documents", home / "Library",
                               home / "Library" / "Caches", home / "Library" / "Preferences"}) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(permissionsOf(folder), 0700);
    }
}

TEST(AppDirectoriesTest, AnOpenHomeIsNarrowedOnceWithALineAndNeverWidened) {
    struct Case {
        const char* name;
        mode_t before;
        mode_t after;
        long lines;
    };
    // Narrowing drops the rights of group and others and adds none for the owner: 0755 & 0700 is
    // 0700, while 0500 & 0700 stays 0500. A line is expected only where the rights change.
    const Case cases[] = {
        {"readable by everyone", 0755, 0700, 1},
        {"readable by the group", 0750, 0700, 1},
        {"private already", 0700, 0700, 0},
        {"not even writable by its owner", 0500, 0500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velmora::test::TempHome existing;
        ASSERT_EQ(::chmod(existing.path().c_str(), c.before), 0);
        // The capture starts after the chmod and ends with the case, so each count covers one
        // folder only.
        velmora::test::LogCapture log;

        EXPECT_EQ(AppDirectories::home(), existing.path());
        EXPECT_EQ(permissionsOf(existing.path()), static_cast<int>(c.after));
        // The first call has already narrowed the folder; this one must find nothing to do and add
        // no line.
        AppDirectories::home();
        EXPECT_EQ(linesMentioning(log.lines(), existing.path().string()), c.lines)
            << "once, not at every use";
        ::chmod(existing.path().c_str(), 0700);
    }
}

TEST(AppDirectoriesTest, FoldersLeftOpenByAnEarlierVersionAreNarrowedToo) {
    velmora::test::TempHome existing;
    const auto preferences = existing.path() / "Library" / "Preferences";
    std::filesystem::create_directories(preferences);
    // The rights are set outright because create_directories applies the umask, which could have
    // made the folders private already and left nothing to test.
    for (const auto& folder : {existing.path() / "Library", preferences}) {
        ::chmod(folder.c_str(), 0755);
    }
    AppDirectories::preferences();
    // Only the innermost folder was asked for, yet the one above it is narrowed as well.
    EXPECT_EQ(permissionsOf(existing.path() / "Library"), 0700);
    EXPECT_EQ(permissionsOf(preferences), 0700);
}

// Another local user could have made these folders, or filled them: the
// settings file there would bring that user's session into this one's.
TEST(AppDirectoriesTest, AHomeAnotherUserOwnsOrMayWriteInIsRefusedUntouched) {
    struct Case {
        const char* name;
        // Makes the home of `fresh` what the case needs; returns the home.
        std::function<std::filesystem::path(const std::filesystem::path& fresh)> prepare;
        std::string reason;
    };
    // Rights of 01777 are refused here although a sticky folder is accepted above a home: the
    // sticky bit keeps others from removing or renaming what they don't own, but not from adding
    // files of their own.
    const Case cases[] = {
        {"another user's",
         [](const std::filesystem::path& fresh) {
             // Only the superuser can give a folder away; anyone else finds
             // one of the superuser's.
             if (::geteuid() != 0) {
                 return std::filesystem::path("/");
             }
             EXPECT_EQ(::chown(fresh.c_str(), 65534, 65534), 0);
             return fresh;
         },
         "another user"},
        {"writable by the group",
         [](const std::filesystem::path& fresh) {
             ::chmod(fresh.c_str(), 0770);
             return fresh;
         },
         "other users may write"},
        {"a shared temporary folder",
         [](const std::filesystem::path& fresh) {
             ::chmod(fresh.c_str(), 01777);
             return fresh;
         },
         "other users may write"},
        {"a link inside it",
         [](const std::filesystem::path& fresh) {
             const auto elsewhere = velmora::test::TempHome::makeTemporaryFolder("velmora-elsewhere");
             std::filesystem::create_directory_symlink(elsewhere, fresh / "Documents");
             return fresh;
         },
         "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fresh = velmora::test::TempHome::makeTemporaryFolder("velmora-refused");
        // Declared before the HomeAt, so it runs after it: the old home is back in place before
        // this folder is deleted.
        fnd::ScopeGuard removeFresh([fresh] {
            std::error_code ignored;
            // The link's target must be looked up first, because remove_all on the home deletes
            // the link itself and not the folder it leads to.
            if (std::filesystem::is_symlink(fresh / "Documents")) {
                std::filesystem::remove_all(std::filesystem::read_symlink(fresh / "Documents"), ignored);
            }
            std::filesystem::remove_all(fresh, ignored);
        });
        const auto home = c.prepare(fresh);
        // Taken after the case has set its rights and before AppDirectories sees the home, so any
        // later change is its doing.
        const int rightsBefore = permissionsOf(home);
        velmora::test::LogCapture log;
        HomeAt at(home);

        const auto reason = AppDirectories::unusableHomeReason();

        ASSERT_TRUE(reason.has_value());
        EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
        EXPECT_GE(linesMentioning(log.lines(), "cannot hold the application's data"), 1);
        EXPECT_EQ(permissionsOf(home), rightsBefore) << "neither narrowed nor widened";
        // Two cases can't be checked for emptiness: the root folder is never empty, and the link
        // case has its own link inside.
        if (home == fresh && c.reason != "link") {
            EXPECT_TRUE(std::filesystem::is_empty(home)) << "nothing made inside";
        }
    }
}

// Whoever may change a folder above the home can swap the home between two
// launches for one of theirs; a folder of the user's own, or a sticky one
// like /tmp, protects what lies in it.
TEST(AppDirectoriesTest, AHomeBelowAFolderOthersMayChangeIsRefused) {
    // One case describes a chain of folders. For {0700, 0777} the temporary folder gets 0777,
    // "level1" inside it gets 0700, and the home is to lie in "level1".
    struct Case {
        const char* name;
        // The rights of the folders above the home, nearest first.
        std::vector<mode_t> above;
        bool usable;
        // Folders between those and the home, still to be made.
        std::filesystem::path toMake = {};
    };
    const Case cases[] = {
        {"the user's own folder", {0755}, true},
        {"a folder others may write in", {0777}, false},
        {"a folder the group may write in", {0775}, false},
        {"a sticky folder of the user's", {01777}, true},
        {"two levels up, behind a folder of the user's", {0700, 0777}, true},
        {"a folder others may write in, with folders still to be made", {0777}, false, "data/apps"},
        {"the user's own folder, with folders still to be made", {0755}, true, "data/apps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto top = velmora::test::TempHome::makeTemporaryFolder("velmora-above");
        fnd::ScopeGuard removeTop([top] {
            std::error_code ignored;
            std::filesystem::permissions(top, std::filesystem::perms::owner_all, ignored);
            std::filesystem::remove_all(top, ignored);
        });
        // The farthest folder is `top` itself, the nearest the home's parent.
        std::filesystem::path parent = top;
        // Starts at 1 because the temporary folder already stands for one entry; a case with a
        // single entry makes no further folder.
        for (std::size_t level = 1; level < c.above.size(); ++level) {
            parent /= "level" + std::to_string(level);
            std::filesystem::create_directory(parent);
        }
        std::filesystem::path at = parent;
        // Walks upwards from the home's parent, which matches the nearest-first order of the list.
        // An explicit chmod is needed because the umask would strip write rights from a new
        // folder.
        for (const mode_t rights : c.above) {
            ASSERT_EQ(::chmod(at.c_str(), rights), 0);
            at = at.parent_path();
        }
        // An empty toMake adds nothing, giving parent/velmora; "data/apps" gives
        // parent/data/apps/velmora, whose two middle folders don't exist yet.
        const auto home = parent / c.toMake / "velmora";
        velmora::test::LogCapture log;
        HomeAt homeAt(home);

        const auto reason = AppDirectories::unusableHomeReason();

        EXPECT_EQ(!reason.has_value(), c.usable) << reason.value_or("usable");
        if (!c.usable) {
            ASSERT_TRUE(reason);
            // Even when "data/apps" is missing, the reason names the nearest folder that exists,
            // since that is where others could put their own in its place.
            EXPECT_NE(reason->find("other users may write in the folder " + parent.string() + " above it"),
                      std::string::npos)
                << *reason;
            EXPECT_TRUE(std::filesystem::is_empty(parent)) << "nothing made, not even the home";
        }
    }
}

// Another user who owns the folder above the home may change it as they
// like, whatever its rights say.
TEST(AppDirectoriesTest, AHomeBelowAnotherUsersFolderIsRefused) {
    // Only the superuser can give a folder away.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser to give a folder to another user";
    }
    const auto top = velmora::test::TempHome::makeTemporaryFolder("velmora-theirs");
    fnd::ScopeGuard removeTop([top] {
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
    });
    // With 0755 neither group nor others may write, so ownership is the only ground left for
    // refusing.
    ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
    ASSERT_EQ(::chown(top.c_str(), 65534, 65534), 0);
    velmora::test::LogCapture log;
    HomeAt homeAt(top / "velmora");

    const auto reason = AppDirectories::unusableHomeReason();

    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("the folder " + top.string() + " above it belongs to another user"),
              std::string::npos)
        << *reason;
}

// A link as the home leads elsewhere: the folders above where it leads
// count as well as those above the link.
TEST(AppDirectoriesTest, AHomeThatIsALinkIsCheckedWhereItLeads) {
    const auto mine = velmora::test::TempHome::makeTemporaryFolder("velmora-link");
    const auto shared = velmora::test::TempHome::makeTemporaryFolder("velmora-shared-parent");
    // Both folders are listed because removing the first deletes only the link in it, not what the
    // link leads to.
    fnd::ScopeGuard remove([mine, shared] {
        std::error_code ignored;
        std::filesystem::remove_all(mine, ignored);
        std::filesystem::remove_all(shared, ignored);
    });
    // The target is the user's own and gets 0700, so it gives no cause for refusal itself; its
    // parent with 0777 does.
    std::filesystem::create_directory(shared / "velmora");
    ::chmod((shared / "velmora").c_str(), 0700);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    std::filesystem::create_directory_symlink(shared / "velmora", mine / "velmora");
    velmora::test::LogCapture log;
    HomeAt homeAt(mine / "velmora");

    const auto reason = AppDirectories::unusableHomeReason();

    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(shared.string()), std::string::npos) << *reason;
}

// A store's folder inside the home is checked at every level as the home's
// own folders are: a link anywhere on the way is not followed.
TEST(AppDirectoriesTest, AStoresFolderBehindALinkIsRefused) {
    struct Case {
        const char* name;
        // A function rather than a path, so that the request is made inside the loop, once that
        // case's home and link are in place.
        std::function<std::optional<std::filesystem::path>()> folder;
        // Inside the home: where the link is planted.
        std::filesystem::path planted;
    };
    const Case cases[] = {
        {"a folder on the way", [] { return AppDirectories::cachesFolder("BaseMapTiles/v2/Map@2x/3/4"); },
         "Library/Caches/BaseMapTiles/v2"},
        {"inside the library", [] { return AppDirectories::libraryFolder("Push"); }, "Library/Push"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velmora::test::TempHome home;
        const velmora::test::ScratchFolder elsewhereFolder("velmora-elsewhere");
        const auto& elsewhere = elsewhereFolder.path();
        // Everything above the link is a real folder, which leaves the link as the only obstacle.
        // In the first case "v2" is the link and the request goes three levels below it.
        std::filesystem::create_directories(home.path() / c.planted.parent_path());
        std::filesystem::create_directory_symlink(elsewhere, home.path() / c.planted);
        velmora::test::LogCapture log;

        EXPECT_EQ(c.folder(), std::nullopt);
        EXPECT_EQ(c.folder(), std::nullopt) << "and again, remembered";
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing made where the link leads";
        // Two refused requests, one line: the second answer comes without another report.
        EXPECT_EQ(linesMentioning(log.lines(), "cannot hold the application's data"), 1);
    }
    // The same request succeeds in a new home, so a remembered refusal must not carry over from
    // one home to the next.
    velmora::test::TempHome home;
    const auto made = AppDirectories::cachesFolder("BaseMapTiles/v2/Map@2x/3/4");
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, home.path() / "Library" / "Caches" / "BaseMapTiles" / "v2" / "Map@2x" / "3" / "4");
    EXPECT_EQ(permissionsOf(*made), 0700);
    // A relative name with ".." would climb from Caches to its neighbour Preferences, so it is
    // refused even in a sound home.
    EXPECT_EQ(AppDirectories::cachesFolder("../Preferences"), std::nullopt) << "nothing outside the caches";
}

TEST(AppDirectoriesTest, AHomeOfTheUsersOwnIsUsable) {
    velmora::test::TempHome home;
    EXPECT_EQ(AppDirectories::unusableHomeReason(), std::nullopt);
    // Once the check has answered, the folders it vouches for are there to be used.
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "Library" / "Preferences"));
}

} // namespace app_directories_test
