#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"

namespace reset_password_test {

using Events = std::vector<std::string>;

class KestalAPIMemberResetPasswordOperationTest : public velmora::test::SessionOperationTest {};

TEST_F(KestalAPIMemberResetPasswordOperationTest, ResetAnswersWithTheServersMessageOrItsAlert) {
    struct Case {
        const char* name;
        const char* email;
        const char* reply; // replaces the server's answer
        const char* event;
        // Looked at only when a result was delivered; nullopt then means the reply carried no
        // message.
        std::optional<std::string> statusMessage;
        // Null when the failure is told to the delegate alone, as for the empty user name and for
        // code 12.
        const char* alert;
        std::size_t calls;
        std::size_t reports;
    };
    const Case cases[] = {
        {"known user", kRiderUsername, nullptr, "memberResetPasswordSucceeded",
         "A password reset link has been sent to rider@example.com.", nullptr, 1, 0},
        {"unknown user", "nobody@example.com", nullptr, "memberResetPasswordFailed", std::nullopt,
         "Username not found.", 1, 1},
        {"empty user name", "", nullptr, "memberResetPasswordFailed", std::nullopt, nullptr, 0, 0},
        {"success without message", kRiderUsername, R"({"status":{"status_code":0}})",
         "memberResetPasswordSucceeded", std::nullopt, nullptr, 1, 0},
        // A reset sends no password: a password refusal is an error, not an answer.
        {"password refusal", kRiderUsername, R"({"status":{"status_code":12}})", "memberResetPasswordFailed",
         std::nullopt, nullptr, 1, 1},
    };
    storeNewToken();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        // Without this, a failed case could be checked against the result that an earlier success
        // left behind.
        delegate->lastResult.reset();
        services->alerts.clear();
        server().clearRecordedRequests();
        // The cases that need the server's own answer come first in the table, before any canned
        // reply has been set. Keep that order when adding a case.
        if (c.reply) {
            server().setReply(restPath("member/sendPasswordResetToken"), standin::Reply{.body = c.reply});
        }
        velmora::test::ReportRecorder reports;
        KRAPI::sharedKRAPI()->memberResetPasswordForAccount(c.email, delegate);
        // An alert is recorded as an event of its own ahead of the callback, hence two events with
        // an alert and one without.
        ASSERT_TRUE(waitForEvents(c.alert ? 2 : 1));
        ASSERT_TRUE(waitForIdleQueue());

        const Events expected = c.alert ? Events{std::string("alert: ") + c.alert, c.event} : Events{c.event};
        EXPECT_EQ(delegate->events, expected);
        if (c.alert) {
            EXPECT_EQ(services->alerts.at(0).title, "Reset password error");
        }
        if (delegate->lastResult) {
            EXPECT_EQ(delegate->lastResult->statusMessage, c.statusMessage);
            // A success without a message gives an empty result, while the known user's message
            // alone is enough to make it non-empty.
            EXPECT_EQ(delegate->lastResult->empty(), !c.statusMessage.has_value());
        }
        EXPECT_EQ(receivedCount("member/sendPasswordResetToken"), c.calls);
        // The two blanks before "method." belong to the text being matched; with one blank the
        // cases that expect a report would count none.
        EXPECT_EQ(reports.countContaining("Error on member.sendPasswordResetToken  method."), c.reports);
    }
}

} // namespace reset_password_test
