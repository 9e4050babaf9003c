/*
 * Exercises the response cache by sending the same request more than once and asking who answered
 * it. Each test scripts the server's reply, runs requests one after another through the fixture's
 * queue, and compares the server's request count with didUseCachedResponse(). The requests of a
 * test share one cache object, so the order of the fetches matters. Replies grow old by advancing
 * the main loop's clock instead of waiting. Tests that loop over cases empty the session store and
 * the request record first, so that a case cannot be answered by the one before it.
 */
#include <atomic>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "HttpTestFixture.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/HttpRequest.h"

namespace velmora::test {
namespace {

using net::CachePolicy;
using net::CacheStoragePolicy;
using net::DownloadCache;
using net::HttpRequest;

// In seconds. Tests make a reply stale by advancing kLifetime + 1, that is 61 seconds.
constexpr double kLifetime = 60;

class HttpRequestCacheTest : public HttpTestFixture {
protected:
    std::shared_ptr<HttpRequest>
    cachedRequestFor(const std::string& path, CachePolicy policy = CachePolicy::UseCacheIfFreshElseRevalidate,
                     CacheStoragePolicy storage = CacheStoragePolicy::Session) {
        auto request = requestFor(path);
        // requestFor() switches caching off by setting a null cache, so the shared one has to be
        // set after that call. Without this line each fetch would go to the server.
        request->setDownloadCache(cache_);
        request->setCachePolicy(policy);
        request->setCacheStoragePolicy(storage);
        request->setSecondsToCache(kLifetime);
        return request;
    }

    // Runs a request and checks that it reached the success callback.
    std::shared_ptr<HttpRequest> fetch(std::shared_ptr<HttpRequest> request) {
        // run() returns after either callback, so the count tells a reply from a failure. An HTTP
        // error status also arrives as a success, which lets the 404 and 500 cases below use this
        // helper.
        auto deliveries = run(request);
        EXPECT_EQ(deliveries->successes, 1) << request->url();
        return request;
    }

    // Base class members are constructed first, so the temporary home exists before the cache
    // folder is looked up. The pointer is not const because the restart test replaces it.
    std::shared_ptr<DownloadCache> cache_ = DownloadCache::inCachesFolder("TestCache");
};

struct PolicyCase {
    const char* name;
    CachePolicy policy;
    double secondsBetween;
    // Counts both fetches of a case: 1 means that the second one never reached the server.
    std::size_t transfers;
    bool secondFromCache;
};

TEST_F(HttpRequestCacheTest, PolicyDecidesWhetherTheSecondRequestGoesToTheServer) {
    // The reply carries neither ETag nor Last-Modified, so a stale copy offers nothing to
    // revalidate with. After 61 seconds the default policy has to transfer again, while the
    // any-age policy still answers from the store after 6000.
    server().setReply("/spots", replyWith("spots v1"));
    const PolicyCase cases[] = {
        {"fresh reply answers", CachePolicy::UseCacheIfFreshElseRevalidate, 0, 1, true},
        {"stale reply without validators is loaded again", CachePolicy::UseCacheIfFreshElseRevalidate,
         kLifetime + 1, 2, false},
        {"any age answers", CachePolicy::UseCacheAnyAgeElseLoad, 100 * kLifetime, 1, true},
        {"cache bypassed", CachePolicy::DoNotReadFromNorWriteToCache, 0, 2, false},
    };
    for (const auto& policyCase : cases) {
        SCOPED_TRACE(policyCase.name);
        // A reply left by the previous case would answer the first fetch and make the transfer
        // count one too low.
        cache_->clearCachedResponses(CacheStoragePolicy::Session);
        server().clearRecordedRequests();

        fetch(cachedRequestFor("/spots", policyCase.policy));
        fnd::MainLoop::main().advance(policyCase.secondsBetween);
        auto second = fetch(cachedRequestFor("/spots", policyCase.policy));

        EXPECT_EQ(server().requestCount("/spots"), policyCase.transfers);
        EXPECT_EQ(second->didUseCachedResponse(), policyCase.secondFromCache);
        EXPECT_EQ(second->responseStatusCode(), 200);
        EXPECT_EQ(second->responseData(), "spots v1");
    }
}

// A reply its user knows to be out of date (the server refused what it
// offered) is asked for again while it is still fresh, and the new reply
// answers the uses after it.
TEST_F(HttpRequestCacheTest, AReloadAsksTheServerDespiteAFreshReplyAndStoresItsOwn) {
    server().setReply("/models", replyWith("models v1"));
    fetch(cachedRequestFor("/models"));
    // The clock does not move in this test, so the stored v1 is still fresh and an ordinary fetch
    // would return it.
    server().setReply("/models", replyWith("models v2"));

    auto reloaded = fetch(cachedRequestFor("/models", CachePolicy::ReloadIgnoringCacheData));
    // Uses the default policy again. The total of two transfers shows that this fetch made none,
    // and its v2 body shows that the reload overwrote v1.
    auto afterwards = fetch(cachedRequestFor("/models"));

    EXPECT_EQ(server().requestCount("/models"), 2u);
    EXPECT_FALSE(reloaded->didUseCachedResponse());
    EXPECT_EQ(reloaded->responseData(), "models v2");
    EXPECT_TRUE(afterwards->didUseCachedResponse());
    EXPECT_EQ(afterwards->responseData(), "models v2");
}

// The server sends value under replyHeader, and the client has to return the same value under
// requestHeader once its copy is stale.
struct ValidatorCase {
    const char* replyHeader;
    const char* value;
    const char* requestHeader;
};

TEST_F(HttpRequestCacheTest, StaleReplyIsRevalidatedAndReusedOnNotModified) {
    const ValidatorCase cases[] = {
        {"ETag", "\"v1\"", "if-none-match"},
        {"Last-Modified", "Wed, 05 Mar 2014 11:00:00 GMT", "if-modified-since"},
    };
    for (const auto& validator : cases) {
        SCOPED_TRACE(validator.replyHeader);
        cache_->clearCachedResponses(CacheStoragePolicy::Session);
        server().clearRecordedRequests();
        // Captures the case by copy, so the handler does not depend on the table after the loop
        // moves on.
        server().setRoute("/station", [validator](const standin::Request& request) {
            if (request.header(validator.requestHeader) == validator.value) {
                return replyWith("", 304);
            }
            return replyWith("station v1", 200, {{validator.replyHeader, validator.value}});
        });

        fetch(cachedRequestFor("/station"));
        fnd::MainLoop::main().advance(kLifetime + 1);
        auto revalidated = fetch(cachedRequestFor("/station"));
        // The clock stands still after the revalidation. Had the 304 not restarted the lifetime,
        // this fetch would be a third recorded request.
        auto afterwards = fetch(cachedRequestFor("/station"));

        const auto recorded = server().recordedRequests("/station");
        // Stops the test here on a wrong count, because the next lines index both entries.
        ASSERT_EQ(recorded.size(), 2u) << "the 304 must make the stored reply fresh again";
        EXPECT_FALSE(recorded[0].hasHeader(validator.requestHeader));
        EXPECT_EQ(recorded[1].header(validator.requestHeader), validator.value);
        // The caller sees the stored status and body, not the bare 304 with its empty body.
        EXPECT_EQ(revalidated->responseStatusCode(), 200);
        EXPECT_EQ(revalidated->responseData(), "station v1");
        EXPECT_TRUE(revalidated->didUseCachedResponse());
        EXPECT_TRUE(afterwards->didUseCachedResponse());
    }
}

TEST_F(HttpRequestCacheTest, ChangedReplyReplacesTheStaleOne) {
    // Atomic, so that the route handler may read it on another thread than the one that changes
    // it.
    std::atomic<int> version = 1;
    server().setRoute("/station", [&version](const standin::Request& request) {
        const std::string etag = "\"v" + std::to_string(version.load()) + "\"";
        if (request.header("if-none-match") == etag) {
            return replyWith("", 304);
        }
        return replyWith("station " + etag, 200, {{"ETag", etag}});
    });

    fetch(cachedRequestFor("/station"));
    // The stale copy now offers "v1" while the handler computes "v2". They differ, so the server
    // answers with a full 200 instead of a 304.
    version = 2;
    fnd::MainLoop::main().advance(kLifetime + 1);
    auto changed = fetch(cachedRequestFor("/station"));
    auto fromCache = fetch(cachedRequestFor("/station"));

    EXPECT_FALSE(changed->didUseCachedResponse());
    EXPECT_EQ(changed->responseData(), "station \"v2\"");
    EXPECT_TRUE(fromCache->didUseCachedResponse());
    EXPECT_EQ(fromCache->responseData(), "station \"v2\"");
}

TEST_F(HttpRequestCacheTest, OnlySuccessfulGetRepliesAreStored) {
    struct Case {
        const char* name;
        int status;
        const char* method;
    };
    // Each case departs from a storable reply in one respect: the first two in status, the last in
    // method.
    const Case cases[] = {{"server error", 500, "GET"}, {"not found", 404, "GET"}, {"POST", 200, "POST"}};
    for (const auto& storeCase : cases) {
        SCOPED_TRACE(storeCase.name);
        cache_->clearCachedResponses(CacheStoragePolicy::Session);
        server().clearRecordedRequests();
        server().setReply("/item", replyWith("{}", storeCase.status));

        // The second round is the real check, since it would be answered from the store if the
        // first reply had been kept.
        for (int i = 0; i < 2; ++i) {
            auto request = cachedRequestFor("/item");
            request->setMethod(storeCase.method);
            fetch(request);
            EXPECT_FALSE(request->didUseCachedResponse());
        }
        EXPECT_EQ(server().requestCount("/item"), 2u);
    }
}

TEST_F(HttpRequestCacheTest, EachStorageIsEmptiedOnItsOwn) {
    server().setReply("/session", replyWith("kept for the session"));
    server().setReply("/permanent", replyWith("kept on disk"));
    const auto fetchBoth = [&] {
        fetch(cachedRequestFor("/session", CachePolicy::UseCacheIfFreshElseRevalidate,
                               CacheStoragePolicy::Session));
        fetch(cachedRequestFor("/permanent", CachePolicy::UseCacheIfFreshElseRevalidate,
                               CacheStoragePolicy::Permanent));
    };
    fetchBoth();

    cache_->clearCachedResponses(CacheStoragePolicy::Session);
    fetchBoth();
    // Counts add up over the whole test. Both paths start at 1, and clearing the session store
    // raises only /session to 2.
    EXPECT_EQ(server().requestCount("/session"), 2u);
    EXPECT_EQ(server().requestCount("/permanent"), 1u);

    cache_->clearCachedResponses(CacheStoragePolicy::Permanent);
    fetchBoth();
    // Clearing the permanent store raises only /permanent, so both counts end at 2.
    EXPECT_EQ(server().requestCount("/session"), 2u);
    EXPECT_EQ(server().requestCount("/permanent"), 2u);
}

TEST_F(HttpRequestCacheTest, PermanentReplyAnswersAfterARestart) {
    server().setReply("/profile", replyWith("profile"));
    fetch(cachedRequestFor("/profile", CachePolicy::UseCacheIfFreshElseRevalidate,
                           CacheStoragePolicy::Permanent));

    // The path is read from the old cache before the assignment lets go of it. A new object over
    // the same folder plays the part of a restarted application.
    cache_ = DownloadCache::make(cache_->storagePath());
    // This request has the default Session storage policy, so a permanently stored reply must be
    // found whatever storage the reader names.
    auto afterRestart = fetch(cachedRequestFor("/profile"));

    EXPECT_TRUE(afterRestart->didUseCachedResponse());
    EXPECT_EQ(afterRestart->responseData(), "profile");
    EXPECT_EQ(server().requestCount("/profile"), 1u);
}

} // namespace
} // namespace velmora::test
