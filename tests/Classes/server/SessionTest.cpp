/*
 * Checks that a login reply becomes a session with its token, status and user. The session builds
 * the nested user from its own dictionary, and the loosely typed fields of that user are converted
 * on the way in. A missing user and a missing status are handled differently, which callers have
 * to respect.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/Session.h"
#include "Classes/server/Status.h"
#include "Classes/server/User.h"

namespace session_test {

TEST(SessionTest, ReadsTokenStatusAndTheAccount) {
    // Several fields arrive in another type than they are read in: zip 94107 becomes a text,
    // member_id "100042" a number, and the texts "false" and "true" become flags.
    const auto session = Session::initWithDictionary(fnd::Value::parse(R"({
        "status": {"status_code": 0, "status_message": "OK"}, "tl_token": "0123abcd",
        "tl_user": {"tl_username": "tester", "email": "t@example.com", "zip": 94107, "access_level": 1,
                    "active_profile_id": 501, "show_ads": "false", "show_ads_toggle": "true",
                    "member_id": "100042", "default_ads_toggle_state": "1", "messages": ["Hi"]}})"));
    EXPECT_EQ(session->token(), "0123abcd");
    EXPECT_EQ(session->status()->statusCode(), 0);
    const User& user = *session->user();
    EXPECT_EQ(user.username(), "tester");
    EXPECT_EQ(user.emailAddress(), "t@example.com");
    EXPECT_EQ(user.zipCode(), "94107");
    EXPECT_EQ(user.accessLevel(), 1);
    EXPECT_EQ(user.activeProfileId(), 501);
    EXPECT_FALSE(user.showAds());
    EXPECT_TRUE(user.showAdsToggle());
    EXPECT_EQ(user.memberId(), 100042);
    EXPECT_EQ(user.defaultAdsToggleState(), 1);
    ASSERT_TRUE(user.messages());
    EXPECT_EQ(*user.messages(), fnd::Value::parse(R"(["Hi"])"));
}

TEST(SessionTest, MissingAccountIsAnEmptyUserAndANullLevelKeepsItsMark) {
    const auto anonymous = Session::initWithDictionary(fnd::Value::parse(R"({"tl_token": "x"})"));
    ASSERT_TRUE(anonymous->user());
    EXPECT_EQ(anonymous->user()->accessLevel(), 0);
    EXPECT_EQ(anonymous->user()->username(), std::nullopt);
    // Unlike the user, an absent status gives no object, so it has to be checked before use.
    EXPECT_FALSE(anonymous->status());

    // An access level that is sent as null gives -9999, while the absent one above gives 0.
    const auto nullLevel =
        Session::initWithDictionary(fnd::Value::parse(R"({"tl_user": {"access_level": null}})"));
    EXPECT_EQ(nullLevel->user()->accessLevel(), -9999);
}

} // namespace session_test
