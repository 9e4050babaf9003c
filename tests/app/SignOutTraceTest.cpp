#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ChildProcess.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Value.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace sign_out_trace_test {

using velmora::test::ChildProcess;

class SignOutTraceTest : public velmora::test::StandinServerTest {};

// A user signs in, opens the menu and Setup & Help (each checks the
// session's token) and signs out before the server's answers to those
// checks arrive: they speak of the account's session, which is over, and
// the settings file keeps nothing of the account.
TEST_F(SignOutTraceTest, AfterASignOutTheSettingsHoldNothingOfTheAccount) {
    const auto folder = velmora::test::TempHome::makeTemporaryFolder("velmora-sign-out");
    // The fault is set only once the signed-in application has settled, so its two uses fall to
    // the checks made by the menu and by Setup & Help. Its body names the account again, with
    // access level 1 and member 100042. The last settle gives the held answers time to arrive
    // before the program ends.
    const std::string script = R"(settle 60
wait Kite 30
tap Kite
tap Done
wait label menu_button 30
settle 30
tap label menu_button
settle 10
tap "Setup & Help"
wait "Sign in" 30
tap "Sign in"
wait "Sign In" 30
type tester
tap Password
type breeze-2014
tap OK
wait "Login Success" 30
settle 30
tap label menu_button
settle 10
tap Alerts
wait "Active Alerts" 30
settle 30
fault {"path": "/krengine/rest/session/checkToken", "delay": 8, "times": 2, "body": {"status": {"status_code": 0, "status_message": "OK"}, "tl_user": {"access_level": 1, "tl_username": "tester", "email": "tester@example.com", "member_id": "100042", "active_profile_id": 0, "messages": [], "show_ads": "true", "show_ads_toggle": "false", "default_ads_toggle_state": "1"}}}
tap label menu_button
wait "Setup & Help" 30
tap "Setup & Help"
wait "Sign out" 30
tap "Sign out"
wait "Do you really want to sign out?" 30
tap OK
wait "Sign in" 30
settle 60
expect "Sign in"
)";
    ASSERT_TRUE(fnd::AtomicFile::write(folder / "test.script", script));

    // No virtual clock is asked for, so delays pass in real time and the run gets a limit of 240
    // seconds.
    const auto run = ChildProcess::run(VELMORA_HOST_PROGRAM,
                                       {"--headless", "--script", (folder / "test.script").string(), "--home",
                                        (folder / "home").string(), "--server", server().baseAddress()},
                                       240);

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    // Without a check there would be no late answer, and the settings would prove nothing.
    EXPECT_GE(server().requestCount("/krengine/rest/session/checkToken"), 1u);
    const auto stored =
        fnd::AtomicFile::read(folder / "home" / "Library" / "Preferences" / "group.com.velmora.json");
    ASSERT_TRUE(stored);
    const std::string& text = *stored;
    const auto settings = fnd::parseJson(text);
    ASSERT_TRUE(settings && settings->is_object()) << text;
    // These keys must be gone altogether: even an empty value left under one fails.
    for (const char* key : {"credentials_username", "credentials_email_address", "userName"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(settings->contains(key)) << text;
    }
    // A missing key reads as an empty string and passes.
    EXPECT_NE(settings->value("memberID", std::string()), "100042") << text;
    // A missing level reads as 0; the late answer's 1 would show here.
    EXPECT_EQ(fnd::integerValue(settings->value("tl_session_auth_access_level", fnd::Value(0))), 0) << text;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace sign_out_trace_test
