/*
 * Checks how the app saves, loads and deletes its disk cache. The tests put an alert device and a
 * profile on the shared KRAPI object, let the app write or read "kestal.cache" in the documents
 * directory, and look at KRAPI again. That object is still in use after restart(), so a test must
 * change its state by hand between save and load, or old values would pass for loaded ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRProfile.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "support/app/AppDelegateTest.h"
#include "support/app/ReportRecorder.h"

namespace {

std::shared_ptr<KRAlertDevice> alertDevice(std::uint64_t id) {
    return KRAlertDevice::initWithAlertDeviceData(
        fnd::Value{{"alerts_enabled", true}, {"id", id}, {"max_message_count", 200}, {"message_count", 17}});
}

std::shared_ptr<KRProfile> tripProfile() {
    return KRProfile::initWithProfileData(fnd::Value{
        {"profile_id", 502}, {"master", false}, {"alerts_enabled", false}, {"name", "North Sea Trip"}});
}

std::filesystem::path diskCachePath() {
    return fnd::AppDirectories::documents() / "kestal.cache";
}

// Matches by prefix, here "kestal.cache.corrupt-", so the rest of the name is free to vary.
// Directory order is unspecified, so callers should rely on the number of paths and not on their
// positions.
std::vector<std::filesystem::path> filesAsideOf(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(path.filename().string() + ".corrupt-")) {
            aside.push_back(entry.path());
        }
    }
    return aside;
}

using AppDelegateDiskCacheTest = velmora::test::AppDelegateTest;

TEST_F(AppDelegateDiskCacheTest, AlertDeviceAndActiveProfileOutliveALaunch) {
    const auto api = KRAPI::sharedKRAPI();
    api->setIphoneAlertDevice(alertDevice(3001));
    api->setActiveProfile(tripProfile());
    app->saveDiskCache();
    ASSERT_TRUE(std::filesystem::exists(diskCachePath()));

    // Both values are overwritten before the load, so 3001 and 502 can come back only from the
    // file.
    api->setIphoneAlertDevice(nullptr);
    api->setActiveProfile(KRProfile::initLocalProfile());
    restart();
    ASSERT_TRUE(app->loadDiskCache());
    ASSERT_TRUE(api->iphoneAlertDevice());
    EXPECT_EQ(api->iphoneAlertDevice()->deviceID(), 3001u);
    EXPECT_EQ(api->iphoneAlertDevice()->messageCount(), 17u);
    ASSERT_TRUE(api->activeProfile());
    EXPECT_EQ(api->activeProfile()->profileID(), 502u);
    EXPECT_EQ(api->activeProfile()->name(), "North Sea Trip");

    // A device the session already brought is kept; the archived profile,
    // none included, always replaces the active one.
    api->setIphoneAlertDevice(alertDevice(4242));
    api->setActiveProfile(nullptr);
    app->saveDiskCache();
    // Memory holds profile 502 while the file holds none, so the null seen after the load proves
    // that an absent profile is applied too.
    api->setActiveProfile(tripProfile());
    ASSERT_TRUE(app->loadDiskCache());
    EXPECT_EQ(api->iphoneAlertDevice()->deviceID(), 4242u);
    EXPECT_FALSE(api->activeProfile());
}

TEST_F(AppDelegateDiskCacheTest, NoFileLeavesTheStateAndResetDeletesIt) {
    const auto api = KRAPI::sharedKRAPI();
    const auto local = KRProfile::initLocalProfile();
    api->setActiveProfile(local);
    velmora::test::ReportRecorder recorder;
    EXPECT_FALSE(app->loadDiskCache());
    // Compares pointers: the very same profile object must still be active, not an equal copy.
    EXPECT_EQ(api->activeProfile(), local);

    api->setIphoneAlertDevice(alertDevice(3001));
    app->saveDiskCache();
    app->resetDiskCache();
    EXPECT_FALSE(std::filesystem::exists(diskCachePath()));
    // A second reset finds no file, and the recorder's zero at the end shows that this is not
    // reported as an error.
    app->resetDiskCache();
    api->setIphoneAlertDevice(nullptr);
    EXPECT_FALSE(app->loadDiskCache());
    EXPECT_FALSE(api->iphoneAlertDevice()) << "after sign-out the next launch has no archived device";
    EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(AppDelegateDiskCacheTest, ACorruptFileIsReportedMovedAsideAndReplaced) {
    const auto api = KRAPI::sharedKRAPI();
    const auto local = KRProfile::initLocalProfile();
    api->setActiveProfile(local);
    // The third text is well-formed JSON and must still be refused, so parsing alone does not make
    // a file acceptable.
    for (const char* bytes : {"{not an archive", "", "{\"$archive\": 3}"}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(fnd::AtomicFile::write(diskCachePath(), bytes));
        // A new recorder for each pass keeps the expected count at 1 instead of adding up over the
        // loop.
        velmora::test::ReportRecorder recorder;
        EXPECT_FALSE(app->loadDiskCache());
        EXPECT_EQ(
            recorder.countContaining("Exception on loading cache from filesystem. Caught CorruptArchive"),
            1u);
        EXPECT_EQ(api->activeProfile(), local) << "the state stays as it was";
        EXPECT_FALSE(std::filesystem::exists(diskCachePath()));
    }
    // Three passes must leave three files, so each needs its own name; a reused name would
    // overwrite earlier evidence and give a smaller count.
    EXPECT_EQ(filesAsideOf(diskCachePath()).size(), 3u);

    app->saveDiskCache();
    EXPECT_TRUE(app->loadDiskCache()) << "the next save makes a good file again";
}

} // namespace
