#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "StandinRest.h"
#include "platform/foundation/AppConfig.h"
#include "tools/standin-server/Envelope.h"

namespace account_session_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::statusOf;

class AccountSessionServiceTest : public standin_rest::SignedInTest {};

TEST_F(AccountSessionServiceTest, SignInChecksTheTokenTheNameAndThePassword) {
    struct Case {
        const char* name;
        std::string token;
        Params credentials;
        int status;
    };
    // All cases but the first share this guest token. The successful one comes last because it
    // signs the session in, and the failures before it should meet a session that is still a
    // guest's.
    const std::string guest = guestToken();
    // Each failing case spoils one thing only: the unknown token comes with valid credentials, and
    // the wrong password differs just in the case of its first letter.
    const Case cases[] = {
        {"an unknown token",
         "0123456789abcdef0123456789abcdef",
         {{"tl_user", "tester"}, {"tl_pass", "breeze-2014"}},
         Envelope::invalidToken},
        {"no user name", guest, {{"tl_pass", "breeze-2014"}}, Envelope::wrongUsername},
        {"an unknown user",
         guest,
         {{"tl_user", "nobody"}, {"tl_pass", "breeze-2014"}},
         Envelope::wrongUsername},
        {"a wrong password",
         guest,
         {{"tl_user", "tester"}, {"tl_pass", "Breeze-2014"}},
         Envelope::wrongPassword},
        {"the right one", guest, {{"tl_user", "tester"}, {"tl_pass", "breeze-2014"}}, Envelope::success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = withToken(c.token, "session", "authUser", c.credentials);
        EXPECT_EQ(statusOf(reply), c.status);
        // The user's data may appear only on success, so a refused sign-in must not carry it.
        EXPECT_EQ(reply.contains("tl_user"), c.status == Envelope::success);
    }
    // No credentials are sent this time, so the name in the reply can come only from the session
    // behind the token.
    auto checked = withToken(guest, "session", "checkToken", {{"tl_apikey", fnd::AppConfig::apiKey()}});
    EXPECT_EQ(checked["tl_user"]["tl_username"], "tester") << "the session is signed in now";
}

TEST_F(AccountSessionServiceTest, SignOutEndsTheSession) {
    auto purged = asUser("session", "purgeToken");
    EXPECT_EQ(statusOf(purged), Envelope::success);
    EXPECT_EQ(purged["tl_token"], "");
    // The service is asked directly as well, so the check does not rest on replies alone.
    EXPECT_FALSE(session().isKnownToken(userToken()));
    EXPECT_EQ(statusOf(asUser("session", "checkToken")), Envelope::invalidToken);
    // Signing out again with the ended token is an error, not a silent success.
    EXPECT_EQ(statusOf(asUser("session", "purgeToken")), Envelope::invalidToken);
}

TEST_F(AccountSessionServiceTest, PushTokensBecomeAlertDevicesOfTheAccount) {
    // Each call fetches the list anew, so the checks below see the effect of the request just
    // before them.
    auto devices = [this] { return asUser("alert", "getAlertDevices")["alert_devices"]; };
    const Params phone = {{"iphone_token", "a1b2c3d4"}, {"units_wind", "kts"}};
    auto registered = asUser("alert", "registerIPhoneToken", phone);
    ASSERT_EQ(statusOf(registered), Envelope::success);
    EXPECT_EQ(statusOf(asUser("alert", "registerIPhoneToken", phone)), Envelope::success);
    // The account already has one device, so the phone makes two. ASSERT protects the index 1 used
    // next.
    ASSERT_EQ(devices().size(), 2u) << "registering twice keeps one device";
    // The second registration must keep the id that the first one returned.
    EXPECT_EQ(devices()[1]["alert_device_id"], registered["alert_device_id"]);
    EXPECT_EQ(devices()[1]["address"], "a1b2c3d4");

    EXPECT_EQ(statusOf(asUser("alert", "unregisterIPhoneToken", phone)), Envelope::success);
    // Only the phone is removed; the device the account had before stays.
    EXPECT_EQ(devices().size(), 1u);
    // The phone is gone by now, so removing it again finds nothing.
    EXPECT_EQ(statusOf(asUser("alert", "unregisterIPhoneToken", phone)), Envelope::notFound);
    EXPECT_EQ(statusOf(asUser("alert", "registerIPhoneToken", {{"iphone_token", ""}})),
              Envelope::invalidParameter);
    // A guest has a valid token but no account to attach a device to, hence a status other than
    // the one for an invalid token.
    EXPECT_EQ(statusOf(asGuest("alert", "registerIPhoneToken", phone)), Envelope::signInRequired);
}

} // namespace account_session_service_test
