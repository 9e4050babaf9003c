#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Classes/server/FTWCache.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/net/CachePolicy.h"
#include "platform/net/CachedResponse.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/UrlCache.h"
#include "support/ScopedUmask.h"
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

} // namespace data_home_privacy_test
