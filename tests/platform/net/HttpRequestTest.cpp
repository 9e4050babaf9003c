/*
 * Checks what a request delivers, and on which thread, for replies, failures, redirects, retries
 * and cancels. Most tests script the server, queue a request, pump the main loop until a callback
 * arrives, and then compare the request's state with what the server recorded. The reply hook
 * requestFinished() runs on the worker before the success callback is delivered on the main loop,
 * and a cancel has to hold back a delivery at each stage of that path. Two small subclasses
 * override the hook and main() to observe the worker side and to throw from it. The last tests use
 * startSynchronous(), which needs no queue and delivers no callbacks.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "HttpTestFixture.h"
#include "platform/foundation/MainLoop.h"
#include "tools/standin-server/Server.h"

namespace velmora::test {
namespace {

using net::HttpError;
using net::HttpRequest;

class HttpRequestTest : public HttpTestFixture {};

TEST_F(HttpRequestTest, GzipRepliesAreDecodedWhetherAskedForOrNot) {
    const std::string text = "{\"spot\":\"Lake Garda\",\"wind\":[12,14,18]}";
    // The server compresses this reply whatever the request offers, so the second round shows that
    // decoding follows the reply and not the request's own setting.
    server().setReply("/gz", gzipReplyWith(text));
    for (bool allowCompressed : {true, false}) {
        SCOPED_TRACE(allowCompressed ? "asked for gzip" : "gzip unasked");
        server().clearRecordedRequests();
        auto request = requestFor("/gz");
        request->setAllowCompressedResponse(allowCompressed);

        auto deliveries = run(request);

        EXPECT_EQ(deliveries->successes, 1);
        EXPECT_EQ(request->responseData(), text);
        const auto recorded = server().recordedRequests("/gz");
        ASSERT_EQ(recorded.size(), 1u);
        // An empty value here means that gzip was not offered.
        EXPECT_EQ(recorded[0].header("accept-encoding"), allowCompressed ? "gzip" : "");
    }
}

TEST_F(HttpRequestTest, HttpErrorStatusIsDeliveredAsAReply) {
    server().setReply("/broken", replyWith("{}"));
    // The fault overrides the status of the reply set above, which would otherwise be 200.
    server().injectFault("/broken", standin::Fault{.httpStatus = 500});
    auto request = requestFor("/broken");

    auto deliveries = run(request);

    // Success means only that a reply arrived. Callers have to look at the status to learn whether
    // the server did what they asked.
    EXPECT_EQ(deliveries->successes, 1);
    EXPECT_EQ(deliveries->failures, 0);
    EXPECT_EQ(request->responseStatusCode(), 500);
    EXPECT_FALSE(request->error().has_value());
}

TEST_F(HttpRequestTest, TimedOutTransferIsRetriedThenFails) {
    server().setReply("/slow", replyWith("{}"));
    // Ten times the time-out set below, so each attempt gives up well before its reply is due.
    server().injectFault("/slow", standin::Fault{.delaySeconds = 2.0});
    auto request = requestFor("/slow");
    request->setTimeoutSeconds(0.2);
    // Two retries after the first attempt make three transfers, which is the count the server must
    // reach, while retryCount() stays at 2.
    request->setNumberOfTimesToRetryOnTimeout(2);

    auto deliveries = run(request);

    EXPECT_EQ(deliveries->failures, 1);
    EXPECT_EQ(deliveries->successes, 0);
    ASSERT_TRUE(request->error().has_value());
    EXPECT_EQ(request->error()->code, HttpError::Code::TimedOut);
    EXPECT_EQ(request->retryCount(), 2);
    // The server may record the last attempt after the client has already given up, so the count
    // is waited for and not read just once.
    EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().requestCount("/slow") == 3; }));
}

// One way for a request to end without a usable reply, with the error code it must report.
struct FailureCase {
    const char* name;
    std::function<void(standin::Server&)> prepare;
    // A path on the stand-in server, or a whole URL.
    std::string target;
    HttpError::Code expected;
    // Counts requests on every path, so a transfer to an unexpected address on this server would
    // show up as well.
    std::size_t requestsReachingServer;
};

TEST_F(HttpRequestTest, NoReplyReachesOnlyTheFailureCallback) {
    // For targets that need no scripted reply on the server.
    const auto nothing = [](standin::Server&) {};
    const FailureCase cases[] = {
        {"dropped connection, not retried",
         [](standin::Server& s) {
             s.setReply("/drop", replyWith("{}"));
             s.injectFault("/drop", standin::Fault{.dropConnection = true});
         },
         "/drop", HttpError::Code::ConnectionFailure, 1},
        {"redirect to a file URL",
         [](standin::Server& s) { s.setReply("/to-file", redirectTo("file:///etc/hostname")); }, "/to-file",
         HttpError::Code::UnsupportedScheme, 1},
        {"ftp URL", nothing, "ftp://127.0.0.1/x", HttpError::Code::UnsupportedScheme, 0},
        {"no URL", nothing, "", HttpError::Code::InvalidUrl, 0},
        {"nobody listening", nothing, "http://127.0.0.1:1/nothing", HttpError::Code::ConnectionFailure, 0},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        server().clearRecordedRequests();
        failure.prepare(server());
        // Only a target starting with a slash is placed on the test server. The empty one does
        // not, so it reaches the request unchanged as the missing URL.
        auto request =
            HttpRequest::make(failure.target.starts_with("/") ? url(failure.target) : failure.target);
        request->setDownloadCache(nullptr);
        // Retries are allowed here so that the zero retryCount() below means something: only a
        // time-out is repeated, not a dropped or refused connection.
        request->setNumberOfTimesToRetryOnTimeout(3);

        auto deliveries = run(request);

        EXPECT_EQ(deliveries->failures, 1);
        EXPECT_EQ(deliveries->successes, 0);
        // The flag starts out true and is only cleared by a delivery on the wrong thread, so it
        // proves something only together with the one failure counted above.
        EXPECT_TRUE(deliveries->onMainThread);
        ASSERT_TRUE(request->error().has_value());
        EXPECT_EQ(request->error()->code, failure.expected) << request->error()->description();
        EXPECT_EQ(request->retryCount(), 0);
        // The redirect case expects 1: the server sees the request for /to-file, and the file
        // address is then refused by the client.
        EXPECT_EQ(server().recordedRequests().size(), failure.requestsReachingServer);
    }
}

TEST_F(HttpRequestTest, RedirectKeepsTheUrlTheTransferStartedWith) {
    server().setReply("/target", replyWith("here"));
    server().setReply("/moved", redirectTo(url("/target"), 301));
    auto request = requestFor("/moved");

    run(request);

    // The status belongs to the target's reply, so the 301 in between is not visible to the
    // caller. Only the differing original and final URLs show that a redirect took place.
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseData(), "here");
    EXPECT_EQ(request->originalUrl(), url("/moved"));
    EXPECT_EQ(request->finalUrl(), url("/target"));
}

TEST_F(HttpRequestTest, RedirectsAreFollowedOnlyForReadsWithinTheOriginUnlessAllowed) {
    // Another port of the same host is another origin.
    standin::Server elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setReply("/landing", replyWith("elsewhere"));
    server().setReply("/landing", replyWith("here"));
    // A 307 asks the client to repeat the method and body unchanged, so a followed POST would send
    // its form on to the new address.
    server().setReply("/same", redirectTo(url("/landing"), 307));
    // baseAddress() ends with a slash, hence no slash before the path.
    server().setReply("/away", redirectTo(elsewhere.baseAddress() + "landing", 307));
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        net::RedirectPolicy policy;
        // A status of 307 with an empty body means that the redirect itself became the reply. A
        // 200 means that it was followed.
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"a read within the origin", "GET", "/same", net::RedirectPolicy::SameOrigin, 200, "here"},
        {"a read to another port", "GET", "/away", net::RedirectPolicy::SameOrigin, 307, ""},
        {"a picture to another port", "GET", "/away", net::RedirectPolicy::AnyOrigin, 200, "elsewhere"},
        {"a post within the origin", "POST", "/same", net::RedirectPolicy::AnyOrigin, 307, ""},
        {"a post to another port", "POST", "/away", net::RedirectPolicy::AnyOrigin, 307, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRecordedRequests();
        elsewhere.clearRecordedRequests();
        auto request = requestFor(c.path);
        request->setMethod(c.method);
        // The POST cases use the widest policy on purpose, to show that even AnyOrigin does not
        // forward a form.
        request->setRedirectPolicy(c.policy);
        if (std::string(c.method) == "POST") {
            request->setBody("tl_token=0123456789abcdef&report=windy");
        }

        const auto deliveries = run(request);

        EXPECT_EQ(deliveries->successes, 1) << "a redirect not followed is the reply";
        EXPECT_EQ(request->responseStatusCode(), c.status);
        EXPECT_EQ(request->responseData(), c.body);
        const bool followed = c.status == 200;
        const bool away = std::string(c.path) == "/away";
        // For the GET to /away under AnyOrigin, followed and away are both true, so this server
        // expects 0 landings and the other one 1. When nothing is followed, both expect 0.
        EXPECT_EQ(server().requestCount("/landing"), followed && !away ? 1u : 0u);
        EXPECT_EQ(elsewhere.requestCount("/landing"), followed && away ? 1u : 0u);
    }
}

TEST_F(HttpRequestTest, PostSendsMethodBodyAndHeadersAndReadsReplyHeadersInAnyCase) {
    server().setReply("/form", replyWith("{}", 200, {{"X-Station-Id", "42"}}));
    auto request = requestFor("/form");
    request->setMethod("POST");
    request->setBody("name=Lake%20Garda&wind=12");
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");

    run(request);

    const auto recorded = server().recordedRequests("/form");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    // The body must arrive byte for byte, with its percent escapes neither decoded nor encoded a
    // second time.
    EXPECT_EQ(recorded[0].body, "name=Lake%20Garda&wind=12");
    EXPECT_EQ(recorded[0].header("content-type"), "application/x-www-form-urlencoded");
    // The server sends the name in mixed case. Looking it up in lower and in upper case shows that
    // neither spelling has to match.
    EXPECT_EQ(request->responseHeaders().value("x-station-id"), "42");
    EXPECT_EQ(request->responseHeaders().value("X-STATION-ID"), "42");
}

TEST_F(HttpRequestTest, ResponseStringIsUtf8WhateverCharsetTheServerDeclares) {
    struct Case {
        const char* contentType;
        std::string body;
    };
    // The same word in two encodings: the second letter takes two bytes in UTF-8 but the single
    // byte \xfc in ISO-8859-1.
    const std::string utf8 = "Z\xc3\xbcrich";
    const Case cases[] = {
        {"text/plain; charset=ISO-8859-1", "Z\xfcrich"},
        {"text/plain; charset=utf-8", utf8},
        {"application/json", utf8},
    };
    for (const auto& charsetCase : cases) {
        SCOPED_TRACE(charsetCase.contentType);
        standin::Reply reply = replyWith(charsetCase.body);
        reply.contentType = charsetCase.contentType;
        server().setReply("/text", reply);
        auto request = requestFor("/text");

        run(request);

        // responseData() keeps the bytes as received, and only responseString() converts them. For
        // the first case the two therefore differ.
        EXPECT_EQ(request->responseData(), charsetCase.body);
        EXPECT_EQ(request->responseString(), utf8);
    }
}

TEST_F(HttpRequestTest, CancelledBeforeStartNeverReachesTheServer) {
    server().setReply("/never", replyWith("{}"));
    auto request = requestFor("/never");
    // run() would wait for a callback that must not come, so the cancel tests attach the counters
    // themselves and wait for isFinished().
    auto deliveries = watch(*request);
    request->cancel();

    queue().addOperation(request);
    // A cancelled request still has to pass through the queue and finish, or anyone waiting for
    // the queue would hang.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return request->isFinished(); }));
    // Runs whatever was posted to the main loop, so that a wrongly delivered callback is counted
    // before the check.
    fnd::MainLoop::main().runPending();

    EXPECT_EQ(deliveries->total(), 0);
    EXPECT_EQ(server().requestCount("/never"), 0u);
}

TEST_F(HttpRequestTest, CancelledDuringTransferStopsAndDeliversNothing) {
    server().setReply("/slow", replyWith("{}"));
    // The reply never comes, and the request's own time-out lies beyond the
    // wait below: only the cancel can end the transfer in time.
    server().injectFault("/slow", standin::Fault{.held = true});
    auto request = requestFor("/slow");
    request->setTimeoutSeconds(10 * fnd::MainLoop::kHangLimitSeconds);
    auto deliveries = watch(*request);

    queue().addOperation(request);
    // Waits until the server has the request, so that the cancel hits a running transfer and not a
    // queued one.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().requestCount("/slow") == 1; }));
    request->cancel();

    // The result is kept in a variable so that the held reply is released before the check,
    // whether or not the cancel worked.
    const bool stopped = fnd::MainLoop::main().pumpUntil([&] { return request->isFinished(); });
    // A transfer the cancel missed would otherwise hold up the next test.
    server().releaseHeldReplies();
    EXPECT_TRUE(stopped) << "the transfer went on after the cancel";
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(deliveries->total(), 0);
}

TEST_F(HttpRequestTest, CancelledAfterTheReplyButBeforeDeliveryDeliversNothing) {
    server().setReply("/quick", replyWith("{}"));
    auto request = requestFor("/quick");
    auto deliveries = watch(*request);

    queue().addOperation(request);
    // The worker has posted the delivery; the main loop has not run it yet.
    queue().waitUntilAllOperationsAreFinished();
    // The delivery is already posted at this point, so the cancel can only take effect if it is
    // noticed when the delivery runs.
    request->cancel();
    fnd::MainLoop::main().runPending();

    // Shows that the transfer did complete. The reply stays readable on the request although no
    // callback reports it.
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(deliveries->total(), 0);
}

// A request class that builds its result on the worker thread, as the
// application's request classes do.
class CountingRequest : public HttpRequest {
public:
    using HttpRequest::HttpRequest;
    std::size_t commas = 0;
    bool parsedOffMainThread = false;
    bool throwWhileParsing = false;

protected:
    void requestFinished() override {
        // Noted before the possible throw, so the thread is known in either case.
        parsedOffMainThread = !fnd::MainLoop::main().isMainThread();
        if (throwWhileParsing) {
            throw std::runtime_error("unexpected reply");
        }

        commas = static_cast<std::size_t>(std::count(responseData().begin(), responseData().end(), ','));
        // Called last, so the count is in place before the base class carries on.
        HttpRequest::requestFinished();
    }
};

TEST_F(HttpRequestTest, ReplyHookRunsOnTheWorkerBeforeTheSuccessCallback) {
    server().setReply("/list", replyWith("[1,2,3,4]"));
    auto request = fnd::make<CountingRequest>(url("/list"));
    request->setDownloadCache(nullptr);
    // Zero doubles as "no callback yet" in the wait below, so the reply must contain at least one
    // comma. "[1,2,3,4]" has three.
    std::size_t commasSeenByCallback = 0;
    request->setOnSuccess([&](HttpRequest& finished) {
        // The cast holds because this callback is installed on a CountingRequest only.
        commasSeenByCallback = static_cast<CountingRequest&>(finished).commas;
    });
    // Ends the wait early when the transfer fails, instead of running into the pump's limit.
    bool failed = false;
    request->setOnFailure([&](HttpRequest&) { failed = true; });

    queue().addOperation(request);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return commasSeenByCallback > 0 || failed; }));

    EXPECT_TRUE(request->parsedOffMainThread);
    EXPECT_EQ(commasSeenByCallback, 3u);
}

TEST_F(HttpRequestTest, ReplyHookThatThrowsStillDeliversTheReply) {
    server().setReply("/list", replyWith("[1,2]"));
    auto request = fnd::make<CountingRequest>(url("/list"));
    request->setDownloadCache(nullptr);
    // Has to be set before the request is queued, because the worker reads it.
    request->throwWhileParsing = true;

    auto deliveries = run(request);

    // An exception from the hook does not turn a received reply into a failure. The subclass's own
    // result is missing, though: commas stays 0 because the throw comes before the count.
    EXPECT_EQ(deliveries->successes, 1);
    EXPECT_EQ(request->responseData(), "[1,2]");
}

// A request class whose own main() fails before the transfer, as one that
// builds its address there might.
class ThrowingMainRequest : public HttpRequest {
public:
    using HttpRequest::HttpRequest;
    // Selected by the test before the start. Both exceptions leave main() before
    // HttpRequest::main() is called, so in those cases no transfer begins.
    enum class Throws { Nothing, StandardException, Other } throws = Throws::Nothing;
    // Gives the test a view of the base class's synchronous flag.
    bool synchronousNow() const { return isSynchronous(); }

protected:
    void main() override {
        if (throws == Throws::StandardException) {
            throw std::runtime_error("no address");
        }
        if (throws == Throws::Other) {
            // An int does not derive from std::exception, so a handler for standard exceptions
            // lets it through.
            throw 42;
        }
        HttpRequest::main();
    }
};

TEST_F(HttpRequestTest, StartSynchronousEndsSynchronousWhateverMainThrows) {
    server().setReply("/sync", replyWith("[1]"));
    using Throws = ThrowingMainRequest::Throws;
    struct Case {
        const char* name;
        Throws throws;
        bool reachesCaller;
    };
    const Case cases[] = {
        {"no exception", Throws::Nothing, false},
        {"std::exception, reported", Throws::StandardException, false},
        {"other exception, passed on", Throws::Other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = fnd::make<ThrowingMainRequest>(url("/sync"));
        request->setDownloadCache(nullptr);
        request->throws = c.throws;
        bool reachedCaller = false;
        // Only int is caught. A std::runtime_error that got out of startSynchronous() would escape
        // the test body and fail the test.
        try {
            request->startSynchronous();
        } catch (int) {
            reachedCaller = true;
        }
        EXPECT_EQ(reachedCaller, c.reachesCaller);
        // The flag must be cleared on every way out, including the one where the exception passes
        // through to the caller.
        EXPECT_FALSE(request->synchronousNow());
    }
}

TEST_F(HttpRequestTest, StartSynchronousRunsTheHookButNoCallbacks) {
    server().setReply("/sync", replyWith("[1,2,3]"));
    auto request = fnd::make<CountingRequest>(url("/sync"));
    request->setDownloadCache(nullptr);
    auto deliveries = watch(*request);

    request->startSynchronous();
    // Gives a callback posted by mistake the chance to run, so that the zero total below is a real
    // result.
    fnd::MainLoop::main().runPending();

    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseData(), "[1,2,3]");
    // "[1,2,3]" holds two commas, which shows that the reply hook ran although no queue was
    // involved.
    EXPECT_EQ(request->commas, 2u);
    EXPECT_EQ(deliveries->total(), 0);
}

} // namespace
} // namespace velmora::test
