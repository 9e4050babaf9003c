#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/GeneratedAccountCredentials.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KestalAPISessionAuthUserOperation.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/SessionService.h"

namespace auth_user_test {

using Events = std::vector<std::string>;

class KestalAPISessionAuthUserOperationTest : public velmora::test::SessionOperationTest {
protected:
    // Returns the finished operation so that tests can read its token, user name and access level.
    // The event count is taken before the call, which lets one test sign in several times without
    // clearing the events.
    std::shared_ptr<KestalAPISessionAuthUserOperation> signIn(const std::string& username,
                                                              const std::string& password) {
        const std::size_t before = delegate->events.size();
        auto operation = KRAPI::sharedKRAPI()->sessionAuthUser(username, password, delegate);
        EXPECT_TRUE(waitForEvents(before + 1));
        EXPECT_TRUE(waitForIdleQueue());
        return operation;
    }
};

TEST_F(KestalAPISessionAuthUserOperationTest, SignInAttachesTheAccountToTheStoredToken) {
    const std::string token = storeNewToken();
    services->pushToken = kPushToken;
    // The stored setting 0 has to turn up as units_wind "kph" in the phone registration, which
    // shows that the number is translated on the way.
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "units_wind_speed");

    auto operation = signIn(kRiderUsername, kRiderPassword);
    EXPECT_EQ(delegate->events, Events{"sessionAuthUserSucceeded"});
    ASSERT_TRUE(delegate->lastResult.has_value());
    const KestalAPIResult& result = *delegate->lastResult;
    EXPECT_EQ(result.accessLevel, 1u);
    EXPECT_EQ(result.username, kRiderUsername);
    EXPECT_EQ(result.email, kRiderUsername);
    ASSERT_NE(result.iphoneAlertDevice, nullptr);
    EXPECT_EQ(result.iphoneAlertDevice->deviceID(), kRiderDevice);
    EXPECT_EQ(operation->token(), token) << "no new token comes with a sign-in";
    EXPECT_EQ(operation->username(), kRiderUsername);
    // Calls the base class's version by its qualified name, so both accessors are checked to give
    // the same user.
    EXPECT_EQ(operation->KestalAPISessionOperation::username(), kRiderUsername);
    // The server has attached the account to the very token that was stored before, in line with
    // no new one being issued.
    EXPECT_EQ(session().accounts().username(token), kRiderUsername);
    ASSERT_EQ(receivedCount("alert/registerIPhoneToken"), 1u);
    EXPECT_EQ(received("alert/registerIPhoneToken")[0].queryValue("units_wind"), "kph");
    EXPECT_EQ(received("alert/registerIPhoneToken")[0].queryValue("iphone_token"), kPushToken);
    ASSERT_EQ(services->messages.size(), 1u) << "the account's server message";
    EXPECT_TRUE(services->alerts.empty());
    EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u) << "the facade is the delegate's to change";
}

// The update-account form needs a generated account's password, which no
// reply carries: a sign-in keeps it, in memory, never in the settings.
TEST_F(KestalAPISessionAuthUserOperationTest, ASignInToAGeneratedAccountKeepsItsPasswordInMemoryOnly) {
    // The credentials are static and outlive the test. The guard clears them even when an ASSERT
    // leaves the function early, so later tests start without them.
    fnd::ScopeGuard forget([] { GeneratedAccountCredentials::forget(); });
    // The sign-in below uses the short name, while the password is kept under the account's full
    // address.
    constexpr const char* kGeneratedAddress = "kiter7@devices.velmora.invalid";
    storeNewToken();
    // A wrong password goes first, to show that the password is kept after a success and not
    // merely because it was typed.
    signIn("kiter7", "device-2015");
    EXPECT_FALSE(GeneratedAccountCredentials::forAccount(kGeneratedAddress)) << "a refused sign-in";

    signIn("kiter7", "device-2014");
    EXPECT_EQ(delegate->events.back(), "sessionAuthUserSucceeded");
    const auto kept = GeneratedAccountCredentials::forAccount(kGeneratedAddress);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->password, "device-2014");
    // Writes the settings to disk first; otherwise the file could be older than the sign-in, and
    // finding no password in it would prove nothing.
    KRAPI::userDefaults()->synchronize();
    const auto stored = fnd::AtomicFile::read(KRAPI::userDefaults()->filePath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("device-2014"), std::string::npos) << "no password in the settings";

    // Signing in to an ordinary account has to drop the generated account's password as well, so
    // at most the current account's is held.
    signIn(kRiderUsername, kRiderPassword);
    EXPECT_FALSE(GeneratedAccountCredentials::forAccount(kGeneratedAddress)) << "another account signed in";
}

TEST_F(KestalAPISessionAuthUserOperationTest, WrongCredentialsShowTheWarningBeforeTheFailure) {
    struct Case {
        const char* name;
        const char* username;
        const char* password;
        bool dropped;
        // Zero for an empty user name or password, which gets the warning without a request being
        // made.
        std::size_t calls;
        std::size_t reports;
        // False just for the lost connection: the credentials were never judged, so calling them
        // wrong would mislead the user.
        bool warning;
    };
    // The wrong password and the unknown user look the same to the user, with one warning text for
    // both, and each files one report. A dropped connection files none.
    const Case cases[] = {
        {"wrong password", kRiderUsername, "offshore-2015", false, 1, 1, true},
        {"unknown user", "nobody@example.com", kRiderPassword, false, 1, 1, true},
        {"empty user name", "", kRiderPassword, false, 0, 0, true},
        {"empty password", kRiderUsername, "", false, 0, 0, true},
        {"no network", kRiderUsername, kRiderPassword, true, 1, 0, false},
    };
    const std::string token = storeNewToken();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRecordedRequests();
        delegate->events.clear();
        services->alerts.clear();
        if (c.dropped) {
            server().injectFault(restPath("session/authUser"), standin::Fault{.dropConnection = true});
        }
        velmora::test::ReportRecorder reports;
        auto operation = signIn(c.username, c.password);

        const Events expected = c.warning
                                    ? Events{"alert: Username or password is wrong.", "sessionAuthUserFailed"}
                                    : Events{"sessionAuthUserFailed"};
        EXPECT_EQ(delegate->events, expected);
        if (c.warning) {
            ASSERT_EQ(services->alerts.size(), 1u);
            EXPECT_EQ(services->alerts[0].title, "Warning");
            EXPECT_EQ(services->alerts[0].button, "OK");
        }
        EXPECT_EQ(receivedCount("session/authUser"), c.calls);
        EXPECT_EQ(reports.count(), c.reports);
        EXPECT_EQ(reports.countContaining("Error on session.authUser method."), c.reports);
        EXPECT_EQ(operation->accessLevel(), 0u);
        // A failed sign-in must leave the token as a guest's on the server, not just fail in the
        // app.
        EXPECT_EQ(session().accounts().access(token), standin::AccountStore::Access::guest);
        server().clearFaults();
    }
    // Wrong credentials are not a refused token, so after all five cases no new token may have
    // been fetched.
    EXPECT_EQ(services->tokenFetches, 0);
}

TEST_F(KestalAPISessionAuthUserOperationTest, TypedTextArrivesAtTheServerExactlyAsTyped) {
    const std::string username = "Zoë Ångström & Co+1=100%@exämple.org";
    // The password ends in a literal "%25". Sent unescaped, it would be decoded to "%"; escaped
    // once, it travels as "%2525" and arrives as typed.
    const std::string password = "p@ss wörd&+=%25";
    standin::Account account;
    account.username = username;
    account.email = username;
    account.password = password;
    // Added straight to the server's store, so the names to compare with have not passed through
    // the app's own escaping.
    ASSERT_TRUE(session().accounts().addAccount(account));
    storeNewToken();

    signIn(username, password);
    EXPECT_EQ(delegate->events, Events{"sessionAuthUserSucceeded"});
    const auto requests = received("session/authUser");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("tl_user"), username);
    EXPECT_EQ(requests[0].queryValue("tl_pass"), password);
    // The ampersands on both sides tie the match to the complete parameter, so a value that was
    // cut short or had something appended would not be found.
    EXPECT_NE(requests[0].rawQuery.find("&tl_user=" + fnd::UrlEscape::escapeComponent(username) + "&"),
              std::string::npos)
        << requests[0].rawQuery;
    EXPECT_EQ(requests[0].rawQuery.find('+'), std::string::npos) << "a plus would read as a blank";
    EXPECT_EQ(delegate->lastResult->username, username);
}

} // namespace auth_user_test
