/*
 * Exercises the shared KRAPI object through its public calls and checks what reaches the settings
 * suite, the response caches and the application services. The fixture installs a recording
 * services object before a test body runs, so alerts and token fetches can be counted instead of
 * shown or performed. Settings are the state that ties most steps together: a value is written
 * through KRAPI or straight into the suite and then read back by another route. Work queued on the
 * main loop has to run before its effects are checked.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/net/CachedResponse.h"
#include "platform/net/DownloadCache.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"

namespace {

// Stands in for the application delegate: records what the facade asks of it.
class RecordingServices : public KRApplicationServices {
public:
    struct Alert {
        std::string title, message, button;
    };
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override {
        alerts.push_back({title, message, button});
    }
    void startSessionTokenFetch() override { ++tokenFetches; }

    std::vector<Alert> alerts;
    int tokenFetches = 0;
};

class KRAPITest : public testing::Test {
protected:
    void SetUp() override {
        services = std::make_shared<RecordingServices>();
        KRApplicationServices::setCurrent(services);
    }
    void TearDown() override {
        // Pending work runs while the recording services are still installed, so a callback left
        // over from the test does not meet the null set on the next line.
        fnd::MainLoop::main().runPending();
        KRApplicationServices::setCurrent(nullptr);
    }

    std::shared_ptr<fnd::SettingsSuite> suite() { return KRAPI::userDefaults(); }

    // Members are built in this order, so the temporary home exists before sharedKRAPI() is
    // called; services stays null until SetUp fills it.
    velmora::test::TempHome home;
    std::shared_ptr<RecordingServices> services;
    std::shared_ptr<KRAPI> api = KRAPI::sharedKRAPI();
};

TEST_F(KRAPITest, CacheLifetimeFollowsTheAutoRefreshIndex) {
    struct Case {
        std::optional<int> index;
        std::int64_t seconds;
        std::size_t assertions;
    };
    // A missing index behaves like index 0 and gives 60 seconds. Both neighbours of the valid
    // range 0 to 6 are tried: -1 and 7 give 0 seconds and one assertion report.
    const Case cases[] = {
        {std::nullopt, 60, 0}, {0, 60, 0},   {1, 120, 0},   {2, 300, 0}, {3, 600, 0},
        {4, 1800, 0},          {5, 3600, 0}, {6, 86400, 0}, {7, 0, 1},   {-1, 0, 1},
    };
    for (const auto& c : cases) {
        if (c.index) {
            api->saveSettingsValue(*c.index, "auto_refresh");
        } else {
            suite()->removeObjectForKey("auto_refresh");
        }
        // Built anew for every case and after the setting is written, so the count covers this
        // lookup alone.
        velmora::test::ReportRecorder recorder;
        EXPECT_EQ(api->secondsToCache(), c.seconds) << "index " << c.index.value_or(-100);
        EXPECT_EQ(recorder.count(), c.assertions);
        if (c.assertions > 0) {
            EXPECT_NE(recorder.reports().front().title.find(" Assert"), std::string::npos);
        }
    }
}

TEST_F(KRAPITest, SettingsReadTheSuiteNotTheBuiltInDictionary) {
    // The built-in 3 is visible in the dictionary from settings(), while settingsValueForKey looks
    // in the suite and finds nothing until a value is saved.
    EXPECT_EQ(api->settings().value("units_wind_speed", 0), 3);
    EXPECT_FALSE(api->settingsValueForKey("units_wind_speed").has_value());

    api->saveSettingsValue(2, "units_wind_speed");
    EXPECT_EQ(api->settingsValueForKey("units_wind_speed"), fnd::Value(2));
    // Flushed at once: a fresh suite over the same file sees it.
    fnd::SettingsSuite reloaded(suite()->filePath());
    EXPECT_EQ(reloaded.integerForKey("units_wind_speed"), 2);
}

TEST_F(KRAPITest, LoadSettingsAnswersYesOnlyAfterTheDictionaryWasSaved) {
    EXPECT_FALSE(api->loadSettings());
    api->saveSettingsValue("someone", "credentials_username");
    EXPECT_FALSE(api->loadSettings());

    // Removing a key is what writes the dictionary to the suite under tl_settings; the plain save
    // above did not, so loadSettings still answered false there.
    api->removeSettingsKey("credentials_username");
    EXPECT_FALSE(api->settingsValueForKey("credentials_username").has_value());
    EXPECT_TRUE(suite()->objectForKey("tl_settings").has_value());
    EXPECT_TRUE(api->loadSettings());
}

TEST_F(KRAPITest, ARemovedBuiltInSettingKeepsItsBuiltInValueInTheDictionary) {
    api->saveSettingsValue(0, "units_wind_speed");
    api->removeSettingsKey("units_wind_speed");
    EXPECT_FALSE(api->settingsValueForKey("units_wind_speed").has_value());
    // The saved 0 does not linger and the key does not vanish: the dictionary returns to the
    // built-in 3. The fallback of -1 would show up if the key were absent.
    EXPECT_EQ(api->settings().value("units_wind_speed", -1), 3);
    const auto stored = suite()->objectForKey("tl_settings");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("units_wind_speed", -1), 3) << "the stored dictionary keeps it too";

    api->saveSettingsValue("someone", "credentials_username");
    api->removeSettingsKey("credentials_username");
    EXPECT_FALSE(api->settings().contains("credentials_username")) << "no built-in value to go back to";
}

// A missing key is tolerated by both calls, which leave two reports between them and throw
// nothing.
TEST_F(KRAPITest, MissingKeyTextsAreReportedAndReadNothing) {
    velmora::test::ReportRecorder recorder;
    EXPECT_FALSE(api->copySettingsValueForKey(std::nullopt).has_value());
    api->removeSettingsKey(std::nullopt);
    EXPECT_EQ(recorder.count(), 2u);
}

TEST_F(KRAPITest, AccessLevelSurvivesThroughTheSettings) {
    api->setAccessLevel(3);
    api->saveAccessLevel();
    // Clears the level in memory, so the 3 checked below can only have come from the settings.
    api->setAccessLevel(0);
    api->setLastKnownAccessLevel();
    EXPECT_EQ(api->accessLevel(), 3u);

    // With no stored level the result must drop to 0; keeping the 3 from the step above would be
    // wrong.
    suite()->removeObjectForKey("tl_session_auth_access_level");
    api->setLastKnownAccessLevel();
    EXPECT_EQ(api->accessLevel(), 0u);
}

TEST_F(KRAPITest, InvalidTokenOnlyReplacesTheTokenThatFailed) {
    struct Case {
        const char* name;
        const char* failedToken;
        int savedAccessLevel;
        bool invalidated;
        bool alertShown;
    };
    // The comparison ignores case, so ABCDEF01 matches the saved abcdef01. A saved access level of
    // 0 still replaces the token and starts a fetch, but the alert appears only in the case with
    // level 2.
    const Case cases[] = {
        {"another token", "0ther", 0, false, false},
        {"same token, other case, guest", "ABCDEF01", 0, true, false},
        {"same token, signed in", "abcdef01", 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services->alerts.clear();
        services->tokenFetches = 0;
        // Written again for every case, because a matching case leaves INVALID_TOKEN behind.
        api->saveSettingsValue("abcdef01", "tl_token");
        api->saveSettingsValue(c.savedAccessLevel, "tl_session_auth_access_level");

        api->invalidTokenDetected(c.failedToken);
        fnd::MainLoop::main().runPending();

        EXPECT_EQ(suite()->stringForKey("tl_token"), c.invalidated ? "INVALID_TOKEN" : "abcdef01");
        EXPECT_EQ(services->tokenFetches, c.invalidated ? 1 : 0);
        // An assertion and not an expectation, since alerts[0] is read below and must exist.
        ASSERT_EQ(services->alerts.size(), c.alertShown ? 1u : 0u);
        if (c.alertShown) {
            EXPECT_EQ(services->alerts[0].title, "Warning");
            EXPECT_EQ(services->alerts[0].message,
                      "Your session has been expired. Please go to settings tab and sign-in, again.");
            EXPECT_EQ(services->alerts[0].button, "OK");
        }
    }
}

TEST_F(KRAPITest, ClearingTheRequestCacheLeavesTheTileCache) {
    auto entry = [](const std::string& url) {
        net::CachedResponse response;
        response.url = url;
        response.statusCode = 200;
        response.body = "x";
        response.lifetimeSeconds = 3600;
        return response;
    };
    auto shared = net::DownloadCache::sharedCache();
    shared->storeResponse(entry("http://a/session"), net::CacheStoragePolicy::Session);
    shared->storeResponse(entry("http://a/permanent"), net::CacheStoragePolicy::Permanent);
    // Stored as permanent, like one of the shared entries, so surviving the clear is due to the
    // separate cache and not to the policy.
    api->mapTileCache()->storeResponse(entry("http://a/tile"), net::CacheStoragePolicy::Permanent);

    api->clearKRAPIRequestCache();

    EXPECT_FALSE(shared->cachedResponse("http://a/session"));
    EXPECT_FALSE(shared->cachedResponse("http://a/permanent"));
    EXPECT_TRUE(api->mapTileCache()->cachedResponse("http://a/tile"));
    // The call under test leaves this entry in place, so the test removes it itself.
    api->mapTileCache()->clearCachedResponses(net::CacheStoragePolicy::Permanent);
}

TEST_F(KRAPITest, SearchDistanceIsOneHundredAndTen) {
    EXPECT_FLOAT_EQ(api->searchDistanceInKM(), 110.0f);
}

} // namespace
