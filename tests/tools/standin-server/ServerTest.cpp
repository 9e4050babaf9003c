#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "StandinClient.h"
#include "platform/foundation/MainLoop.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"

namespace {

using standin::Fault;
using standin::Reply;
using standin::Request;
using standin::Server;

// Decompresses on its own, so that the server's gzip is checked by zlib
// rather than by the code under test.
std::optional<std::string> gunzip(const std::string& compressed) {
    // Zero-initialising leaves the allocator fields null, which tells zlib to use its default
    // allocators, and next_in null, which inflateInit2 is allowed to see.
    z_stream stream{};
    // 15 is the largest window, 32 KB, and adding 16 makes zlib accept the gzip wrapper alone, so
    // a raw deflate or zlib-wrapped body is refused.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    // zlib declares next_in without const by default, hence the cast; inflate only reads through
    // it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    // Each pass offers the whole buffer and appends just the part that was filled: with 4000 of
    // 4096 bytes still free, 96 are added. Truncated input ends the loop too, because inflate
    // returns Z_BUF_ERROR once it can make no progress.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        result = inflate(&stream, Z_NO_FLUSH);
        output.append(buffer, sizeof(buffer) - stream.avail_out);
    }
    inflateEnd(&stream);
    // Z_STREAM_END comes only after the gzip trailer's checksum and length have matched, so cut or
    // damaged data yields nullopt instead of partial text. The state was released just before, on
    // both outcomes.
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    return output;
}

// The steady clock keeps measured times unaffected by changes to the system time.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sets nothing but the body, so the rest keeps the defaults of Reply, which the tests below see as
// status 200 and application/json.
Reply jsonReply(const std::string& body) {
    Reply reply;
    reply.body = body;
    return reply;
}

// GoogleTest builds a new fixture object for each test, so replies, faults and records do not
// carry over from one test to the next.
class ServerTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no fixture test goes on
    // against a server that did not start.
    void SetUp() override { ASSERT_TRUE(server_.start()); }

    Server& server() { return server_; }

    // A client that shows the bytes as sent: no decompression, no escaping
    // of its own.
    httplib::Client client() {
        // Each call makes a separate client, which lets the threads below send requests at the
        // same time without sharing one.
        auto client = standin_rest::clientFor(server_.port());
        // Otherwise httplib could unpack a gzip body itself, and the test could not look at the
        // compressed bytes.
        client.set_decompress(false);
        // The tests write their escapes by hand, such as %26, and these must reach the server
        // unchanged.
        client.set_url_encode(false);
        return client;
    }

private:
    Server server_;
};

TEST_F(ServerTest, ListensOnAFreePortNamedByItsBaseAddress) {
    Server second;
    // The fixture's server is still listening here, so both must hold a port at the same time, and
    // the ports must differ.
    ASSERT_TRUE(second.start());

    EXPECT_GT(server().port(), 0);
    EXPECT_NE(second.port(), server().port());
    EXPECT_EQ(server().baseAddress(), "http://127.0.0.1:" + std::to_string(server().port()) + "/");
}

TEST_F(ServerTest, SendsTheReplyAsGivenAndSetReplyReplacesIt) {
    Reply first;
    first.status = 201;
    first.body = "first";
    first.contentType = "text/plain";
    first.headers = {{"ETag", "\"v1\""}};
    server().setReply("/krengine/rest/spot/getSpots", first);

    auto answer = client().Get("/krengine/rest/spot/getSpots");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 201);
    EXPECT_EQ(answer->body, "first");
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain");
    EXPECT_EQ(answer->get_header_value("ETag"), "\"v1\"");

    // The same route, named without its leading "/".
    server().setReply("krengine/rest/spot/getSpots", jsonReply(R"({"second":true})"));
    // The second reply sets no status, type or header, so 200 and application/json show that it
    // replaced the first one whole and was not merged with it.
    answer = client().Get("/krengine/rest/spot/getSpots");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"second":true})");
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
}

TEST_F(ServerTest, AnswersAnyMethodOnARoute) {
    server().setRoute("/echo",
                      [](const Request& request) { return jsonReply(request.method + ":" + request.body); });

    auto posted = client().Post("/echo", "payload", "text/plain");
    auto fetched = client().Get("/echo");
    ASSERT_TRUE(posted);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(posted->body, "POST:payload");
    // A GET carries no body, so nothing follows the colon.
    EXPECT_EQ(fetched->body, "GET:");
}

TEST_F(ServerTest, UnknownPathGets404WithAStatusEnvelope) {
    auto answer = client().Get("/krengine/rest/nothing/here");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    auto body = nlohmann::json::parse(answer->body);
    // The envelope has its own status code beside the HTTP status of 404, and a client that reads
    // only the body still learns of the failure.
    EXPECT_EQ(body["status"]["status_code"], standin::Envelope::unknownMethod);
    EXPECT_TRUE(body["status"]["status_message"].is_string());
}

TEST_F(ServerTest, RecordsTheQueryInOrderDecodedAndTheHeadersInLowerCase) {
    const std::string path = "/krengine/rest/session/authUser";
    server().setRoute(path, [](const Request& request) { return jsonReply(request.queryValue("tl_user")); });

    // The query covers the decoding rules in one request: %26 becomes &, + becomes a space, %2B
    // becomes +, and %2520 is decoded once, to %20 and not to a space. It also has a repeated
    // name, an empty value and a name without "=".
    auto answer =
        client().Get(path + "?v=1.3&tl_user=a%26b+c%2Bd&tl_user=second&activity=kite%2520surf&empty=&bare",
                     {{"X-Mixed-Case", "Value"}, {"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "a&b c+d") << "the route sees the decoded first value";

    auto recorded = server().recordedRequests(path);
    ASSERT_EQ(recorded.size(), 1u);
    const Request& request = recorded.front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, path);
    EXPECT_EQ(request.rawQuery,
              "v=1.3&tl_user=a%26b+c%2Bd&tl_user=second&activity=kite%2520surf&empty=&bare");
    // The expected pairs keep the order sent and both tl_user entries. "empty=" and "bare" end up
    // alike, each with an empty value.
    std::vector<std::pair<std::string, std::string>> expectedPairs{
        {"v", "1.3"},          {"tl_user", "a&b c+d"},
        {"tl_user", "second"}, {"activity", "kite%20surf"},
        {"empty", ""},         {"bare", ""}};
    EXPECT_EQ(request.queryPairs, expectedPairs);
    EXPECT_EQ(request.query.count("tl_user"), 2u);
    // A name without a value still counts as present, which its empty value alone could not tell
    // from a missing one.
    EXPECT_TRUE(request.hasQuery("bare"));
    EXPECT_FALSE(request.hasQuery("tl_token"));

    // The lookup in the header container uses the lower-case name, while header() has to find the
    // same entry however the caller spells it.
    EXPECT_EQ(request.headers.count("x-mixed-case"), 1u);
    EXPECT_EQ(request.header("X-MIXED-CASE"), "Value");
    EXPECT_EQ(request.header("accept-encoding"), "gzip");
    EXPECT_FALSE(request.hasHeader("REMOTE_ADDR")) << "only headers the client sent are recorded";
}

TEST_F(ServerTest, KeepsRecordsPerPathUntilCleared) {
    server().setReply("/a", jsonReply("{}"));
    auto httpClient = client();
    httpClient.Get("/a");
    httpClient.Post("/a", "body", "text/plain");
    httpClient.Get("/b");

    EXPECT_EQ(server().requestCount("/a"), 2u);
    // The path is given without its leading "/" and still finds the record of "/b", as with
    // setReply.
    EXPECT_EQ(server().requestCount("b"), 1u) << "unknown paths are recorded too";
    // Without a path, the records of all paths come back together: two for "/a" and one for "/b".
    ASSERT_EQ(server().recordedRequests().size(), 3u);
    EXPECT_EQ(server().recordedRequests("/a").at(1).body, "body");

    server().clearRecordedRequests();
    EXPECT_EQ(server().requestCount("/a"), 0u);
    EXPECT_TRUE(server().recordedRequests().empty());
}

TEST_F(ServerTest, CompressesExactlyTheRepliesMarkedGzip) {
    const std::string body = R"({"status":{"status_code":0},"text":")" + std::string(500, 'x') + "\"}";
    Reply compressed = jsonReply(body);
    compressed.gzip = true;
    server().setReply("/gzip", compressed);
    server().setReply("/plain", jsonReply(body));

    // A null acceptEncoding means that the test adds no such header.
    struct Case {
        const char* path;
        const char* acceptEncoding;
        bool expectGzip;
    };
    // The reply's own flag decides, not the client's header: "/gzip" is compressed with or without
    // an Accept-Encoding from the test, and "/plain" stays plain although the client would take
    // gzip.
    for (const Case& test : {Case{"/gzip", "gzip", true}, Case{"/gzip", nullptr, true},
                             Case{"/plain", "gzip, deflate, br", false}}) {
        SCOPED_TRACE(std::string(test.path) + " accepting " +
                     (test.acceptEncoding ? test.acceptEncoding : "nothing"));
        httplib::Headers headers;
        if (test.acceptEncoding) {
            headers.emplace("Accept-Encoding", test.acceptEncoding);
        }
        auto answer = client().Get(test.path, headers);
        ASSERT_TRUE(answer);
        if (test.expectGzip) {
            EXPECT_EQ(answer->get_header_value("Content-Encoding"), "gzip");
            // A failed decompression gives nullopt, which never equals the expected text, so it
            // fails here as well.
            EXPECT_EQ(gunzip(answer->body), body);
        } else {
            EXPECT_FALSE(answer->has_header("Content-Encoding"));
            EXPECT_EQ(answer->body, body);
        }
        EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    }
}

TEST_F(ServerTest, ReplyFaultsReplaceTheRoutesAnswer) {
    server().setReply("/route", jsonReply(standin::Envelope::body(0, "OK")));

    // An unset expectedBody does not skip the check: the body must then be non-empty and must not
    // parse as JSON.
    struct Case {
        const char* name;
        Fault fault;
        int expectedStatus;
        std::optional<std::string> expectedBody;
    };
    // The last case shows that the fields combine: a status alone brings an error page, while a
    // status with emptyBody keeps the 500 and drops the page.
    const std::vector<Case> cases{
        {"HTTP status", Fault{.httpStatus = 503}, 503, std::nullopt},
        {"malformed body", Fault{.malformedBody = true}, 200, "{not json"},
        {"empty body", Fault{.emptyBody = true}, 200, ""},
        {"status and empty body", Fault{.httpStatus = 500, .emptyBody = true}, 500, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Faults are not cleared between cases, so each one has to replace the one before it on
        // this path. A leftover 503 would show up in the second case, which expects 200.
        server().injectFault("/route", test.fault);
        auto answer = client().Get("/route");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, test.expectedStatus);
        if (test.expectedBody) {
            EXPECT_EQ(answer->body, *test.expectedBody);
        } else {
            EXPECT_FALSE(answer->body.empty());
            // With exceptions turned off, parse returns a discarded value for text that is not
            // JSON instead of throwing.
            EXPECT_TRUE(nlohmann::json::parse(answer->body, nullptr, false).is_discarded())
                << "an error status comes with an error page, not JSON";
        }
    }

    // The route's reply was set once, before the loop, so getting it back shows that faults cover
    // a reply without changing it.
    server().clearFaults();
    auto answer = client().Get("/route");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, standin::Envelope::body(0, "OK"));
}

TEST_F(ServerTest, PathFaultWinsOverTheWildcardAndCountsDown) {
    server().setReply("/a", jsonReply("a"));
    server().setReply("/b", jsonReply("b"));
    server().injectFault("*", Fault{.httpStatus = 502});
    // The limit of one use makes the order of requests matter: the first "/a" uses this fault up,
    // and the second falls through to the wildcard's 502.
    server().injectFault("/a", Fault{.malformedBody = true, .times = 1});

    auto httpClient = client();
    std::vector<std::pair<std::string, int>> seen;
    for (const char* path : {"/a", "/a", "/b"}) {
        auto answer = httpClient.Get(path);
        ASSERT_TRUE(answer);
        // Nine characters are exactly the length of "{not json"; the error pages of the other two
        // answers are cut short and judged by status alone.
        seen.emplace_back(answer->body.substr(0, 9), answer->status);
    }
    EXPECT_EQ(seen.at(0), (std::pair<std::string, int>{"{not json", 200}));
    EXPECT_EQ(seen.at(1).second, 502) << "once used up, the path's fault gives way to the wildcard";
    EXPECT_EQ(seen.at(2).second, 502);

    server().clearFault("*");
    auto answer = httpClient.Get("/b");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "b");
    EXPECT_EQ(server().requestCount("/a"), 2u) << "faulty answers are recorded as well";
}

TEST_F(ServerTest, GroupFaultCoversThePathsBelowItAndTheNearestGroupWins) {
    for (const char* path : {"/rest/spot/a", "/rest/spot/deep/b", "/rest/session/c", "/_standin/x"}) {
        server().setReply(path, jsonReply("ok"));
    }
    // "/rest/spot/deep/b" matches all three patterns and must get the empty body of the longest
    // one, with status 200, so nothing is mixed in from the wider faults.
    server().injectFault("*", Fault{.httpStatus = 502});
    server().injectFault("/rest/spot/*", Fault{.httpStatus = 503});
    server().injectFault("/rest/spot/deep/*", Fault{.emptyBody = true});

    struct Case {
        const char* path;
        int expectedStatus;
        const char* expectedBody;
    };
    // A null body leaves the body unchecked. "/_standin/x" expects its own reply although "*" is
    // set: the wildcard does not reach that prefix.
    const std::vector<Case> cases{
        {"/rest/spot/a", 503, nullptr},
        {"/rest/spot/deep/b", 200, ""},
        {"/rest/session/c", 502, nullptr},
        {"/_standin/x", 200, "ok"},
    };
    auto httpClient = client();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        auto answer = httpClient.Get(test.path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, test.expectedStatus);
        if (test.expectedBody) {
            EXPECT_EQ(answer->body, test.expectedBody);
        }
    }
}

TEST_F(ServerTest, DroppedConnectionIsATransportFailure) {
    server().setReply("/route", jsonReply("{}"));
    // Limited to one use, so that the second request can show the server still answering.
    server().injectFault("/route", Fault{.dropConnection = true, .times = 1});

    auto dropped = client().Get("/route");
    // The result converts to false when no response arrived at all, unlike an error status, which
    // still gives a response.
    EXPECT_FALSE(dropped);
    EXPECT_NE(dropped.error(), httplib::Error::Success);

    auto next = client().Get("/route");
    ASSERT_TRUE(next) << "the server carries on after dropping one connection";
    EXPECT_EQ(next->body, "{}");
    // The dropped request counts too, since it was recorded although it got no reply.
    EXPECT_EQ(server().requestCount("/route"), 2u);
}

TEST_F(ServerTest, DelayOnlyFaultLetsTheRouteAnswerLate) {
    server().setReply("/slow", jsonReply("late"));
    server().injectFault("/slow", Fault{.delaySeconds = 0.2});

    // The clock starts before the request is sent, so the measured time includes the whole delay.
    // Only a lower bound is checked, because a busy machine may add any amount on top.
    auto start = std::chrono::steady_clock::now();
    auto answer = client().Get("/slow");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "late");
    EXPECT_GE(secondsSince(start), 0.2);
}

TEST_F(ServerTest, StopCutsALongDelayShort) {
    server().setReply("/slow", jsonReply("late"));
    server().injectFault("/slow", Fault{.delaySeconds = 60});

    std::atomic<bool> answered{false};
    // The call blocks for as long as the server delays it, so it needs its own thread while this
    // one stops the server.
    std::thread caller([this, &answered] { answered = static_cast<bool>(client().Get("/slow")); });
    // The request is counted while its delay still runs, which makes the count the sign that it
    // has arrived. Stopping before that would not test a delay being cut.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([this] { return server().requestCount("/slow") == 1; }));

    // A delay stop() did not cut would hold the caller its whole 60 s; the
    // bound leaves a slow, busy machine room below that.
    auto start = std::chrono::steady_clock::now();
    server().stop();
    // The join comes before the checks, so that the time covers the caller's return and answered
    // has its final value.
    caller.join();
    EXPECT_LT(secondsSince(start), 30.0);
    EXPECT_FALSE(answered) << "a request cut short by stop() gets no reply";
    EXPECT_FALSE(server().isRunning());
}

TEST_F(ServerTest, RouteThatThrowsGets500AndTheServerCarriesOn) {
    // The return type must be spelled out: a lambda that only throws would be deduced as returning
    // void, which does not fit a route.
    server().setRoute("/broken", [](const Request&) -> Reply { throw std::runtime_error("bad data"); });
    server().setReply("/fine", jsonReply("fine"));

    auto httpClient = client();
    auto broken = httpClient.Get("/broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 500);
    auto body = nlohmann::json::parse(broken->body);
    EXPECT_EQ(body["status"]["status_code"], standin::Envelope::internalError);

    // Sent through the same client after the failure, to show that one throwing route does not
    // affect the others.
    auto fine = httpClient.Get("/fine");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->body, "fine");
}

TEST_F(ServerTest, ServesSlowRequestsInParallel) {
    // Every request is held at once before any is let go: one after the
    // other, the second would never arrive while the first is held.
    constexpr int kRequests = 16;
    // Echoing n lets each caller check that it got its own reply and not that of another request.
    server().setRoute("/parallel", [](const Request& request) { return jsonReply(request.queryValue("n")); });
    // No times limit is set, so the one fault holds all sixteen requests.
    server().injectFault("/parallel", Fault{.held = true});

    // Sized before the threads start, so no reallocation happens while they run. Each thread
    // writes only its own element, which needs no lock.
    std::vector<std::string> bodies(kRequests);
    std::vector<std::thread> callers;
    for (int i = 0; i < kRequests; ++i) {
        callers.emplace_back([this, i, &bodies] {
            if (auto answer = client().Get("/parallel?n=" + std::to_string(i))) {
                bodies[static_cast<std::size_t>(i)] = answer->body;
            }
        });
    }
    // The result is kept and checked after the joins. Leaving the test here on a failure would
    // destroy threads that are still joinable, which ends the program.
    const bool allHeld = fnd::MainLoop::main().pumpUntil(
        [this] { return server().heldReplyCount() == static_cast<std::size_t>(kRequests); });
    server().releaseHeldReplies();
    for (auto& caller : callers) {
        caller.join();
    }

    EXPECT_TRUE(allHeld) << server().heldReplyCount() << " held at once";
    for (int i = 0; i < kRequests; ++i) {
        // A call that failed leaves its string empty, so it is caught here along with swapped
        // replies: element 3 must hold "3".
        EXPECT_EQ(bodies[static_cast<std::size_t>(i)], std::to_string(i));
    }
    EXPECT_EQ(server().requestCount("/parallel"), static_cast<std::size_t>(kRequests));
}

// A held reply is late for as long as the test needs, on any machine: it
// comes only when released, and a stop ends it without a reply.
TEST_F(ServerTest, AHeldReplyWaitsUntilReleasedOrStopped) {
    server().setReply("/held", jsonReply("late"));
    server().injectFault("/held", Fault{.held = true, .times = 1});

    // This plain optional is written by the caller thread and read only after the join; firstDone
    // is atomic because it is read while that thread may still be running.
    std::optional<std::string> first;
    std::atomic<bool> firstDone{false};
    std::thread caller([&] {
        if (auto answer = client().Get("/held")) {
            first = answer->body;
        }
        firstDone = true;
    });
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([this] { return server().heldReplyCount() == 1; }));
    // Only the first request was held: the next one answers at once.
    auto second = client().Get("/held");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "late");
    EXPECT_FALSE(firstDone) << "the held reply waits";
    // The join below can return only once the held call has ended, so the release has to come
    // first.
    server().releaseHeldReplies();
    caller.join();
    EXPECT_EQ(first, "late");
    EXPECT_EQ(server().heldReplyCount(), 0u);

    // The earlier fault was used up by its single request, so a new one is needed to hold the
    // next.
    server().injectFault("/held", Fault{.held = true});
    // Starts as true, so that false can only come from the call having ended without a reply.
    std::atomic<bool> answered{true};
    std::thread stopped([&] { answered = static_cast<bool>(client().Get("/held")); });
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([this] { return server().heldReplyCount() == 1; }));
    server().stop();
    stopped.join();
    EXPECT_FALSE(answered) << "a request held when the server stops gets no reply";
}

TEST(ServerRecordTest, KeepsOnlyTheNewestRequestsUpToItsLimit) {
    struct Case {
        const char* name;
        std::size_t limit;
        std::vector<std::string> kept;
    };
    // Five requests are sent, so a limit of 2 drops /r0 to /r2 and keeps /r3 and /r4, oldest
    // first. A limit of 0 means no records, not unlimited ones.
    const Case cases[] = {
        {"below the limit", 10, {"/r0", "/r1", "/r2", "/r3", "/r4"}},
        {"over the limit", 2, {"/r3", "/r4"}},
        {"recording nothing", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is given at construction, so each case needs its own server.
        Server server(Server::Options{.recordedRequestLimit = c.limit});
        ASSERT_TRUE(server.start());
        auto client = standin_rest::clientFor(server.port());
        for (int i = 0; i < 5; ++i) {
            // No reply is set for these paths; requests are recorded even when the path is
            // unknown.
            client.Get("/r" + std::to_string(i));
        }
        std::vector<std::string> kept;
        for (const Request& request : server.recordedRequests()) {
            kept.push_back(request.path);
        }
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(ServerStartTest, PortInUseIsAFailureNotACrash) {
    Server first;
    ASSERT_TRUE(first.start());
    // Asks for the very port that the first server is still listening on.
    Server second(Server::Options{.port = first.port()});
    EXPECT_FALSE(second.start());
    // A server that failed to start reports port 0, not the port it was asked for.
    EXPECT_EQ(second.port(), 0);
}

} // namespace
