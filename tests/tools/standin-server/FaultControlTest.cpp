/*
 * Checks how faults such as delays, error statuses, altered bodies, dropped connections and held
 * requests are described in JSON and switched on and off over HTTP. The parser is tested alone
 * first. The route tests then run a server with two plain replies and post faults to the control
 * path, where the closest matching path wins and a fault with a count wears off. The last test
 * needs a second thread, since a held request blocks its client until the faults are cleared.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "StandinClient.h"
#include "platform/foundation/MainLoop.h"
#include "tools/standin-server/FaultControl.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace {

using standin::Fault;
using standin::FaultControl;

TEST(FaultControlParseTest, ReadsEveryKeyAndRefusesWhatIsNotAFault) {
    // An empty path marks JSON that must be refused; the expected fault is not looked at in that
    // case.
    struct Case {
        const char* json;
        std::optional<std::string> path;
        Fault expected;
    };
    // Without a path the fault applies to "*". In "body", the words "malformed" and "empty" select
    // a kind of fault, while other text becomes the reply itself. An object or array is written
    // out again without spaces, so {"code": 0} turns into {"code":0}. An empty text or a number is
    // no body. Out of range are the status 42, the delays -1 and 100000, and a count of 0.
    const std::vector<Case> cases{
        {R"({})", "*", Fault{}},
        {R"({"path": "/krengine/rest/spot/*", "status": 503, "times": 2})", "/krengine/rest/spot/*",
         Fault{.httpStatus = 503, .times = 2}},
        {R"({"delay": 4.5, "body": "malformed"})", "*", Fault{.delaySeconds = 4.5, .malformedBody = true}},
        {R"({"body": "empty", "drop": true})", "*", Fault{.emptyBody = true, .dropConnection = true}},
        {R"({"hold": true, "times": 1})", "*", Fault{.held = true, .times = 1}},
        {R"({"path": "/a", "body": {"code": 0, "data": [1]}})", "/a",
         Fault{.setBody = R"({"code":0,"data":[1]})"}},
        {R"({"status": 404, "body": ["x"]})", "*", Fault{.httpStatus = 404, .setBody = R"(["x"])"}},
        {R"({"body": "not found"})", "*", Fault{.setBody = "not found"}},
        {R"([1])", std::nullopt, {}},
        {R"({"status": 42})", std::nullopt, {}},
        {R"({"status": "500"})", std::nullopt, {}},
        {R"({"delay": -1})", std::nullopt, {}},
        {R"({"delay": 100000})", std::nullopt, {}},
        {R"({"body": ""})", std::nullopt, {}},
        {R"({"body": 3})", std::nullopt, {}},
        {R"({"times": 0})", std::nullopt, {}},
        {R"({"path": ""})", std::nullopt, {}},
        {R"({"drop": 1})", std::nullopt, {}},
        {R"({"hold": "yes"})", std::nullopt, {}},
        {"{not json", std::nullopt, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.json);
        std::string problem;
        auto parsed = FaultControl::parse(test.json, problem);
        // Has to be an ASSERT: were a refusal expected but the text accepted, or the other way
        // round, the code below would read an empty optional.
        ASSERT_EQ(parsed.has_value(), test.path.has_value()) << problem;
        if (!parsed) {
            EXPECT_FALSE(problem.empty()) << "a refusal says why";
            continue;
        }
        EXPECT_EQ(parsed->path, *test.path);
        EXPECT_EQ(parsed->fault.delaySeconds, test.expected.delaySeconds);
        EXPECT_EQ(parsed->fault.httpStatus, test.expected.httpStatus);
        EXPECT_EQ(parsed->fault.malformedBody, test.expected.malformedBody);
        EXPECT_EQ(parsed->fault.emptyBody, test.expected.emptyBody);
        EXPECT_EQ(parsed->fault.setBody, test.expected.setBody);
        EXPECT_EQ(parsed->fault.dropConnection, test.expected.dropConnection);
        EXPECT_EQ(parsed->fault.held, test.expected.held);
        EXPECT_EQ(parsed->fault.times, test.expected.times);
    }
}

TEST(FaultControlRouteTest, SwitchesFaultsOnAndOffFromOutsideWhileEveryRouteFails) {
    standin::Server server;
    server.addService(std::make_shared<FaultControl>());
    standin::Reply ok;
    ok.body = "ok";
    server.setReply("/rest/spot/a", ok);
    server.setReply("/rest/session/b", ok);
    ASSERT_TRUE(server.start());
    auto client = standin_rest::clientFor(server.port());

    // This puts a 500 on "*", which would cover the control path too. The next post would then
    // fail, and no fault could be taken back.
    ASSERT_EQ(client.Post(FaultControl::kPath, R"({"status": 500})", "application/json")->status, 200);
    ASSERT_EQ(
        client.Post(FaultControl::kPath, R"({"path": "/rest/spot/*", "body": "empty"})", "application/json")
            ->status,
        200)
        << "the control route answers although every path fails";
    EXPECT_EQ(client.Get("/rest/session/b")->status, 500);
    EXPECT_EQ(client.Get("/rest/spot/a")->body, "");

    // Three faults now match /rest/spot/a: the wildcard, the group and this exact path. The exact
    // one wins, but for one request only.
    ASSERT_EQ(client.Post(FaultControl::kPath, R"({"path": "/rest/spot/a", "body": {"code": 0}, "times": 1})",
                          "application/json")
                  ->status,
              200);
    auto set = client.Get("/rest/spot/a");
    EXPECT_EQ(set->status, 200) << "a set body without a status is a success";
    EXPECT_EQ(set->body, R"({"code":0})");
    EXPECT_EQ(set->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(client.Get("/rest/spot/a")->body, "") << "once spent, the group's fault applies again";

    EXPECT_EQ(client.Post(FaultControl::kPath, R"({"status": 7})", "application/json")->status, 400);
    EXPECT_EQ(client.Get(FaultControl::kPath)->status, 405);

    ASSERT_EQ(client.Delete(std::string(FaultControl::kPath) + "?path=%2Frest%2Fspot%2F*")->status, 200);
    EXPECT_EQ(client.Get("/rest/spot/a")->status, 500) << "the group's fault gives way to the wildcard";
    ASSERT_EQ(client.Delete(FaultControl::kPath)->status, 200);
    EXPECT_EQ(client.Get("/rest/spot/a")->body, "ok");
    EXPECT_EQ(client.Get("/rest/session/b")->body, "ok");
}

// A client that drives the server over HTTP alone can hold a request for as
// long as it needs, and let it go by clearing the faults.
TEST(FaultControlRouteTest, AHeldRequestIsAnsweredOnceTheFaultsAreCleared) {
    standin::Server server;
    server.addService(std::make_shared<FaultControl>());
    standin::Reply ok;
    ok.body = "ok";
    server.setReply("/rest/spot/a", ok);
    ASSERT_TRUE(server.start());
    auto control = standin_rest::clientFor(server.port());
    ASSERT_EQ(control.Post(FaultControl::kPath, R"({"path": "/rest/spot/a", "hold": true, "times": 1})",
                           "application/json")
                  ->status,
              200);

    // Get blocks until the reply comes, so it runs in its own thread with its own client, leaving
    // the control client free to send the Delete.
    auto held = std::async(std::launch::async, [&] {
        auto client = standin_rest::clientFor(server.port());
        auto reply = client.Get("/rest/spot/a");
        return reply ? reply->body : std::string("(no reply)");
    });
    // Should the request stay held, stopping the server ends it before the
    // future waits for it.
    struct StopFirst {
        standin::Server& server;
        // Locals are destroyed in reverse order, so this runs before the destructor of the future,
        // which waits for its thread. A failed ASSERT below returns early and would otherwise hang
        // there.
        ~StopFirst() { server.stop(); }
    } stopFirst{server};
    // Waits until the request has really reached the server. Without this the check below could
    // pass merely because the other thread had not sent anything yet.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server.heldReplyCount() == 1; }));
    EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    ASSERT_EQ(control.Delete(FaultControl::kPath)->status, 200);
    // Waiting for zero seconds only asks for the state, so the main loop keeps running between the
    // checks.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] { return held.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // The held request gets the normal reply of its path, not an error. A broken connection would
    // show up as "(no reply)".
    EXPECT_EQ(held.get(), "ok");
    EXPECT_EQ(server.heldReplyCount(), 0u);
}

} // namespace
