#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/FTWCache.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/CacheFile.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/AnalyticsHitStore.h"
#include "platform/kit/PushNotifications.h"
#include "platform/net/CacheKey.h"
#include "platform/net/CachePolicy.h"
#include "platform/net/CachedResponse.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/UrlCache.h"
#include "support/LogCapture.h"
#include "support/ScopedUmask.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"

namespace data_home_privacy_test {

// A short run of everything that writes under the data home, in a home that
// does not exist yet and under a umask that would leave every file open to
// everyone; then every folder must be 0700 and every file 0600.
TEST(DataHomePrivacyTest, EveryFolderAndFileOfAFreshHomeIsTheUsersAlone) {
    const auto parent = velmora::test::TempHome::makeTemporaryFolder("velmora-private-home");
    const auto home = parent / "velmora";
    const auto previousHome = fnd::AppDirectories::home();
    const auto previousUrlCache = net::UrlCache::shared();
    fnd::ScopeGuard restore([&] {
        net::UrlCache::setShared(previousUrlCache);
        fnd::AppDirectories::setHome(previousHome);
        std::error_code ignored;
        std::filesystem::remove_all(parent, ignored);
    });
    velmora::test::ScopedUmask permissive(0000);
    fnd::AppDirectories::setHome(home);

    // The settings suite, with the token and a keyed archive of favourites.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("0123456789abcdef"), "tl_token");
    KRAPIProfileLocalSpots::save({KRSpot::initWithSpotData(KRDataRow(fnd::Value{{"spot_id", 7},
                                                                                {"name", "Jetty"},
                                                                                {"type", 1},
                                                                                {"spot_rank", 1.0},
                                                                                {"provider", 1},
                                                                                {"spot_status", 1}}))});
    ASSERT_TRUE(KRAPI::userDefaults()->synchronize());
    fnd::Device::vendorIdentifier();

    // The caches.
    net::CachedResponse reply;
    reply.url = "http://127.0.0.1/krengine/rest/spot/getSpots";
    reply.body = "{}";
    reply.lifetimeSeconds = 60;
    net::DownloadCache::inCachesFolder("HTTPCache")->storeResponse(reply, net::CacheStoragePolicy::Permanent);
    net::UrlCache::setShared(1 << 20, 1 << 22)->storeCachedResponse(reply);
    FTWCache::setObject("png bytes", "spot-42");

    // The observation database, kept open so that its WAL and shared-memory
    // files are there to be looked at.
    const auto database = fnd::AppDirectories::documents() / "observations.sqlite";
    ASSERT_TRUE(fnd::PrivateFiles::prepareFile(database));
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(connection, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(connection,
                           "PRAGMA journal_mode=WAL; CREATE TABLE observation(spot INTEGER, wind REAL);"
                           "INSERT INTO observation VALUES (7, 12.5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    EXPECT_EQ(velmora::test::permissionsOf(home), 0700);
    std::map<std::string, int> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        const std::string name = entry.path().lexically_relative(home).string();
        const int rights = velmora::test::permissionsOf(entry.path());
        if (entry.is_directory()) {
            EXPECT_EQ(rights, 0700) << name;
        } else {
            EXPECT_EQ(rights, 0600) << name;
            files[name] = rights;
        }
    }
    for (const char* expected : {"Library/Preferences/group.com.velmora.json",
                                 "Library/Caches/FTWCaches/spot-42", "Documents/observations.sqlite",
                                 "Documents/observations.sqlite-wal", "Documents/observations.sqlite-shm"}) {
        EXPECT_TRUE(files.contains(expected)) << expected << " was not written";
    }
    auto filesUnder = [&](const std::string& folder) {
        return std::count_if(files.begin(), files.end(),
                             [&](const auto& file) { return file.first.starts_with(folder); });
    };
    EXPECT_GT(filesUnder("Library/Caches/HTTPCache/"), 0);
    EXPECT_GT(filesUnder("Library/Caches/URLCache/"), 0);
}

constexpr const char* kCachedUrl = "http://127.0.0.1/krengine/rest/spot/getSpots";

// A reply the download cache would hand back for kCachedUrl.
net::CachedResponse cachedReply() {
    net::CachedResponse reply;
    reply.url = net::CacheKey::forUrl(kCachedUrl);
    reply.body = "{}";
    reply.lifetimeSeconds = 60;
    return reply;
}

struct HomeFile {
    // Inside the home.
    std::string planted;
    // What the application would take from it.
    std::string contents;
    // Reads the home as the application does; true when it got the file.
    std::function<bool()> use;
};

// Files of the home that the application reads.
std::vector<HomeFile> filesTheHomeReads() {
    return {
        {"Library/Preferences/group.com.velmora.json", R"({"tl_token": "planted"})",
         [] { return KRAPI::sharedKRAPI()->settingsValueForKey("tl_token").has_value(); }},
        {"Library/Caches/HTTPCache/" + fnd::Md5::hexDigest(cachedReply().url), cachedReply().encode(),
         [] { return net::DownloadCache::sharedCache()->cachedResponse(kCachedUrl).has_value(); }},
    };
}

// A link left in the home (by a careless user, a restore, a script) must
// neither send the application's files elsewhere nor feed it a file from
// elsewhere: folders are refused, and the stores keep nothing on disk; files
// are not read, and the next write replaces the link.
TEST(DataHomePrivacyTest, ALinkPlantedInTheHomeIsNotFollowed) {
    const net::CachedResponse reply = cachedReply();
    const auto previousUrlCache = net::UrlCache::shared();
    fnd::ScopeGuard restoreUrlCache([&] { net::UrlCache::setShared(previousUrlCache); });

    struct Case {
        // Inside the home.
        std::string planted;
        // What the link leads to: a folder, or a file holding this.
        std::optional<std::string> fileContents;
        // Uses the home as the application does; true when it got what the
        // link leads to.
        std::function<bool()> use;
    };
    std::vector<Case> cases = {
        {"Library/Caches/HTTPCache", std::nullopt,
         [&] {
             net::DownloadCache::sharedCache()->storeResponse(reply, net::CacheStoragePolicy::Permanent);
             return false;
         }},
        {"Library/Caches/URLCache", std::nullopt,
         [&] {
             net::UrlCache::setShared(1 << 20, 1 << 22)->storeCachedResponse(reply);
             return false;
         }},
        {"Library/Caches/FTWCaches", std::nullopt,
         [] {
             FTWCache::setObject("png bytes", "spot-42");
             return false;
         }},
        {"Library/Analytics", std::nullopt,
         [] {
             kit::AnalyticsHitStore(kit::AnalyticsHitStore::defaultPath()).save({"client", {}});
             return false;
         }},
        {"Library/Push", std::nullopt,
         [] {
             kit::PushNotifications::shared().deviceToken();
             return false;
         }},
        {"Documents/kestal.cache", "archive from elsewhere",
         [] { return CacheFile::read(CacheFile::pathNamed("kestal.cache")).has_value(); }},
    };
    for (const HomeFile& file : filesTheHomeReads()) {
        cases.push_back({file.planted, file.contents, file.use});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        velmora::test::TempHome home;
        const velmora::test::ScratchFolder elsewhereFolder("velmora-elsewhere");
        const auto& elsewhere = elsewhereFolder.path();
        const auto link = home.path() / c.planted;
        ASSERT_TRUE(fnd::PrivateFiles::createFolders(link.parent_path()));
        const auto target = c.fileContents ? elsewhere / "file" : elsewhere;
        if (c.fileContents) {
            ASSERT_TRUE(fnd::AtomicFile::write(target, *c.fileContents));
            std::filesystem::create_symlink(target, link);
        } else {
            std::filesystem::create_directory_symlink(target, link);
        }
        velmora::test::LogCapture log;

        EXPECT_FALSE(c.use()) << "read through the link";

        if (c.fileContents) {
            EXPECT_EQ(fnd::AtomicFile::read(target), *c.fileContents);
            EXPECT_EQ(std::filesystem::directory_iterator(elsewhere)->path(), target) << "nothing beside it";
        } else {
            EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "written through the link";
        }
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(link.string()) != std::string::npos;
        })) << "the refusal is said";
    }
}

// A file in the home that another user owns was not written by the
// application, whatever it holds: it is not read, as a link is not.
TEST(DataHomePrivacyTest, AFileAnotherUserOwnsInTheHomeIsNotRead) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser to give a file to another user";
    }
    for (const HomeFile& c : filesTheHomeReads()) {
        SCOPED_TRACE(c.planted);
        velmora::test::TempHome home;
        const auto file = home.path() / c.planted;
        ASSERT_TRUE(fnd::PrivateFiles::createFolders(file.parent_path()));
        ASSERT_TRUE(fnd::AtomicFile::write(file, c.contents));
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        velmora::test::LogCapture log;

        EXPECT_FALSE(c.use()) << "another user's file was read";

        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(file.string()) != std::string::npos &&
                   line.find("not a file of this user's") != std::string::npos;
        })) << "the refusal is said";
    }
}

} // namespace data_home_privacy_test
