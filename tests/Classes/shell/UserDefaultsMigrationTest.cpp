/*
 * Checks how settings move from an older application's suite into the current one: which menu
 * position becomes which menu id, which keys are copied or held back, and how an interrupted run
 * is undone. The suite tests fill the older suite, run the migration through the app or through
 * plan and apply, and compare the result. storedSettings opens the current suite's file anew, so
 * those checks cover what was written to disk and not just the values in memory.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Classes/shell/UserDefaultsMigration.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/app/AppDelegateTest.h"

namespace {

TEST(UserDefaultsMigrationTest, OlderMenuPositionsBecomeMenuIds) {
    struct Case {
        std::int64_t section;
        std::int64_t row;
        bool community;
        std::optional<std::int64_t> menuId;
    };
    // In section 1 the id is the row plus 8, so row 3 gives 11 and row 6, the last one known,
    // gives 14. In section 0 the community flag matters at row 2, which gives 4 with it and 7
    // without. Negative values and positions past the end give an empty optional, written as {}.
    const Case cases[] = {
        {0, 0, false, 3},   {0, 1, false, 5},  {0, 2, true, 4},   {0, 2, false, 7},  {0, 3, false, 7},
        {0, 4, false, {}},  {1, 0, false, 8},  {1, 3, false, 11}, {1, 6, false, 14}, {1, 7, false, {}},
        {1, -1, false, {}}, {2, 0, false, 15}, {2, 1, false, {}}, {3, 0, false, {}}, {-1, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "section " << c.section << " row " << c.row << " community " << c.community);
        EXPECT_EQ(UserDefaultsMigration::menuIdForPosition(c.section, c.row, c.community), c.menuId);
    }
}

class UserDefaultsMigrationSuiteTest : public velmora::test::AppDelegateTest {
protected:
    void SetUp() override {
        AppDelegateTest::SetUp();
        older = fnd::SettingsSuite::named(UserDefaultsMigration::kOlderSuiteName);
        current = app->userDefaults();
    }

    // The older application's suite as it was left on the device.
    void fillOlderSuite(const std::string& apiKey, std::int64_t section, std::int64_t row) {
        // The api_key decides whether the account keys may be copied, and activeSection with
        // activeIndex is the position to convert. The units and sort keys stand for plain settings
        // that don't depend on the account.
        const fnd::Value content = {{"api_key", apiKey},
                                    {"custom_url_prefix", "https://old.example.com/"},
                                    {"tl_token", "older-token-0123456789"},
                                    {"primaryActivity", "Kite"},
                                    {"credentials_username", "rider"},
                                    {"credentials_email_address", "rider@example.com"},
                                    {"userName", "rider"},
                                    {"tl_session_auth_access_level", 1},
                                    {"units_wind_speed", 1},
                                    {"sort_favorite", 2},
                                    {"activeSection", section},
                                    {"activeIndex", row},
                                    {"menuPreviouslyConfigured", true}};
        for (const auto& [key, value] : content.items()) {
            older->setObject(key, value);
        }
        ASSERT_TRUE(older->synchronize());
    }

    // What a restart would read from the suite's file.
    fnd::Value storedSettings() { return fnd::SettingsSuite(current->filePath()).dictionaryRepresentation(); }

    std::shared_ptr<fnd::SettingsSuite> older;
    std::shared_ptr<fnd::SettingsSuite> current;
};

TEST_F(UserDefaultsMigrationSuiteTest, SameApplicationCopiesTheAccountAndTheMenuPositionOnce) {
    // Matching api keys let the account through, and section 1, row 3 converts to menu id 11.
    fillOlderSuite(fnd::AppConfig::apiKey(), 1, 3);
    // Conflicts with the older suite's value of 2, so the test can tell which side wins.
    current->setObject("sort_favorite", 5);
    ASSERT_TRUE(current->synchronize());

    app->migrateUserDefaults();
    const fnd::Value stored = storedSettings();
    // The fallback is an empty Value, so a missing key fails the comparison.
    EXPECT_EQ(stored.value("activeMenuId", fnd::Value()), 11);
    EXPECT_EQ(stored.value("tl_token", fnd::Value()), "older-token-0123456789");
    EXPECT_EQ(stored.value("credentials_username", fnd::Value()), "rider");
    EXPECT_EQ(stored.value("primaryActivity", fnd::Value()), "Kite");
    EXPECT_EQ(stored.value("units_wind_speed", fnd::Value()), 1);
    EXPECT_EQ(stored.value("sort_favorite", fnd::Value()), 5) << "a key the suite has is never overwritten";
    for (const char* key : {"activeIndex", "activeSection", "menuPreviouslyConfigured"}) {
        EXPECT_FALSE(stored.contains(key)) << key;
    }

    // Both changes come after the first run has stored a token in the current suite. The second
    // run must therefore ignore the new key as well as the changed one.
    older->setObject("units_temperature", 1);
    older->setObject("tl_token", "changed-token-0123456789");
    app->migrateUserDefaults();
    EXPECT_FALSE(current->objectForKey("units_temperature")) << "a stored token ends the copying";
    EXPECT_EQ(current->stringForKey("tl_token"), "older-token-0123456789");
}

// A different api_key holds back the account keys and the menu position, while plain settings and
// the api_key itself are still copied. Position 0, 0 would convert to menu id 3, so the missing
// activeMenuId comes from the key mismatch and not from an unknown position.
TEST_F(UserDefaultsMigrationSuiteTest, AnotherApplicationsAccountStaysBehind) {
    fillOlderSuite("another-key", 0, 0);
    app->migrateUserDefaults();
    const fnd::Value stored = storedSettings();
    for (const char* key : {"tl_token", "primaryActivity", "credentials_email_address",
                            "credentials_username", "userName", "tl_session_auth_access_level",
                            "activeMenuId", "activeIndex", "activeSection", "menuPreviouslyConfigured"}) {
        EXPECT_FALSE(stored.contains(key)) << key;
    }
    EXPECT_EQ(stored.value("units_wind_speed", fnd::Value()), 1);
    EXPECT_EQ(stored.value("api_key", fnd::Value()), "another-key");

    // Without a token the copy runs again and adds what is still missing.
    older->setObject("units_temperature", 1);
    app->migrateUserDefaults();
    EXPECT_EQ(current->integerForKey("units_temperature"), 1);
}

TEST_F(UserDefaultsMigrationSuiteTest, AnUnknownMenuPositionWritesNoMenuId) {
    // Row 7 is one past the last known row of section 1. The failed conversion drops only the menu
    // id, and the account is still copied.
    fillOlderSuite(fnd::AppConfig::apiKey(), 1, 7);
    app->migrateUserDefaults();
    EXPECT_FALSE(current->objectForKey("activeMenuId"));
    EXPECT_TRUE(current->objectForKey("tl_token"));
}

TEST_F(UserDefaultsMigrationSuiteTest, AStopBetweenWritesLeavesTheOldStateAndRunsAgain) {
    fillOlderSuite(fnd::AppConfig::apiKey(), 2, 0);
    current->setObject("sort_favorite", 5);
    // The converted menu id replaces a stored one; a stop gives it back.
    current->setObject("activeMenuId", 3);
    ASSERT_TRUE(current->synchronize());
    // Taken right after synchronize, so this one snapshot can be compared with both the file and
    // the suite in memory.
    const fnd::Value before = storedSettings();

    const auto plan =
        UserDefaultsMigration::plan(older->dictionaryRepresentation(), current->dictionaryRepresentation(),
                                    fnd::AppConfig::apiKey(), false);
    // With more than two copies planned, a stop at the second write falls in the middle of the
    // work.
    ASSERT_GT(plan.copies.size(), 2u);
    int writes = 0;
    const bool applied = UserDefaultsMigration::apply(
        plan, *current, [&writes](fnd::SettingsSuite& suite, std::string_view key, const fnd::Value& value) {
            // The first call stores its value, and the second throws before reaching setObject.
            // One change has thus been made that apply must take back, and it reports the
            // exception by returning false.
            if (++writes == 2) {
                throw std::runtime_error("stopped");
            }
            suite.setObject(key, value);
        });
    EXPECT_FALSE(applied);
    EXPECT_EQ(storedSettings(), before) << "the file holds the state from before";
    EXPECT_EQ(current->dictionaryRepresentation(), before) << "and so does the suite in memory";

    // The rollback left no token behind, so this run isn't cut short and finishes the move.
    // Section 2, row 0 converts to 15, which takes the place of the restored 3.
    app->migrateUserDefaults();
    EXPECT_EQ(current->integerForKey("activeMenuId"), 15);
    EXPECT_EQ(storedSettings().value("tl_token", fnd::Value()), "older-token-0123456789");
}

} // namespace
