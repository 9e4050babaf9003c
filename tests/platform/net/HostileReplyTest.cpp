/*
 * Checks that a reply over the size limit makes a request fail early, with bounded memory and no
 * second attempt, and that the limit counts the decoded body. The first test runs raw servers that
 * send far more than any client should take, and compares the error, the memory and the bytes sent
 * with fixed bounds. The second sets a limit of its own on an ordinary gzip reply, right at the
 * body's size and one byte below.
 */
#include <cstddef>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "HttpTestFixture.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ReplyLimits.h"
#include "support/PeakMemory.h"
#include "support/RawReplyServer.h"

namespace hostile_reply_test {

using net::HttpError;
using velmora::test::PeakMemory;
using velmora::test::RawReplyServer;

constexpr std::size_t kLimit = net::ReplyLimits::kData;
// What the client may hold at worst: the body as it grows, its decoded copy
// as that grows, and the allocator's slack (the sanitizers' included).
constexpr std::size_t kMemoryBound = 4 * kLimit + (32u << 20);
// What each hostile server sends at most before it gives up: far more than
// the bound, so that a client without a limit cannot stay under it.
constexpr std::size_t kHostileBytes = 4 * kMemoryBound;

class HostileReplyTest : public velmora::test::HttpTestFixture {};

TEST_F(HostileReplyTest, AReplyPastTheLimitFailsWithoutFillingTheMemory) {
    static_assert(kHostileBytes > kMemoryBound && kMemoryBound > kLimit);
    struct Case {
        const char* name;
        // A function, so that each large reply is built only in its own round and not all of them
        // together.
        std::function<RawReplyServer::Reply()> reply;
    };
    const Case cases[] = {
        {"a gzip bomb",
         [] { return RawReplyServer::gzipEncoded(RawReplyServer::gzipOfZeros(kHostileBytes)); }},
        {"an endless chunked body", [] { return RawReplyServer::endlessChunkedBody(kHostileBytes); }},
        {"a Content-Length of 2 GiB",
         [] { return RawReplyServer::announcedLength(2ull << 30, kHostileBytes); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer server(c.reply());
        auto request = net::HttpRequest::make(server.baseAddress() + "krengine/rest/spot/getSpots");
        request->setDownloadCache(nullptr);
        // Retries are allowed on purpose: the single connection checked below then shows that a
        // reply over the limit is not asked for again.
        request->setNumberOfTimesToRetryOnTimeout(3);
        // Measuring starts once the server and its reply exist, so the memory spent on building
        // them beforehand does not count as a rise.
        const PeakMemory memory;

        const auto deliveries = run(request);

        EXPECT_EQ(deliveries->failures, 1);
        EXPECT_EQ(deliveries->successes, 0);
        ASSERT_TRUE(request->error().has_value());
        EXPECT_EQ(request->error()->code, HttpError::Code::ReplyTooLarge) << request->error()->description();
        EXPECT_TRUE(request->responseData().empty());
        if (memory.available()) {
            EXPECT_LT(memory.riseBytes(), kMemoryBound);
        }
        EXPECT_LT(server.bytesSent(), kMemoryBound) << "the client stops reading";
        EXPECT_EQ(server.connectionCount(), 1u) << "and does not ask again";
    }
}

TEST_F(HostileReplyTest, AReplyUpToItsRequestsOwnLimitArrivesWhole) {
    const std::string body(4096, 'w');
    server().setReply("/sized", velmora::test::gzipReplyWith(body));
    // The limits are 4096 and 4095. The repeated letter packs into far fewer bytes, so the second
    // limit can fail only if the decoded size is what counts. A refused reply leaves an empty
    // body, not one cut at 4095.
    for (const std::size_t limit : {body.size(), body.size() - 1}) {
        SCOPED_TRACE(limit);
        auto request = requestFor("/sized");
        request->setMaximumResponseBytes(limit);

        const auto deliveries = run(request);

        const bool fits = limit >= body.size();
        EXPECT_EQ(deliveries->successes, fits ? 1 : 0);
        EXPECT_EQ(request->responseData(), fits ? body : "");
        EXPECT_EQ(request->error().has_value(), !fits);
    }
}

} // namespace hostile_reply_test
