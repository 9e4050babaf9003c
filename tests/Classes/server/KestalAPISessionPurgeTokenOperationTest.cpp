#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KestalAPISessionPurgeTokenOperation.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"

namespace purge_token_test {

using Events = std::vector<std::string>;

class KestalAPISessionPurgeTokenOperationTest : public velmora::test::SessionOperationTest {};

TEST_F(KestalAPISessionPurgeTokenOperationTest, SignOutUnregistersThePhoneThenGivesTheTokenUp) {
    struct Case {
        const char* name;
        bool pushToken;
        bool dropped;
        // Full paths in the order they must arrive; the vectors are compared whole, so an extra or
        // swapped request fails the case.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"with push token",
         true,
         false,
         {"/krengine/rest/alert/unregisterIPhoneToken", "/krengine/rest/session/purgeToken"}},
        {"without push token", false, false, {"/krengine/rest/session/purgeToken"}},
        {"no network",
         true,
         true,
         {"/krengine/rest/alert/unregisterIPhoneToken", "/krengine/rest/session/purgeToken"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        const std::string token = storeSignedInToken(kRiderUsername);
        services->pushToken = c.pushToken ? std::optional<std::string>(kPushToken) : std::nullopt;
        server().clearRecordedRequests();
        if (c.dropped) {
            server().injectFault("*", standin::Fault{.dropConnection = true});
        }
        velmora::test::ReportRecorder reports;

        auto operation = KRAPI::sharedKRAPI()->sessionPurgeTokenDelegate(delegate);
        ASSERT_TRUE(waitForEvents(1));
        ASSERT_TRUE(waitForIdleQueue());
        server().clearFaults();

        EXPECT_EQ(delegate->events, Events{"sessionPurgeTokenSucceeded"});
        std::vector<std::string> calls;
        for (const auto& request : server().recordedRequests()) {
            // Requests to the log methods are left out of the comparison; a result of 0 from rfind
            // at position 0 means the path starts with the prefix.
            if (request.path.rfind("/krengine/rest/log/", 0) != 0) {
                calls.push_back(request.path);
            }
        }
        EXPECT_EQ(calls, c.calls);
        if (c.pushToken && !c.dropped) {
            EXPECT_EQ(received("alert/unregisterIPhoneToken")[0].queryValue("iphone_token"), kPushToken);
        }
        EXPECT_EQ(session().isKnownToken(token), c.dropped);
        EXPECT_EQ(operation->accessLevel(), 0u);
        EXPECT_EQ(reports.count(), 0u);
    }
}

TEST_F(KestalAPISessionPurgeTokenOperationTest, ServerErrorsAreReportedAndTheSignOutStillEnds) {
    storeSignedInToken(kRiderUsername);
    services->pushToken = kPushToken;
    server().setReply(restPath("alert/unregisterIPhoneToken"),
                      standin::Reply{.body = R"({"status":{"status_code":99,"status_message":"Down"}})"});
    server().setReply(restPath("session/purgeToken"), standin::Reply{.body = "<html>busy</html>"});
    velmora::test::ReportRecorder reports;

    KRAPI::sharedKRAPI()->sessionPurgeTokenDelegate(delegate);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(delegate->events, Events{"sessionPurgeTokenSucceeded"});
    EXPECT_EQ(reports.countContaining("Error on alert.unregisterIPhoneToken method."), 1u);
    EXPECT_EQ(reports.countContaining("Error on session.purgeToken method."), 1u);
    // The HTML answer to the purge gives two reports, this one for the exception and the one above
    // for the method.
    EXPECT_EQ(reports.countContaining("Exception on URL request."), 1u);
}

} // namespace purge_token_test
