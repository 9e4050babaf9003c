/*
 * Hands requests straight to the analytics collector, with no server or network between, and looks
 * at what it keeps. A body is either taken as a whole batch or refused with 400, and the reply to
 * a batch tells how many hits it held. The second test fills the store past its limit to see which
 * batches go.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tools/standin-server/AnalyticsService.h"

namespace analytics_service_test {

standin::Request post(std::string body, std::string method = "POST") {
    standin::Request request;
    request.method = std::move(method);
    request.path = "/analytics/collect";
    request.body = std::move(body);
    return request;
}

TEST(AnalyticsServiceTest, KeepsEachBatchAndRefusesWhatIsNotOne) {
    standin::AnalyticsService service;
    const auto reply = service.collect(
        post(R"({"client_id": "c-1", "hits": [{"type": "screenview", "screen": "/a"}, {"type": "event"}]})"));
    EXPECT_EQ(reply.status, 200);
    // Counts the hits, 2 here, and not the batches, of which there is one.
    EXPECT_EQ(fnd::integerForKey(*fnd::parseJson(reply.body), "received"), 2);
    ASSERT_EQ(service.batches().size(), 1u);
    EXPECT_EQ(service.batches()[0].clientId, "c-1");
    EXPECT_EQ(fnd::textForKey(service.hits()[0], "screen"), "/a");

    struct Case {
        const char* name;
        standin::Request request;
    };
    // Each body has one fault. A bad hit spoils its whole batch, so the good event in front of the
    // 3 is not kept either. The GET carries a well-formed body, which leaves the method as the
    // reason for its refusal.
    const Case cases[] = {
        {"not JSON", post("{\"hits\": [")},
        {"no hits", post(R"({"client_id": "c-1"})")},
        {"hits not a list", post(R"({"hits": {"type": "event"}})")},
        {"a hit that is not an object", post(R"({"hits": [{"type": "event"}, 3]})")},
        {"not a POST", post(R"({"hits": []})", "GET")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(service.collect(c.request).status, 400);
    }
    EXPECT_EQ(service.batches().size(), 1u) << "nothing refused is kept";
    service.clear();
    EXPECT_TRUE(service.hits().empty());
}

TEST(AnalyticsServiceTest, KeepsOnlyTheNewestBatchesUpToItsLimit) {
    standin::AnalyticsService service;
    const auto batchFrom = [](int client) {
        return post(R"({"client_id": "c-)" + std::to_string(client) + R"(", "hits": [{"type": "event"}]})");
    };
    for (int client = 1; client <= 4; ++client) {
        service.collect(batchFrom(client));
    }
    // Of c-1 to c-4, the limit of 2 leaves c-3 and c-4. The next batch, c-5, then pushes out c-3.
    service.setBatchLimit(2);
    ASSERT_EQ(service.batches().size(), 2u) << "a lower limit lets the oldest go at once";
    EXPECT_EQ(service.batches()[0].clientId, "c-3");
    service.collect(batchFrom(5));
    ASSERT_EQ(service.batches().size(), 2u);
    EXPECT_EQ(service.batches()[0].clientId, "c-4");
    EXPECT_EQ(service.batches()[1].clientId, "c-5");

    service.setBatchLimit(0);
    const auto reply = service.collect(batchFrom(6));
    EXPECT_EQ(reply.status, 200) << "a server that keeps nothing still takes the batch";
    EXPECT_EQ(fnd::integerForKey(*fnd::parseJson(reply.body), "received"), 1);
    EXPECT_TRUE(service.batches().empty());
}

} // namespace analytics_service_test
