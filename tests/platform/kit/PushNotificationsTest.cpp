/*
 * Tests a push notification service that stands behind one shared object and answers through a
 * delegate on the main loop. A recording delegate collects tokens, errors and payloads, so a test
 * can show that nothing arrives before the loop runs and what arrives afterwards. The device token
 * lives in a file below a temporary home directory, which lets it survive a reset of the service
 * but not a change of home. Service, main loop and device settings are global, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/PushNotificationDelegate.h"
#include "platform/kit/PushNotifications.h"
#include "support/TempHome.h"

using kit::PushNotifications;
using kit::PushRegistrationError;
using kit::RemoteNotificationType;

namespace push_notifications_test {

// Keeps every answer in order of arrival and does nothing else with it.
class RecordingDelegate : public kit::PushNotificationDelegate {
public:
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) override {
        tokens.push_back(token);
    }
    void didFailToRegisterForRemoteNotificationsWithError(const PushRegistrationError& error) override {
        errors.push_back(error);
    }
    void didReceiveRemoteNotification(const fnd::Value& payload) override { payloads.push_back(payload); }

    std::vector<std::vector<std::uint8_t>> tokens;
    std::vector<PushRegistrationError> errors;
    std::vector<fnd::Value> payloads;
};

PushNotifications& push() {
    return PushNotifications::shared();
}

class PushNotificationsTest : public testing::Test {
protected:
    void SetUp() override {
        // Drops work that an earlier test left in the queue, so that it cannot reach this test's
        // delegate.
        fnd::MainLoop::main().reset();
        push().resetForTests();
        delegate = std::make_shared<RecordingDelegate>();
        push().setDelegate(delegate);
    }
    void TearDown() override {
        push().resetForTests();
        fnd::MainLoop::main().reset();
        // Undoes the system version that one of the tests sets.
        fnd::Device::resetForTests();
    }

    // As a member it exists before SetUp and until after TearDown, so the token file is written
    // below it for the whole test.
    velmora::test::TempHome home;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(PushNotificationsTest, ARegistrationAnswersLaterWithTheInstallationsOneToken) {
    // The answer is due at 2.5 seconds: there is nothing at 2.4, and it has come at 2.6.
    push().setAnswerDelay(2.5);
    push().registerForRemoteNotificationTypes(RemoteNotificationType::Badge | RemoteNotificationType::Sound |
                                              RemoteNotificationType::Alert);
    // The three types are separate bits that together fill the lowest three, which makes 7. They
    // count as enabled from the call on, before any answer.
    EXPECT_EQ(static_cast<unsigned>(push().enabledTypes()), 7u);
    fnd::MainLoop::main().advance(2.4);
    EXPECT_TRUE(delegate->tokens.empty());
    // Asking is not enough; the service counts as registered only once the answer has come.
    EXPECT_FALSE(push().isRegisteredForRemoteNotifications());
    fnd::MainLoop::main().advance(0.2);
    ASSERT_EQ(delegate->tokens.size(), 1u);
    EXPECT_EQ(delegate->tokens[0].size(), PushNotifications::kDeviceTokenLength);
    EXPECT_TRUE(push().isRegisteredForRemoteNotifications());

    const auto stored = fnd::AtomicFile::read(home.path() / "Library" / "Push" / "device-token");
    ASSERT_TRUE(stored);
    // Two digits for each of the token's 32 bytes, plus the line break.
    EXPECT_EQ(stored->size(), 65u) << "64 hexadecimal digits and a line break";

    // Kept: a later registration, as after a restart, gives the same token.
    push().resetForTests();
    // The reset forgot the delegate along with the rest of the service's state, but left the file
    // in place.
    push().setDelegate(delegate);
    // Here the types are set by one call and the registration asked for by another, and the result
    // must be the same token.
    push().registerUserNotificationSettings(RemoteNotificationType::Badge);
    push().registerForRemoteNotifications();
    // No advance is needed, as the reset also cleared the delay of 2.5 seconds.
    fnd::MainLoop::main().runPending();
    ASSERT_EQ(delegate->tokens.size(), 2u);
    EXPECT_EQ(delegate->tokens[1], delegate->tokens[0]);

    // Another installation has another token.
    velmora::test::TempHome other;
    // The second temporary home is now the current one, so the token comes from there and not from
    // the first home's file.
    EXPECT_NE(push().deviceToken(), delegate->tokens[0]);
}

TEST_F(PushNotificationsTest, AFailedRegistrationAnswersWithItsError) {
    push().setRegistrationError(
        PushRegistrationError{"push", 3010, "remote notifications are not supported"});
    push().registerForRemoteNotifications();
    EXPECT_TRUE(delegate->errors.empty()) << "the answer comes on the main loop";
    fnd::MainLoop::main().runPending();
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 3010);
    EXPECT_TRUE(delegate->tokens.empty());
    EXPECT_FALSE(push().isRegisteredForRemoteNotifications());

    // No delegate left: the answer goes nowhere.
    delegate.reset();
    // Clears the error, so this registration succeeds. The service must record that even though no
    // one is there to hear the answer.
    push().setRegistrationError(std::nullopt);
    push().registerForRemoteNotifications();
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(push().isRegisteredForRemoteNotifications());
}

TEST_F(PushNotificationsTest, ADamagedTokenFileIsReplacedByAGoodOne) {
    // As hexadecimal digits this reads as 32 bytes of 0xAA, the value compared with below.
    const std::string good(64, 'a');
    struct Case {
        const char* name;
        std::string stored;
        bool kept;
    };
    // A stored token counts only as 64 lower-case hexadecimal digits, with or without a line break
    // after them. Anything else leads to a new token.
    const Case cases[] = {
        {"good", good + "\n", true},
        {"good without a line break", good, true},
        {"too short", good.substr(2), false},
        {"upper case", std::string(64, 'A'), false},
        {"not hexadecimal", std::string(63, 'a') + "g", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fnd::AtomicFile::write(PushNotifications::deviceTokenPath(), c.stored));
        // The service is not reset between the cases, so the token has to be read from the file on
        // each call; one remembered from the good cases would fail the damaged ones.
        const auto token = push().deviceToken();
        ASSERT_EQ(token.size(), PushNotifications::kDeviceTokenLength);
        EXPECT_EQ(token == std::vector<std::uint8_t>(32, 0xAA), c.kept);
        const auto rewritten = fnd::AtomicFile::read(PushNotifications::deviceTokenPath());
        ASSERT_TRUE(rewritten);
        // A second call must give the same token, which shows that a replacement was stored and is
        // not made up afresh each time.
        EXPECT_EQ(push().deviceToken(), token) << "what it stands on now reads back the same";
    }
}

TEST_F(PushNotificationsTest, PayloadsReachTheDelegateOnTheMainLoopWhenTheyAreObjects) {
    struct Case {
        const char* name;
        std::string text;
        bool delivered;
    };
    // Valid JSON is not enough: a list and a number are turned down like broken text, while an
    // empty object passes.
    const Case cases[] = {
        {"badge", R"({"aps": {"badge": 3, "alert": "Wind alert", "sound": "default"}})", true},
        {"no badge", R"({"aps": {"alert": "hello"}})", true},
        {"empty object", "{}", true},
        {"a list", "[1, 2]", false},
        {"a number", "42", false},
        {"not JSON", "{\"aps\": ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->payloads.clear();
        // The verdict on the text comes back at once; only the delivery waits for the main loop.
        EXPECT_EQ(push().deliverRemoteNotificationJson(c.text), c.delivered);
        EXPECT_TRUE(delegate->payloads.empty()) << "not before the main loop runs";
        fnd::MainLoop::main().runPending();
        // For a rejected text this shows that nothing was queued either.
        ASSERT_EQ(delegate->payloads.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(delegate->payloads[0], *fnd::parseJson(c.text));
        }
    }
    // The same delivery from a ready-made value, without any text to parse.
    push().deliverRemoteNotification({{"aps", {{"badge", 5}}}});
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(fnd::integerForKey(delegate->payloads.back()["aps"], "badge"), 5);
}

TEST_F(PushNotificationsTest, SeparateSettingsComeWithSystemVersionEight) {
    struct Case {
        const char* version;
        bool separate;
    };
    // Versions on both sides of the change at 8.0. As plain text "12.4" would sort before "8.0",
    // so this case also demands a comparison by number.
    for (const Case& c : {Case{"7.1", false}, Case{"8.0", true}, Case{"12.4", true}}) {
        SCOPED_TRACE(c.version);
        fnd::Device::setSystemVersion(c.version);
        EXPECT_EQ(push().offersUserNotificationSettings(), c.separate);
    }
}

} // namespace push_notifications_test
