/*
 * Exercises sign-up, account changes and password reset through the server's member calls. The
 * helpers send the requests under a given session token, and the tests check the effect from a
 * second side, either by asking the session service who the token belongs to or by looking into
 * the account store. Refused requests come before the successful update, so that the account can
 * be shown to be untouched by them. The token matters throughout: an unknown one is refused even
 * when the other fields are right.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "StandinRest.h"
#include "platform/foundation/AppConfig.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/MemberService.h"

namespace member_service_test {

using standin::Envelope;
using standin::MemberService;
using standin_rest::Params;
using standin_rest::statusOf;

// An account that exists before the tests run, with the password below; the update test changes
// both.
constexpr const char* kRider = "rider@example.com";
constexpr const char* kRiderPassword = "offshore-2014";

class MemberServiceTest : public standin_rest::SignedInTest {
protected:
    nlohmann::json signUp(const std::string& token, const std::string& email, const std::string& password) {
        return withToken(
            token, "member", "addMember",
            {{"email", email}, {"password", password}, {"newsletter", "true"}, {"activity", "Kite"}});
    }

    nlohmann::json update(const std::string& token, const std::string& user, const std::string& password,
                          const std::string& newUser, const std::string& newPassword) {
        return withToken(token, "member", "updateAccount",
                         {{"tl_username", user},
                          {"tl_password", password},
                          {"tl_username_new", newUser},
                          {"tl_password_new", newPassword}});
    }

    // Reads the account from the session service rather than from the member reply, which shows
    // what the server remembers for the token.
    nlohmann::json sessionUser(const std::string& token) {
        return withToken(token, "session", "checkToken",
                         {{"tl_apikey", fnd::AppConfig::apiKey()}})["tl_user"];
    }
};

TEST_F(MemberServiceTest, SignUpMakesAnAccountSignedInOnTheToken) {
    // Six letters of two UTF-8 bytes each. Together with the refused five-letter password below,
    // which has ten bytes, this shows that the minimum of six counts characters; a count of bytes
    // would let both in.
    auto created = signUp(guestToken(), "new.rider@example.com", "äöüäöü");
    ASSERT_EQ(statusOf(created), Envelope::success) << "six letters, twelve bytes";
    EXPECT_EQ(created["tl_user"]["access_level"], 1);
    EXPECT_EQ(created["tl_user"]["tl_username"], "new.rider@example.com");
    EXPECT_FALSE(created["tl_user"]["member_id"].get<std::string>().empty());
    // No authUser call came in between, so the sign-up itself must have turned the guest session
    // into a member's.
    EXPECT_EQ(sessionUser(guestToken()), created["tl_user"]);
    // The new account signs in like the seeded ones, on another session.
    const auto signedIn = withToken(session().issueToken(), "session", "authUser",
                                    {{"tl_apikey", fnd::AppConfig::apiKey()},
                                     {"tl_user", "new.rider@example.com"},
                                     {"tl_pass", "äöüäöü"}});
    ASSERT_EQ(statusOf(signedIn), Envelope::success);
    EXPECT_EQ(signedIn["tl_user"], created["tl_user"]);

    struct Case {
        const char* name;
        std::string token;
        const char* email;
        const char* password;
        int status;
    };
    // One guest token serves all the refusals but the last, so any of them that signed it in by
    // mistake would show in the access level checked afterwards.
    const std::string fresh = session().issueToken();
    for (const Case& refused :
         {Case{"taken", fresh, kRider, "long enough", MemberService::duplicateAccount},
          Case{"a member's e-mail beside another user name", fresh, "tester@example.com", "long enough",
               MemberService::duplicateAccount},
          Case{"taken, in other letters and with blanks", fresh, " Rider@Example.COM ", "long enough",
               MemberService::duplicateAccount},
          Case{"no at sign", fresh, "rider.example.com", "long enough", MemberService::invalidEmail},
          Case{"nothing before the at", fresh, "@example.com", "long enough", MemberService::invalidEmail},
          Case{"two at signs", fresh, "a@b@example.com", "long enough", MemberService::invalidEmail},
          Case{"five characters", fresh, "five@example.com", "äöüäö", MemberService::invalidPassword},
          Case{"unknown token", "0123456789abcdef0123456789abcdef", "other@example.com", "long enough",
               Envelope::invalidToken}}) {
        SCOPED_TRACE(refused.name);
        EXPECT_EQ(statusOf(signUp(refused.token, refused.email, refused.password)), refused.status);
    }
    EXPECT_EQ(sessionUser(fresh)["access_level"], 0) << "a refused sign-up leaves a guest";
    // The short password came with an otherwise usable address, so this shows that the refusal
    // happened without storing the account.
    EXPECT_FALSE(session().accounts().hasAccount("five@example.com"));
}

TEST_F(MemberServiceTest, UpdateAccountRenamesTheAccountAndKeepsItsSessions) {
    const std::string token = session().issueToken();
    // Signs in through the session object without a password, which gives the test a member's
    // token that is older than the rename.
    ASSERT_TRUE(session().signIn(token, kRider));
    // Occupies the address that the last refused case tries to move to.
    ASSERT_EQ(statusOf(signUp(session().issueToken(), "taken@example.com", "long enough")),
              Envelope::success);

    struct Case {
        const char* name;
        const char* user;
        const char* password;
        const char* newUser;
        const char* newPassword;
        int status;
    };
    // Apart from the fault it is named for, each case is a valid update. The literal 3 and 4 tell
    // an unknown user from a wrong password.
    for (const Case& refused :
         {Case{"unknown user", "nobody@example.com", kRiderPassword, "a@example.com", "new-pass", 3},
          Case{"wrong password", kRider, "guess", "a@example.com", "new-pass", 4},
          Case{"new e-mail invalid", kRider, kRiderPassword, "rider", "new-pass",
               MemberService::invalidEmail},
          Case{"new password short", kRider, kRiderPassword, "a@example.com", "12345",
               MemberService::invalidPassword},
          Case{"new e-mail taken", kRider, kRiderPassword, "taken@example.com", "new-pass",
               MemberService::emailTaken}}) {
        SCOPED_TRACE(refused.name);
        EXPECT_EQ(
            statusOf(update(token, refused.user, refused.password, refused.newUser, refused.newPassword)),
            refused.status);
    }
    // Had one of the refusals changed the name or the password in part, the old pair would no
    // longer match.
    EXPECT_TRUE(session().accounts().passwordMatches(kRider, kRiderPassword));

    ASSERT_EQ(statusOf(update(token, kRider, kRiderPassword, "rider@velmora.example", "new-pass")),
              Envelope::success);
    EXPECT_FALSE(session().accounts().hasAccount(kRider));
    EXPECT_TRUE(session().accounts().passwordMatches("rider@velmora.example", "new-pass"));
    // The token was signed in under the old name. It must now show the new one with the same
    // member number, so the rename changes the account in place instead of making another.
    const auto user = sessionUser(token);
    EXPECT_EQ(user["tl_username"], "rider@velmora.example");
    EXPECT_EQ(user["email"], "rider@velmora.example");
    EXPECT_EQ(user["member_id"], "100044") << "the same account";
    // Uses the new credentials, which are right by now, so the token is the only reason left to
    // refuse.
    EXPECT_EQ(statusOf(update("0123456789abcdef0123456789abcdef", "rider@velmora.example", "new-pass",
                              "b@example.com", "new-pass")),
              Envelope::invalidToken);
}

TEST_F(MemberServiceTest, PasswordResetKnowsItsUsers) {
    auto reset = withToken(guestToken(), "member", "sendPasswordResetToken", {{"tl_username", kRider}});
    ASSERT_EQ(statusOf(reset), Envelope::success);
    // The message is searched for the address only, which leaves its wording free to change.
    EXPECT_NE(reset["status"]["status_message"].get<std::string>().find(kRider), std::string::npos);
    EXPECT_EQ(statusOf(withToken(guestToken(), "member", "sendPasswordResetToken",
                                 {{"tl_username", "nobody@example.com"}})),
              MemberService::unknownUser);
    // The user exists here, so it is the unknown token that decides the answer.
    EXPECT_EQ(statusOf(withToken("0123456789abcdef0123456789abcdef", "member", "sendPasswordResetToken",
                                 {{"tl_username", kRider}})),
              Envelope::invalidToken);
}

} // namespace member_service_test
