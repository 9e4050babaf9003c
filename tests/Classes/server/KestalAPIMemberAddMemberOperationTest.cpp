#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIRequest.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KestalAPIMemberAddMemberOperation.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Fault.h"

namespace add_member_test {

using Events = std::vector<std::string>;

class KestalAPIMemberAddMemberOperationTest : public velmora::test::SessionOperationTest {
protected:
    // Starts a sign-up and blocks until it is over, handing back the operation. Both waits use
    // EXPECT, so a timeout marks the test as failed but the checks that follow still run.
    std::shared_ptr<KestalAPIMemberAddMemberOperation>
    signUp(const std::string& email, const std::string& password, bool newsletter = false) {
        // Counted before the call, so the wait is for an event beyond those already recorded. A
        // refusal records two, the alert and the failure; one is enough to end this wait, and the
        // idle queue is awaited after it.
        const std::size_t before = delegate->events.size();
        auto operation = KRAPI::sharedKRAPI()->memberCreateAccount(email, password, newsletter, delegate);
        EXPECT_TRUE(waitForEvents(before + 1));
        EXPECT_TRUE(waitForIdleQueue());
        return operation;
    }
};

TEST_F(KestalAPIMemberAddMemberOperationTest, GuestSignUpMakesTheAccountOnTheTokenExactlyAsTyped) {
    // The blank, plus, ampersand, equals sign, percent sign and non-ASCII letters each have a
    // meaning in a query or need encoding there, so one missed escape changes what the server
    // reads.
    const std::string email = "zoë+kite&co=1 100%@exämple.org";
    const std::string password = "päss wörd+&=%";
    const std::string token = storeNewToken();
    // With a push token present, the lack of a registration call further down must come from the
    // user being a guest, not from having nothing to register.
    services->pushToken = kPushToken;
    // The stored activity travels in the same query as the e-mail. Its ampersand would cut the
    // value to "Kite " if it were sent unescaped.
    KRAPI::sharedKRAPI()->saveSettingsValue("Kite & Wing", "primaryActivity");

    signUp(email, password, true);
    EXPECT_EQ(delegate->events, Events{"memberAddMemberSucceeded"});
    ASSERT_TRUE(delegate->lastResult.has_value());
    EXPECT_EQ(delegate->lastResult->username, email);
    EXPECT_EQ(delegate->lastResult->accessLevel, 1u);
    EXPECT_EQ(delegate->lastResult->statusMessage, "Account created");
    EXPECT_EQ(delegate->lastResult->iphoneAlertDevice, nullptr) << "a guest's sign-up registers no phone";
    EXPECT_EQ(receivedCount("alert/registerIPhoneToken") + receivedCount("alert/getAlertDevices"), 0u);
    // memberID is written when a signed-in user signs up, as the next test shows; for a guest it
    // has to stay unset.
    EXPECT_FALSE(KRAPI::userDefaults()->objectForKey("memberID").has_value());

    const auto requests = received("member/addMember");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("email"), email);
    EXPECT_EQ(requests[0].queryValue("password"), password);
    EXPECT_EQ(requests[0].queryValue("newsletter"), "true");
    EXPECT_EQ(requests[0].queryValue("activity"), "Kite & Wing");
    EXPECT_EQ(requests[0].queryValue("uid"), KRAPIRequest::deviceIdentifier());
    // Query decoding reads a raw plus as a blank, so the typed plus signs must be percent-encoded,
    // and the blanks may not be sent as plus signs either.
    EXPECT_EQ(requests[0].rawQuery.find('+'), std::string::npos);
    EXPECT_TRUE(session().accounts().passwordMatches(email, password));
    EXPECT_EQ(session().accounts().username(token), email);
}

TEST_F(KestalAPIMemberAddMemberOperationTest, SignedInUserSignUpRegistersThePhoneForTheNewAccount) {
    // Unlike the guest test, this one starts with a token that already belongs to an account and
    // with access level 1. Together with the push token this leads to the phone registration.
    storeSignedInToken(kRiderUsername);
    services->pushToken = kPushToken;
    KRAPI::sharedKRAPI()->setAccessLevel(1);

    auto operation = signUp("second.rider@example.com", "long enough");
    EXPECT_EQ(delegate->events, Events{"memberAddMemberSucceeded"});
    EXPECT_EQ(receivedCount("alert/registerIPhoneToken"), 1u);
    EXPECT_EQ(receivedCount("alert/getAlertDevices"), 1u);
    ASSERT_NE(delegate->lastResult->iphoneAlertDevice, nullptr);
    const auto account = session().accounts().account("second.rider@example.com");
    ASSERT_TRUE(account.has_value());
    // The ID must be the new account's, looked up in the server's store, and not that of the rider
    // who was signed in before.
    EXPECT_EQ(KRAPI::userDefaults()->objectForKey("memberID"), fnd::Value(account->memberId));
    ASSERT_EQ(account->devices.size(), 1u);
    EXPECT_EQ(delegate->lastResult->iphoneAlertDevice->deviceID(), account->devices[0].id);
}

// Every failure is told: a refusal with its own text, anything else (no
// reply, an error page, a reply that is not the service's) as an account
// that could not be created.
TEST_F(KestalAPIMemberAddMemberOperationTest, FailedSignUpsShowTheirAlertBeforeTheFailure) {
    struct Case {
        const char* name;
        const char* email;
        const char* password;
        std::optional<standin::Fault> fault;
        const char* alert;
        // Zero for the empty e-mail and the empty password, which are refused before any request
        // is made.
        std::size_t calls;
        // One when the server's answer was a refusal or unusable, zero for input refused locally
        // and for a dropped connection.
        std::size_t reports;
    };
    const char* const notCreated = KestalAPIMemberAddMemberOperation::kNotCreatedMessage;
    // "12345" is one character short of the minimum of 6 and still makes a call: the length is
    // judged by the server, and just the empty fields are stopped beforehand.
    const Case cases[] = {
        {"account exists", kRiderUsername, "long enough", std::nullopt,
         "An account already exists with this email address.", 1, 1},
        {"server refuses the e-mail", "rider.example.com", "long enough", std::nullopt,
         "Invalid email address.", 1, 1},
        {"server refuses the password", "new@example.com", "12345", std::nullopt,
         "Invalid password (at least 6 characters are required).", 1, 1},
        {"empty e-mail", "", "long enough", std::nullopt, "Invalid email address.", 0, 0},
        {"empty password", "new@example.com", "", std::nullopt,
         "Invalid password (at least 6 characters are required).", 0, 0},
        {"no network", "new@example.com", "long enough", standin::Fault{.dropConnection = true}, notCreated,
         1, 0},
        {"server error", "new@example.com", "long enough", standin::Fault{.httpStatus = 500}, notCreated, 1,
         1},
        {"malformed reply", "new@example.com", "long enough", standin::Fault{.malformedBody = true},
         notCreated, 1, 1},
    };
    // One token serves all the cases, since none of these failures makes it invalid.
    storeNewToken();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        services->alerts.clear();
        server().clearRecordedRequests();
        if (c.fault) {
            server().injectFault(restPath("member/addMember"), *c.fault);
        }
        // Created anew for each case, so the count below covers this sign-up alone.
        velmora::test::ReportRecorder reports;
        signUp(c.email, c.password);

        // The order matters: the alert has to be recorded before the delegate hears of the
        // failure.
        EXPECT_EQ(delegate->events, (Events{std::string("alert: ") + c.alert, "memberAddMemberFailed"}));
        ASSERT_EQ(services->alerts.size(), 1u);
        EXPECT_EQ(services->alerts[0].title, "Sign Up Error");
        EXPECT_EQ(receivedCount("member/addMember"), c.calls);
        EXPECT_EQ(reports.countContaining("Error on member.addMember method."), c.reports);
        server().clearFaults();
    }
    // Five of the cases use this address, with a password that is too short or empty or with a
    // fault injected, and none may leave an account behind.
    EXPECT_FALSE(session().accounts().hasAccount("new@example.com"));
}

TEST_F(KestalAPIMemberAddMemberOperationTest, CodeTwentySevenCountsAsSuccess) {
    storeNewToken();
    // The canned reply stands in for the server's own answer. The access level of 2 comes from
    // tl_user and the message from the status object, so a result built from defaults would not
    // pass.
    server().setReply(restPath("member/addMember"),
                      standin::Reply{.body = R"({"status":{"status_code":27,"status_message":"Welcome back"},
                                                 "tl_user":{"access_level":2}})"});
    velmora::test::ReportRecorder reports;
    signUp("back@example.com", "long enough");
    EXPECT_EQ(delegate->events, Events{"memberAddMemberSucceeded"});
    EXPECT_EQ(delegate->lastResult->accessLevel, 2u);
    EXPECT_EQ(delegate->lastResult->statusMessage, "Welcome back");
    EXPECT_EQ(reports.count(), 0u);
}

} // namespace add_member_test
