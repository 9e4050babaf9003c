/*
 * Tests HttpClient's plain calls: the blocking get, getAndForget, and the defaults that new
 * requests take over. Each test sets replies on the local server, makes its calls, and compares
 * the result with what the server recorded. The URL cache, the default timeout and the default
 * download cache belong to the whole process, so each is put back after use.
 */
#include "platform/net/HttpClient.h"
#include "platform/foundation/ScopeGuard.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "HttpTestFixture.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/UrlCache.h"

namespace velmora::test {
namespace {

using net::HttpClient;
using net::HttpError;
using net::UrlCachePolicy;

class HttpClientTest : public HttpTestFixture {
protected:
    void SetUp() override {
        HttpTestFixture::SetUp();
        // The previous cache is remembered before it is replaced, so each test starts with an
        // empty URL cache of its own and TearDown can restore the old one.
        previousUrlCache_ = net::UrlCache::shared();
        urlCache_ = net::UrlCache::setShared(1048576, 8388608);
    }
    void TearDown() override {
        // Forgotten requests may still be running when the test body ends. They have to finish
        // before the URL cache is swapped and the base class takes the fixture down.
        HttpClient::waitForForgottenRequests();
        net::UrlCache::setShared(previousUrlCache_);
        HttpTestFixture::TearDown();
    }

    std::shared_ptr<net::UrlCache> urlCache_;

private:
    std::shared_ptr<net::UrlCache> previousUrlCache_;
};

TEST_F(HttpClientTest, SynchronousGetSendsHeadersAndDecodesGzip) {
    server().setReply("/session/checkToken", gzipReplyWith("{\"status\":{\"status_code\":0}}"));

    // Asking for gzip by an explicit header must not turn decoding off: the result holds the plain
    // JSON, while the server did see the header.
    const auto result =
        HttpClient::get(url("/session/checkToken?tl_token=abc"), 5, {{"Accept-Encoding", "gzip"}});

    ASSERT_TRUE(result.receivedReply()) << result.error->description();
    EXPECT_EQ(result.statusCode, 200);
    EXPECT_EQ(result.body, "{\"status\":{\"status_code\":0}}");
    const auto recorded = server().recordedRequests("/session/checkToken");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].header("accept-encoding"), "gzip");
    EXPECT_EQ(recorded[0].queryValue("tl_token"), "abc");
}

TEST_F(HttpClientTest, SynchronousGetTellsAnErrorStatusFromNoReply) {
    server().setReply("/missing", replyWith("no such method", 404));
    server().setReply("/drop", replyWith("{}"));
    server().injectFault("/drop", standin::Fault{.dropConnection = true});

    // A 404 is still a reply, with its status and body and no error. The dropped connection is the
    // opposite, with an error and a status of 0, so callers should ask receivedReply() before they
    // read the status.
    const auto notFound = HttpClient::get(url("/missing"));
    const auto dropped = HttpClient::get(url("/drop"));

    EXPECT_TRUE(notFound.receivedReply());
    EXPECT_EQ(notFound.statusCode, 404);
    EXPECT_EQ(notFound.body, "no such method");
    ASSERT_FALSE(dropped.receivedReply());
    EXPECT_EQ(dropped.error->code, HttpError::Code::ConnectionFailure);
    EXPECT_EQ(dropped.statusCode, 0);
}

TEST_F(HttpClientTest, UrlCachePolicyDecidesWhetherTheSecondGetGoesToTheServer) {
    struct Case {
        const char* name;
        UrlCachePolicy policy;
        const char* cacheControl;
        double secondsBetween;
        std::size_t transfers;
    };
    // `transfers` counts both gets together: 1 means the second came from the cache, 2 that it
    // went to the server. With max-age=60 an age of 30 seconds gives 1 and an age of 61 gives 2.
    // ReturnCacheDataElseLoad ignores age, so an hour changes nothing, but no-store keeps the
    // first reply from being stored at all.
    const Case cases[] = {
        {"cached data whenever present", UrlCachePolicy::ReturnCacheDataElseLoad, "", 3600, 1},
        {"fresh by max-age", UrlCachePolicy::UseProtocolCachePolicy, "max-age=60", 30, 1},
        {"stale by max-age", UrlCachePolicy::UseProtocolCachePolicy, "max-age=60", 61, 2},
        {"no freshness given", UrlCachePolicy::UseProtocolCachePolicy, "", 0, 2},
        {"no-store", UrlCachePolicy::ReturnCacheDataElseLoad, "no-store", 0, 2},
        {"cache ignored", UrlCachePolicy::ReloadIgnoringCacheData, "max-age=60", 0, 2},
    };
    for (const auto& cacheCase : cases) {
        SCOPED_TRACE(cacheCase.name);
        // Both are emptied because each row uses the same URL: an entry or a recorded request from
        // the row before would spoil the count.
        urlCache_->removeAllCachedResponses();
        server().clearRecordedRequests();
        standin::Reply reply = replyWith("forecast map");
        if (*cacheCase.cacheControl) {
            reply.headers.emplace_back("Cache-Control", cacheCase.cacheControl);
        }
        server().setReply("/map", reply);
        HttpClient::GetOptions options;
        options.urlCachePolicy = cacheCase.policy;

        HttpClient::get(url("/map"), options);
        // Moves the clock on instead of waiting, so that an entry can reach its age at once.
        fnd::MainLoop::main().advance(cacheCase.secondsBetween);
        const auto second = HttpClient::get(url("/map"), options);

        EXPECT_EQ(second.body, "forecast map");
        EXPECT_EQ(second.fromCache, cacheCase.transfers == 1);
        EXPECT_EQ(server().requestCount("/map"), cacheCase.transfers);
    }
}

TEST_F(HttpClientTest, GetAndForgetSendsEachTimeAndIgnoresTheDownloadCache) {
    server().setReply("/log/addMessage", replyWith("{}"));
    const auto previousCache = HttpClient::defaultDownloadCache();
    fnd::ScopeGuard restore([previousCache] { HttpClient::setDefaultDownloadCache(previousCache); });
    // A download cache is set as the default on purpose. An empty one at the end then shows that
    // getAndForget passed it by, and not that there was none to use.
    auto cache = net::DownloadCache::inCachesFolder("HTTPCache");
    HttpClient::setDefaultDownloadCache(cache);

    HttpClient::getAndForget(url("/log/addMessage?key=Error&message=one"), 10);
    // The same URL again: it must reach the server a second time and be neither answered from a
    // cache nor merged with the first.
    HttpClient::getAndForget(url("/log/addMessage?key=Error&message=one"), 10);
    // The outcome is kept and checked later, so that waitForForgottenRequests() runs even when a
    // request did not arrive.
    const bool bothArrived =
        fnd::MainLoop::main().pumpUntil([&] { return server().requestCount("/log/addMessage") == 2; });
    HttpClient::waitForForgottenRequests();

    EXPECT_TRUE(bothArrived);
    EXPECT_EQ(cache->entryCount(net::CacheStoragePolicy::Session), 0u);
    EXPECT_EQ(server().recordedRequests("/log/addMessage")[0].queryValue("message"), "one");
}

TEST_F(HttpClientTest, NewRequestsTakeTheClientDefaults) {
    const double previousTimeout = HttpClient::defaultTimeoutSeconds();
    const auto previousCache = HttpClient::defaultDownloadCache();
    EXPECT_DOUBLE_EQ(previousTimeout, 30);
    // Captures by reference, which holds because both saved values are declared before the guard
    // and so outlive it.
    fnd::ScopeGuard restore([&] {
        HttpClient::setDefaultTimeoutSeconds(previousTimeout);
        HttpClient::setDefaultDownloadCache(previousCache);
    });

    auto cache = net::DownloadCache::sharedCache();
    HttpClient::setDefaultTimeoutSeconds(12);
    HttpClient::setDefaultDownloadCache(cache);
    // The request is only built and never started, so nothing has to listen at this address. The
    // defaults must be set before make() for it to take them.
    auto request = net::HttpRequest::make("http://127.0.0.1/");

    EXPECT_DOUBLE_EQ(request->timeoutSeconds(), 12);
    EXPECT_EQ(request->downloadCache(), cache);
}

} // namespace
} // namespace velmora::test
