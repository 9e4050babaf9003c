#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"
#include "tools/standin-server/AccountStore.h"

namespace update_account_test {

using Events = std::vector<std::string>;

class KestalAPIMemberUpdateAccountOperationTest : public velmora::test::SessionOperationTest {
protected:
    // Passes the current credentials first and the new ones after them. It returns nothing, so the
    // tests judge the outcome by the delegate, the alerts and the server's records.
    void update(const std::string& username, const std::string& password, const std::string& newEmail,
                const std::string& newPassword) {
        const std::size_t before = delegate->events.size();
        KRAPI::sharedKRAPI()->memberUpdateAccount(username, password, newEmail, newPassword, delegate);
        EXPECT_TRUE(waitForEvents(before + 1));
        EXPECT_TRUE(waitForIdleQueue());
    }
};

TEST_F(KestalAPIMemberUpdateAccountOperationTest, UpdateGivesTheAccountTheNewAddressAndPassword) {
    // Kept so that the test can ask the server which account this token belongs to after the
    // change.
    const std::string token = storeSignedInToken(kRiderUsername);
    update(kRiderUsername, kRiderPassword, "rider+new@example.com", "new pass&=%");
    EXPECT_EQ(delegate->events, Events{"memberUpdateAccountSucceeded"});
    EXPECT_EQ(delegate->lastResult->statusMessage, "Account updated");
    EXPECT_TRUE(session().accounts().passwordMatches("rider+new@example.com", "new pass&=%"));
    // The token stays attached to the account under its new address, so the user remains signed in
    // on the server.
    EXPECT_EQ(session().accounts().username(token), "rider+new@example.com");
    const auto request = received("member/updateAccount").at(0);
    // The old and new credentials travel side by side. Comparing the decoded values shows that the
    // plus in the address and the "&=%" in the password arrive unchanged.
    EXPECT_EQ(request.queryValue("tl_username"), kRiderUsername);
    EXPECT_EQ(request.queryValue("tl_password"), kRiderPassword);
    EXPECT_EQ(request.queryValue("tl_username_new"), "rider+new@example.com");
    EXPECT_EQ(request.queryValue("tl_password_new"), "new pass&=%");
}

TEST_F(KestalAPIMemberUpdateAccountOperationTest, RefusedUpdatesAlertOnlyForTheirOwnCodes) {
    struct Case {
        const char* name;
        const char* username;
        const char* password;
        const char* newEmail;
        const char* reply; // replaces the server's answer
        // Null where the update fails without an alert: for the wrong password and for code 10.
        const char* alert;
        // Zero for an empty user name or password, which is refused before a request is made and
        // therefore also leaves no report.
        std::size_t calls;
        std::size_t reports;
    };
    // The canned reply for code 10 comes after the cases that need the server's own answer. The
    // two cases behind it make no call, so it cannot affect them.
    const Case cases[] = {
        {"address taken", kRiderUsername, kRiderPassword, "tester@example.com", nullptr,
         "An account already exists with this email address.", 1, 1},
        {"new address refused", kRiderUsername, kRiderPassword, "not an address", nullptr,
         "Invalid email address.", 1, 1},
        {"wrong password", kRiderUsername, "guess", "a@example.com", nullptr, nullptr, 1, 1},
        {"code 10", kRiderUsername, kRiderPassword, "a@example.com", R"({"status":{"status_code":10}})",
         nullptr, 1, 1},
        {"empty user name", "", kRiderPassword, "a@example.com", nullptr, "Invalid email address.", 0, 0},
        {"empty password", kRiderUsername, "", "a@example.com", nullptr,
         "Invalid password (at least 6 characters are required).", 0, 0},
    };
    storeSignedInToken(kRiderUsername);
    // The "address taken" case needs a second account that already owns the address the rider asks
    // for.
    standin::Account taken;
    taken.username = "tester@example.com";
    taken.email = taken.username;
    taken.password = "whatever";
    ASSERT_TRUE(session().accounts().addAccount(taken));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        services->alerts.clear();
        server().clearRecordedRequests();
        if (c.reply) {
            server().setReply(restPath("member/updateAccount"), standin::Reply{.body = c.reply});
        }
        velmora::test::ReportRecorder reports;
        // The new password is the same acceptable one throughout, so each refusal comes from one
        // of the other three arguments or from the canned reply.
        update(c.username, c.password, c.newEmail, "long enough");

        const Events expected = c.alert
                                    ? Events{std::string("alert: ") + c.alert, "memberUpdateAccountFailed"}
                                    : Events{"memberUpdateAccountFailed"};
        EXPECT_EQ(delegate->events, expected);
        if (c.alert) {
            EXPECT_EQ(services->alerts.at(0).title, "Sign Up Error");
        }
        EXPECT_EQ(receivedCount("member/updateAccount"), c.calls);
        EXPECT_EQ(reports.countContaining("Error on member.updateAccount method."), c.reports);
    }
    // No refused update may have changed anything: the rider still signs in with the first address
    // and password.
    EXPECT_TRUE(session().accounts().passwordMatches(kRiderUsername, kRiderPassword));
}

} // namespace update_account_test
