/*
 * Checks over HTTP that the server's request log lists client requests in order with method and
 * target, is emptied by a DELETE, and answers a PUT with 405.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "StandinClient.h"
#include "tools/standin-server/FaultControl.h"
#include "tools/standin-server/RequestLogControl.h"
#include "tools/standin-server/Server.h"

namespace {

using standin::RequestLogControl;

TEST(RequestLogControlTest, ListsTheClientsRequestsAsSentAndForgetsThemOnDelete) {
    standin::Server server;
    server.addService(std::make_shared<standin::FaultControl>());
    server.addService(std::make_shared<RequestLogControl>());
    server.setReply("/rest/spot/a", standin::Reply{.body = "ok"});
    ASSERT_TRUE(server.start());
    auto client = standin_rest::clientFor(server.port());
    const auto listed = [&] {
        auto reply = client.Get(RequestLogControl::kPath);
        EXPECT_EQ(reply->status, 200);
        return nlohmann::json::parse(reply->body)["requests"];
    };

    // This request goes to another control path, so the list below would hold a third entry if
    // control requests were logged.
    ASSERT_EQ(client.Post(standin::FaultControl::kPath, R"({"status": 500})", "application/json")->status, 200);
    // The %20 has to come back as %20: the target is listed undecoded, with its query.
    client.Get("/rest/spot/a?name=Saint%20Tamena&zoom=10");
    client.Post("/rest/spot/a", "x", "text/plain");
    EXPECT_EQ(listed(), nlohmann::json::parse(R"([
        {"method": "GET", "target": "/rest/spot/a?name=Saint%20Tamena&zoom=10"},
        {"method": "POST", "target": "/rest/spot/a"}])"))
        << "the server's own control requests are no part of what the client asked";

    ASSERT_EQ(client.Delete(RequestLogControl::kPath)->status, 200);
    // An empty array also shows that the earlier GET and the DELETE on the log's own path left no
    // entries.
    EXPECT_EQ(listed(), nlohmann::json::array());
    EXPECT_EQ(client.Put(RequestLogControl::kPath, "", "text/plain")->status, 405);
}

} // namespace
