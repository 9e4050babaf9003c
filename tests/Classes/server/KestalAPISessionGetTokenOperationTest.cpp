#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KestalAPISessionGetTokenOperation.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"
#include "tools/standin-server/SessionService.h"

namespace get_token_test {

using Events = std::vector<std::string>;

class KestalAPISessionGetTokenOperationTest : public velmora::test::SessionOperationTest {};

// The first fetch is started by asking for a check with no token stored, the second by a direct
// call. Together they give four events and two different tokens.
TEST_F(KestalAPISessionGetTokenOperationTest, NewTokenComesWithTheGuestUserThenItsAccessLevelAlone) {
    // Without a stored token, a check fetches a new one.
    auto operation = std::dynamic_pointer_cast<KestalAPISessionGetTokenOperation>(
        KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(delegate));
    // The cast shows which operation the facade chose: a check operation here would give null.
    ASSERT_NE(operation, nullptr);
    ASSERT_TRUE(waitForEvents(2));

    EXPECT_EQ(delegate->events, (Events{"sessionGetTokenSucceeded", "sessionCheckTokenSucceeded"}));
    ASSERT_EQ(delegate->tokens.size(), 1u);
    const std::string token = delegate->tokens[0];
    EXPECT_TRUE(session().isKnownToken(token));
    EXPECT_EQ(operation->token(), token);
    EXPECT_EQ(operation->username(), "Guest");
    ASSERT_TRUE(delegate->lastResult.has_value());
    EXPECT_EQ(delegate->lastResult->accessLevel, 0u);
    EXPECT_FALSE(delegate->lastResult->username.has_value()) << "the access level alone";
    EXPECT_FALSE(delegate->lastResult->email.has_value());
    EXPECT_EQ(KRAPI::userDefaults()->stringForKey("tl_token"), std::nullopt)
        << "storing the token is the delegate's work";

    const auto suite = KRAPI::userDefaults();
    EXPECT_EQ(suite->objectForKey("lastProfileViewed"), fnd::Value(0));
    EXPECT_EQ(suite->objectForKey("widget_profile_id"), fnd::Value(-1));
    EXPECT_EQ(suite->objectForKey("memberID"), fnd::Value(""));
    EXPECT_EQ(suite->objectForKey("showAdsToggle"), fnd::Value("false"));
    EXPECT_EQ(suite->objectForKey("defaultAdsToggleState"), fnd::Value("1"));
    EXPECT_FALSE(suite->objectForKey("hasAds").has_value());

    const auto requests = received("session/getToken");
    ASSERT_EQ(requests.size(), 1u);
    // There is no session yet, so the request carries tl_apikey but no tl_token.
    EXPECT_FALSE(requests[0].hasQuery("tl_token"));
    EXPECT_EQ(requests[0].queryValue("tl_apikey"), fnd::AppConfig::apiKey());
    EXPECT_EQ(requests[0].queryValue("format"), "json");
    EXPECT_EQ(requests[0].queryValue("v"), "1.3");
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "gzip");

    KRAPI::sharedKRAPI()->sessionGetTokenDelegate(delegate);
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(receivedCount("session/getToken"), 2u) << "never answered from a cache";
    EXPECT_NE(delegate->tokens.back(), token);
}

TEST_F(KestalAPISessionGetTokenOperationTest, FailedFetchEndsInACheckWithoutResult) {
    const std::string path = restPath("session/getToken");
    struct Case {
        const char* name;
        std::optional<standin::Fault> fault;
        const char* reply; // replaces the method's answer
        // Counts the reports about session.getToken, which are part of the total in reports.
        // Malformed JSON is the one row where the two differ, 1 against 2.
        std::size_t methodReports;
        std::size_t reports;
    };
    // Two replies do contain a tl_token, one without a status and one with text as its status; the
    // token must be ignored in both.
    const Case cases[] = {
        {"no network", standin::Fault{.dropConnection = true}, nullptr, 0, 0},
        {"HTTP error", standin::Fault{.httpStatus = 500}, nullptr, 1, 1},
        {"not JSON", standin::Fault{.malformedBody = true}, nullptr, 1, 2},
        {"no status", std::nullopt, R"({"tl_token":"0123456789abcdef0123456789abcdef","tl_user":{}})", 1, 1},
        {"status not a dictionary", std::nullopt, R"({"status":"OK","tl_token":"0123456789abcdef"})", 1, 1},
        {"server error", std::nullopt, R"({"status":{"status_code":99,"status_message":"Down"}})", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop waits for one event and compares the whole list, so the events of the previous
        // case have to go first.
        delegate->events.clear();
        delegate->tokens.clear();
        if (c.fault) {
            server().injectFault(path, *c.fault);
        } else {
            server().setReply(path, standin::Reply{.body = c.reply});
        }
        velmora::test::ReportRecorder reports;
        auto operation = KRAPI::sharedKRAPI()->sessionGetTokenDelegate(delegate);
        ASSERT_TRUE(waitForEvents(1));
        ASSERT_TRUE(waitForIdleQueue());

        EXPECT_EQ(delegate->events, Events{"sessionCheckTokenSucceeded(none)"});
        EXPECT_TRUE(delegate->tokens.empty());
        EXPECT_FALSE(operation->token().has_value());
        EXPECT_EQ(operation->accessLevel(), 0u);
        EXPECT_EQ(reports.countContaining("Error on session.getToken method."), c.methodReports);
        EXPECT_EQ(reports.count(), c.reports);
        server().clearFaults();
        server().service<standin::SessionService>()->registerRoutes(server());
    }
    // A failed fetch must not ask the services for another token, which could repeat without end
    // while the server is down.
    EXPECT_EQ(services->tokenFetches, 0);
}

} // namespace get_token_test
