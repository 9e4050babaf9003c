/*
 * Checks how the app delegate settles the active profile and writes profile and search settings.
 * The tests put state into the shared KRAPI object or the delegate, call the delegate, and read
 * the outcome back from the API or from a second settings suite opened on the same file. The
 * fixture also collects the text of ActionSheetNotification posts, which shows whether a profile
 * change was announced.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/app/AppDelegateTest.h"

namespace {

// The name is the one the local profile is expected to carry too, so a test can tell the two apart
// by the id 501 but not by the name.
std::shared_ptr<KRProfile> serverProfile() {
    return KRProfile::initWithProfileData(
        fnd::Value{{"profile_id", 501}, {"master", true}, {"alerts_enabled", true}, {"name", "Favorites"}});
}

class AppDelegateProfileTest : public velmora::test::AppDelegateTest {
protected:
    void SetUp() override {
        AppDelegateTest::SetUp();
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "ActionSheetNotification", [this](const fnd::Notification& notification) {
                // A notification whose object is not text is recorded as an empty string, so it
                // still counts as a post.
                posted.push_back(fnd::textValue(notification.object).value_or(""));
            });
    }
    void TearDown() override {
        // The handler captures this and writes into posted, so it has to be gone before the
        // fixture is destroyed.
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        AppDelegateTest::TearDown();
    }

    std::vector<std::string> posted;
};

TEST_F(AppDelegateProfileTest, AGuestAlwaysEndsWithTheLocalProfile) {
    struct Case {
        const char* name;
        std::shared_ptr<KRProfile> before;
        bool signedInAsGuestName;
    };
    // Made once outside the loop, so that the pointer comparison below can show that the profile
    // was kept and not rebuilt.
    const auto local = KRProfile::initLocalProfile();
    const Case cases[] = {
        {"no profile", nullptr, false},
        {"a server profile archived while signed in", serverProfile(), false},
        {"the local profile stays the same object", local, false},
        {"an access level with the user name Guest", serverProfile(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto api = KRAPI::sharedKRAPI();
        api->setActiveProfile(c.before);
        // In the last case the level is 1, yet the user name Guest still has to lead to the local
        // profile in place of 501.
        api->setAccessLevel(c.signedInAsGuestName ? 1 : 0);
        api->saveSettingsValue(c.signedInAsGuestName ? "Guest" : "", "credentials_username");
        app->initilizeProfile();
        const auto after = api->activeProfile();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->profileID(), KRProfile::kLocalProfileID);
        EXPECT_EQ(after->name(), "Favorites");
        if (c.before == local) {
            EXPECT_EQ(after, local);
        }
    }
    EXPECT_TRUE(posted.empty());
}

TEST_F(AppDelegateProfileTest, ASignedInUserLosesTheLocalProfileButKeepsAServerOne) {
    signIn();
    const auto api = KRAPI::sharedKRAPI();
    api->setActiveProfile(KRProfile::initLocalProfile());
    app->initilizeProfile();
    EXPECT_FALSE(api->activeProfile());
    EXPECT_EQ(posted, std::vector<std::string>{"RefreshProfile"});

    const auto server = serverProfile();
    api->setActiveProfile(server);
    app->initilizeProfile();
    EXPECT_EQ(api->activeProfile(), server);
    app->initilizeProfile();
    // The one entry is the RefreshProfile from the first half, as posted is not cleared in
    // between.
    EXPECT_EQ(posted.size(), 1u) << "nothing to refresh when no profile changed";
}

TEST_F(AppDelegateProfileTest, ResetDefaultProfileIsStored) {
    // Starting from 502 makes the stored 0 proof of a reset.
    app->userDefaults()->setObject("lastProfileViewed", 502);
    app->resetDefaultProfile();
    const fnd::SettingsSuite stored(app->userDefaults()->filePath());
    EXPECT_EQ(stored.objectForKey("lastProfileViewed"), fnd::Value(0));
    EXPECT_EQ(stored.objectForKey("widget_profile_id"), fnd::Value(-1));
}

TEST_F(AppDelegateProfileTest, SearchSettingsOfTheMapAreStored) {
    app->setLeadSearchTerm("Zürich & See");
    app->searchOtherSpotsNearbyLatLong({37.5, -122.25}, {{37.5, -122.25}, {0.5, 0.25}});
    const fnd::SettingsSuite stored(app->userDefaults()->filePath());
    EXPECT_EQ(stored.stringForKey("leadSearchTerm"), "Zürich & See");
    EXPECT_EQ(stored.stringForKey("searchLat"), "37.500000");
    EXPECT_EQ(stored.stringForKey("searchLon"), "-122.250000");
    ASSERT_TRUE(stored.dataForKey("searchRegion"));
    // The region is four numbers, two for the centre and two for the span, and four doubles of 8
    // bytes take 32.
    EXPECT_EQ(stored.dataForKey("searchRegion")->size(), 32u);
}

} // namespace
