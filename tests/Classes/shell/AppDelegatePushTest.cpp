/*
 * Drives the app delegate through push registration and incoming payloads, and checks the token it
 * keeps, the icon badge it sets and the active alerts requests it causes. Some tests call the
 * delegate directly, others go through the push service, which passes its results on to the
 * delegate. A numeric badge takes effect on the icon at once, while the request to the server is
 * spaced and folded by time. The tests therefore move the main loop's clock by hand and count
 * requests at the test server.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/ActiveAlertsRefresh.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/PushNotifications.h"
#include "platform/ui/Application.h"
#include "support/app/AppDelegateWindowTest.h"
#include "support/app/ReportRecorder.h"

namespace {

constexpr const char* kPushActiveAlertsPath = "/krengine/rest/spot/getSpotSetByActiveAlerts";

class AppDelegatePushTest : public velmora::test::AppDelegateWindowTest {
protected:
    void SetUp() override {
        AppDelegateWindowTest::SetUp();
        // Tests that register or deliver through the push service reach the app by this link.
        // Without it their waits would run out.
        kit::PushNotifications::shared().setDelegate(app);
    }
};

TEST_F(AppDelegatePushTest, DeviceTokenIsKeptAsLowerCaseHexadecimal) {
    std::vector<std::uint8_t> token(32);
    for (std::size_t index = 0; index < token.size(); ++index) {
        // The bytes run 0a, 11, 18 and so on up to e3, so none wraps. The first one has a leading
        // zero and a letter, which shows up both lost padding and upper case digits.
        token[index] = static_cast<std::uint8_t>(0x0a + index * 7);
    }
    fnd::Log::captureForTests(true);
    fnd::Log::clearCaptured();
    app->applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application::shared(), token);
    const auto lines = fnd::Log::capturedLines();
    // Capturing ends before the assertions, because a failing ASSERT returns at once and would
    // leave it switched on for later tests.
    fnd::Log::captureForTests(false);

    const auto text = app->pushNotificationDeviceToken();
    ASSERT_TRUE(text.has_value());
    // Two digits for each of the 32 bytes.
    EXPECT_EQ(text->size(), 64u);
    EXPECT_EQ(text->substr(0, 6), "0a1118");
    EXPECT_EQ(text->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(app->remoteNotificationTokenCallReturned());
    for (const std::string& line : lines) {
        // The full token must not appear in a log line written during the call.
        EXPECT_EQ(line.find(*text), std::string::npos) << line;
    }
}

TEST_F(AppDelegatePushTest, RegistrationThroughThePushServiceGivesTheInstallationsToken) {
    auto& push = kit::PushNotifications::shared();
    // The delay leaves time to see the flag still false. Advancing the clock by the same 2 then
    // lets the answer arrive.
    push.setAnswerDelay(2);
    push.registerForRemoteNotifications();
    EXPECT_FALSE(app->remoteNotificationTokenCallReturned());
    fnd::MainLoop::main().advance(2);
    ASSERT_TRUE(pumpUntil([this] { return app->remoteNotificationTokenCallReturned(); }));
    std::string expected;
    for (const std::uint8_t byte : push.deviceToken()) {
        static constexpr char kDigits[] = "0123456789abcdef";
        // High half first, then the low half, so 0x1f becomes 1f and 0x05 keeps its zero as 05.
        expected += kDigits[byte >> 4];
        expected += kDigits[byte & 0x0f];
    }
    EXPECT_EQ(app->pushNotificationDeviceToken(), expected);
}

TEST_F(AppDelegatePushTest, RegistrationFailureDropsTheTokenAndIsReportedUnlessPushIsUnavailable) {
    struct Case {
        long code;
        std::size_t reports;
    };
    // Both codes must drop the token, but 3010 is expected to go unreported while 3000 gives one
    // report.
    for (const Case c : {Case{3010, 0}, Case{3000, 1}}) {
        SCOPED_TRACE(c.code);
        app->applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application::shared(),
                                                                         std::vector<std::uint8_t>(32, 1));
        // Handing over the token above gives the failure something to drop, but it also sets this
        // flag. Without the reset the wait below would end before the failure had been handled.
        app->setRemoteNotificationTokenCallReturned(false);
        velmora::test::ReportRecorder reports;
        kit::PushNotifications::shared().setRegistrationError(
            kit::PushRegistrationError{"push", c.code, "no valid entitlement"});
        kit::PushNotifications::shared().registerForRemoteNotifications();
        ASSERT_TRUE(pumpUntil([this] { return app->remoteNotificationTokenCallReturned(); }));
        EXPECT_FALSE(app->pushNotificationDeviceToken().has_value());
        EXPECT_EQ(reports.countContaining("Registration for remote notification failed"), c.reports);
    }
}

TEST_F(AppDelegatePushTest, PayloadWithABadgeSetsTheBadgeAndAsksForTheActiveAlerts) {
    signIn();
    // A start value other than 5 makes sure the payload is what changes the badge.
    ui::Application::shared().setApplicationIconBadgeNumber(1);
    ASSERT_TRUE(kit::PushNotifications::shared().deliverRemoteNotificationJson(
        R"({"aps": {"alert": "Wind at Harbour Point", "badge": 5}})"));
    ASSERT_TRUE(pumpUntil([this] { return server().requestCount(kPushActiveAlertsPath) == 1; }));
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 5);

    // The host hands payloads to the application as well.
    ui::Application::shared().receiveRemoteNotification(fnd::Value::parse(R"({"aps": {"badge": 0}})"));
    // Zero is a valid count and clears the badge, unlike a payload with no number in it.
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
}

// A burst of pushes must not become a burst of requests: one runs at a
// time, at most one a minute, and what came meanwhile is asked once more
// after it.
TEST_F(AppDelegatePushTest, ABurstOfBadgePushesAsksForTheActiveAlertsOnceMoreAtMost) {
    signIn();
    // The loop does not pump between pushes, so all 300 arrive before an answer can be handled.
    // The badge follows each push directly and ends at the last number.
    for (int push = 1; push <= 300; ++push) {
        app->didReceiveRemoteNotification(
            fnd::Value::parse(R"({"aps": {"badge": )" + std::to_string(push) + "}}"));
    }
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 300);
    ASSERT_TRUE(pumpUntil([this] { return server().requestCount(kPushActiveAlertsPath) >= 1; }));
    // Running until idle gives a second request the chance to appear. The count must stay at 1
    // because the clock has not moved.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntilIdle());
    EXPECT_EQ(server().requestCount(kPushActiveAlertsPath), 1u);
    // A cached answer could otherwise stand in for the next refresh, which would then not show in
    // the server's count.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    fnd::MainLoop::main().advance(ActiveAlertsRefresh::kSpacingSeconds);
    ASSERT_TRUE(pumpUntil([this] { return server().requestCount(kPushActiveAlertsPath) >= 2; }));
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntilIdle());
    // The 299 pushes after the first are folded into a single follow-up, which makes 1 + 1 = 2
    // requests.
    EXPECT_EQ(server().requestCount(kPushActiveAlertsPath), 2u);

    // Once the refresh is over and the minute has passed, the next push asks
    // again at once.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    fnd::MainLoop::main().advance(ActiveAlertsRefresh::kSpacingSeconds);
    app->didReceiveRemoteNotification(fnd::Value::parse(R"({"aps": {"badge": 1}})"));
    ASSERT_TRUE(pumpUntil([this] { return server().requestCount(kPushActiveAlertsPath) == 3; }));
}

// Pushes come one by one, each handled before the next; a request that is
// answered at once (a guest's, refused; a failing server's) must not leave
// nothing to fold them into. A guest has no alerts to ask for at all.
TEST_F(AppDelegatePushTest, PushesThatComeOneByOneFoldWhateverTheServerAnswers) {
    struct Case {
        const char* name;
        bool member;
        std::optional<standin::Fault> fault;
        // Requests expected within the first minute. The follow-up doubles the figure, so a member
        // goes from 1 to 2 and a guest stays at 0.
        std::size_t requests;
    };
    const Case cases[] = {
        {"a guest", false, std::nullopt, 0},
        {"a member, the server failing", true, standin::Fault{.httpStatus = 500}, 1},
        {"a member, the server refusing the token", true,
         standin::Fault{.setBody = R"({"status": {"status_code": 2, "status_message": "Invalid token"}})"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The guest case has to come first, since nothing in the loop signs out again.
        if (c.member) {
            signIn();
        }
        // The last case's requests are a minute past.
        fnd::MainLoop::main().advance(ActiveAlertsRefresh::kSpacingSeconds);
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        // The fault stays in place for the whole run of pushes, and is cleared before the
        // follow-up so that this one gets a normal answer.
        if (c.fault) {
            server().injectFault(kPushActiveAlertsPath, *c.fault);
        }
        // The server's count runs on through the cases, so each case measures its own requests as
        // a difference.
        const std::size_t before = server().requestCount(kPushActiveAlertsPath);
        for (int push = 1; push <= 30; ++push) {
            app->didReceiveRemoteNotification(
                fnd::Value::parse(R"({"aps": {"badge": )" + std::to_string(push) + "}}"));
            // Draining the loop after each push lets an answer, even a failed one, finish before
            // the next push. This is the opposite of the burst above, where the pushes arrive
            // together.
            ASSERT_TRUE(fnd::MainLoop::main().pumpUntilIdle());
        }
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 30);
        EXPECT_EQ(server().requestCount(kPushActiveAlertsPath) - before, c.requests);
        server().clearFaults();
        // What was folded is asked for once the minute is over.
        fnd::MainLoop::main().advance(ActiveAlertsRefresh::kSpacingSeconds);
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntilIdle());
        // The first of the 30 pushes asked at once and the other 29 share one later request,
        // although the first one failed.
        EXPECT_EQ(server().requestCount(kPushActiveAlertsPath) - before, 2 * c.requests);
    }
}

TEST_F(AppDelegatePushTest, PayloadWithoutANumericBadgeIsIgnored) {
    signIn();
    ui::Application::shared().setApplicationIconBadgeNumber(3);
    // The payloads lack a badge, give it as text, have an aps that is no object, put the badge
    // outside aps, or are empty. Text such as "7" is not converted, so the badge stays at 3.
    for (const char* payload : {R"({"aps": {"alert": "hello"}})", R"({"aps": {"badge": "7"}})",
                                R"({"aps": 4})", R"({"badge": 7})", R"({})"}) {
        SCOPED_TRACE(payload);
        app->didReceiveRemoteNotification(fnd::Value::parse(payload));
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
    }
    app->didReceiveRemoteNotification(fnd::Value::parse(R"({"aps": {"badge": -2}})"));
    // A negative count is still a number: -2 is shown as 0 and leads to a request, unlike the
    // payloads above.
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    // Payloads are handled as they arrive: only the count that was a number
    // has asked by now.
    ASSERT_TRUE(pumpUntil([this] { return server().requestCount(kPushActiveAlertsPath) == 1; }));
}

TEST_F(AppDelegatePushTest, AlertBadgeSetsTheApplicationIconBadge) {
    // The badge is read straight after the call, so it has to be set without waiting for the main
    // loop.
    app->setAlertBadge(12);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 12);
    app->setAlertBadge(0);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
}

} // namespace
