#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIJSONRequest.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"

namespace {

// Has to match the service and method that EchoRequest::main() passes to setURLForService(), or
// replies and faults would be set for a path no request reaches.
constexpr const char* kEchoPath = "/krengine/rest/test/echo";

// A request of a made-up method, so that the base can be driven on its own.
class EchoRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    // Read when main() runs, so a test has to fill it before the request is queued.
    fnd::Value parameters = fnd::Value::object();
    bool buildAddress = true;

protected:
    // The address has to be set before the base main() runs. With buildAddress off the base runs
    // without one, which ends in the failure callback.
    void main() override {
        if (buildAddress) {
            setURLForService("krengine/rest/test/", "echo", parameters);
        }
        KRAPIJSONRequest::main();
    }
};

// Counts outcomes for send(), which waits for the sum of both counters to grow; a callback that
// raised neither would leave it waiting until the pump gives up.
class EchoDelegate {
public:
    void succeeded(EchoRequest& request) {
        ++successes;
        // The failure callback gets no request, so after a failure this still holds the status of
        // the last success.
        lastStatus = request.statusCode();
    }
    void failed() { ++failures; }

    int successes = 0;
    int failures = 0;
    std::int64_t lastStatus = 0;
};

class KRAPIRequestTest : public velmora::test::StandinServerTest {
protected:
    // Runs one request to its callback and returns it for inspection. configure is applied before
    // the request is queued, so whatever main() reads is already set.
    std::shared_ptr<EchoRequest> send(std::function<void(EchoRequest&)> configure = {}) {
        auto request = fnd::make<EchoRequest>();
        if (configure) {
            configure(*request);
        }
        request->setDelegate(delegate, &EchoDelegate::succeeded, &EchoDelegate::failed);
        // Taken before queueing so that a second send() in one test waits for its own callback:
        // after one success the sum is 1, and the wait ends at 2.
        const int before = delegate->successes + delegate->failures;
        KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
        // An ASSERT cannot be used here, as it returns void from a function that has a result;
        // after a time-out the test goes on with an unfinished request.
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil(
            [&] { return delegate->successes + delegate->failures > before; }));
        return request;
    }

    // The HTTP status is fixed at 200, so with this helper the body alone decides the status code
    // of the request.
    void reply(const std::string& body) {
        server().setReply(kEchoPath, standin::Reply{.status = 200, .body = body});
    }

    std::map<std::string, std::string> lastQuery() {
        const auto requests = server().recordedRequests(kEchoPath);
        EXPECT_FALSE(requests.empty());
        // EXPECT does not stop the function, and back() on an empty vector is undefined, so the
        // empty case has to leave here.
        if (requests.empty()) {
            return {};
        }
        return {requests.back().queryPairs.begin(), requests.back().queryPairs.end()};
    }

    velmora::test::TempHome home;
    // Shared so that a test can let go of the delegate while a request that was given it has yet
    // to run.
    std::shared_ptr<EchoDelegate> delegate = std::make_shared<EchoDelegate>();
};

TEST_F(KRAPIRequestTest, QueryCarriesTheCommonKeys) {
    reply(R"({"status":{"status_code":0,"status_message":"OK"}})");
    // The request passes its own "v" of 9, yet 1.3 is expected below: a common key wins over a
    // method parameter of the same name.
    send([](EchoRequest& r) { r.parameters = {{"spot_id", 12}, {"v", "9"}}; });

    // The whole map is compared, so an extra key fails as well; tl_token and activity are absent
    // because this test stores neither.
    const std::map<std::string, std::string> expected{
        {"spot_id", "12"},
        {"format", "json"},
        {"v", "1.3"},
        {"device_id", fnd::Md5::hexDigest(fnd::Device::hardwareAddress() + fnd::Bundle::identifier())},
        {"device_type", fnd::Device::model()},
        {"device_os", fnd::Device::systemVersion()},
        {"vl_ver", fnd::Bundle::bundleVersion()},
        {"tl_apikey", fnd::AppConfig::apiKey()},
    };
    EXPECT_EQ(lastQuery(), expected);
}

TEST_F(KRAPIRequestTest, TokenAndActivityAreThoseOfTheCreation) {
    reply(R"({"status":{"status_code":0}})");
    auto api = KRAPI::sharedKRAPI();
    api->saveSettingsValue("tok-1", "tl_token");
    api->saveSettingsValue("Kite & Wave", "primaryActivity");

    auto request = fnd::make<EchoRequest>();
    request->setDelegate(delegate, &EchoDelegate::succeeded, &EchoDelegate::failed);
    // Changed after creation but before queueing. The query must still say tok-1, so reading the
    // token only when the request runs would break this test.
    api->saveSettingsValue("tok-2", "tl_token");
    api->enqueueAPIRequest(request);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return delegate->successes == 1; }));

    auto query = lastQuery();
    EXPECT_EQ(query["tl_token"], "tok-1");
    // Escaped once: the server decodes exactly what the user chose.
    EXPECT_EQ(query["activity"], "Kite & Wave");
    EXPECT_NE(server().recordedRequests(kEchoPath).back().rawQuery.find("activity=Kite%20%26%20Wave"),
              std::string::npos);
}

TEST_F(KRAPIRequestTest, ValuesWithQuerySyntaxArriveIntact) {
    reply(R"({"status":{"status_code":0}})");
    send([](EchoRequest& r) { r.parameters = {{"search", "A&B=C+D ü"}}; });
    auto query = lastQuery();
    EXPECT_EQ(query["search"], "A&B=C+D ü");
    // An unescaped & would have ended the value at "A" and started a new pair named B.
    EXPECT_EQ(query.count("B"), 0u);
}

TEST_F(KRAPIRequestTest, StatusCodesOfTheEnvelope) {
    struct Case {
        const char* name;
        std::string body;
        std::int64_t status;
        // One ending for each expected report, in order; an empty list means that nothing may be
        // reported.
        std::vector<std::string> reportTitleEndings;
    };
    // Codes 0 and 6 pass without a report, and so does a status object that lacks a code. Text
    // that is not JSON gives two reports, while a list, which does parse, gives one. Other codes
    // end the title with their own number, as in " Error5".
    const std::vector<Case> cases = {
        {"status 0 with a message", R"({"status":{"status_code":0,"status_message":"fine"}})", 0, {}},
        {"status without a code", R"({"status":{"status_message":"fine"}})", 0, {}},
        {"top-level 6", R"({"status_code":6})", 6, {}},
        {"numeric text", R"({"status":{"status_code":"6"}})", 6, {}},
        {"not JSON", "<html>Bad gateway</html>", -2, {" Error", " Error-2"}},
        {"empty body", "", -2, {" Error", " Error-2"}},
        {"a list", "[1,2]", -2, {" Error-2"}},
        {"no status", R"({"data":1})", -2, {" Error-2"}},
        {"status 5", R"({"status":{"status_code":5,"status_message":"bad"}})", 5, {" Error5"}},
        {"status 2", R"({"status":{"status_code":2}})", 2, {" Error2"}},
        // A code that is no number is no success.
        {"code as a word", R"({"status":{"status_code":"fine"}})", -2, {" Error-2"}},
        {"null code", R"({"status":{"status_code":null}})", -2, {" Error-2"}},
        {"status as text", R"({"status":"ok"})", -2, {" Error-2"}},
        {"code false", R"({"status":{"status_code":false}})", -2, {" Error-2"}},
        {"top-level code as a word", R"({"status_code":"broken"})", -2, {" Error-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply(c.body);
        velmora::test::ReportRecorder recorder;
        // A parameter of its own per case keeps the cached replies apart.
        auto request = send([&](EchoRequest& r) { r.parameters = {{"case", c.name}}; });
        // The status is copied in the success callback, so this also shows that malformed replies
        // arrive as successes with status -2.
        EXPECT_EQ(delegate->lastStatus, c.status);
        const auto reports = recorder.reports();
        // Has to stop on a mismatch, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(reports.size(), c.reportTitleEndings.size());
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const auto& title = reports[i].title;
            EXPECT_EQ(title.substr(title.size() - c.reportTitleEndings[i].size()), c.reportTitleEndings[i]);
        }
        // Checked where the reply carried an error code of its own, 5 or 2; the -2 cases are left
        // out.
        if (!reports.empty() && c.status != -2) {
            EXPECT_NE(reports.back().report.find("Error on call: "), std::string::npos);
        }
    }
}

TEST_F(KRAPIRequestTest, ReportedAddressHidesTheKeyAndToken) {
    KRAPI::sharedKRAPI()->saveSettingsValue("secret-token", "tl_token");
    reply(R"({"status":{"status_code":5}})");
    velmora::test::ReportRecorder recorder;
    send();
    ASSERT_EQ(recorder.count(), 1u);
    const std::string report = recorder.reports()[0].report;
    EXPECT_NE(report.find("tl_token=(redacted)"), std::string::npos);
    EXPECT_NE(report.find("tl_apikey=(redacted)"), std::string::npos);
    // Searches the whole report for the values themselves, so a leak outside the two redacted
    // query pairs fails too.
    EXPECT_EQ(report.find("secret-token"), std::string::npos);
    EXPECT_EQ(report.find(fnd::AppConfig::apiKey()), std::string::npos);
}

TEST_F(KRAPIRequestTest, SuccessForEveryReplyFailureOnlyWithout) {
    // Success means that a reply came, whatever it says: even status 500 with a body that is no
    // JSON reaches the success callback.
    server().setReply(kEchoPath, standin::Reply{.status = 500, .body = "oops"});
    send();
    EXPECT_EQ(delegate->successes, 1);

    // The address is the same as before, so this also needs the 500 reply not to have been cached;
    // a stored one would give a second success.
    server().injectFault(kEchoPath, standin::Fault{.dropConnection = true});
    send();
    EXPECT_EQ(delegate->failures, 1);
    // With the fault gone, the next failure can come only from the missing address.
    server().clearFaults();

    send([](EchoRequest& r) { r.buildAddress = false; });
    EXPECT_EQ(delegate->failures, 2);
    EXPECT_EQ(delegate->successes, 1);
}

TEST_F(KRAPIRequestTest, IgnoredReplyKeepsTheStatusSetBeforehand) {
    reply(R"({"status":{"status_code":0},"rows":[1]})");
    // The status is set before queueing. The reply says 0 and has rows, but neither is read: the
    // status stays 6 and the JSON stays null.
    auto request = send([](EchoRequest& r) { r.ignoreJSONResponeAndSetStatusCode(6); });
    EXPECT_EQ(request->statusCode(), 6);
    EXPECT_TRUE(request->jsonResponse().is_null());
}

TEST_F(KRAPIRequestTest, CallbacksToADelegateThatIsGoneAreDropped) {
    reply(R"({"status":{"status_code":0}})");
    auto request = fnd::make<EchoRequest>();
    request->setDelegate(delegate, &EchoDelegate::succeeded, &EchoDelegate::failed);
    delegate.reset();
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    // No delegate is left to count callbacks, so the wait has to watch the request itself.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return request->isFinished(); }));
    // Lets work still waiting on the main loop run now, where a callback into the destroyed
    // delegate would show.
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(server().requestCount(kEchoPath), 1u);
}

TEST_F(KRAPIRequestTest, FreshRepliesComeFromTheCacheStaleOnesAreRevalidated) {
    int conditionalRequests = 0;
    // Answers a request that carries the ETag with an empty 304 and others with the full body, so
    // the counter tells a revalidation from a plain reload.
    server().setRoute(kEchoPath, [&](const standin::Request& request) {
        if (request.header("If-None-Match") == "\"v1\"") {
            ++conditionalRequests;
            return standin::Reply{304, "", "application/json", {{"ETag", "\"v1\""}}};
        }
        return standin::Reply{
            200, R"({"status":{"status_code":0},"n":1})", "application/json", {{"ETag", "\"v1\""}}};
    });

    send();
    send();
    EXPECT_EQ(server().requestCount(kEchoPath), 1u) << "a fresh reply is used without a transfer";
    EXPECT_EQ(delegate->successes, 2);

    fnd::MainLoop::main().advance(61); // past the default lifetime of 60 seconds
    auto revalidated = send();
    EXPECT_EQ(server().requestCount(kEchoPath), 2u);
    EXPECT_EQ(conditionalRequests, 1);
    // The 304 had no body, so n can only come from the stored reply.
    EXPECT_EQ(fnd::integerForKey(revalidated->jsonResponse(), "n"), 1);
}

TEST_F(KRAPIRequestTest, OnlyWellFormedRepliesWithoutAnErrorAreKeptForLater) {
    struct Case {
        const char* name;
        standin::Fault fault;
        // Null keeps a good body and leaves it to the fault to spoil the reply.
        const char* routeBody;
    };
    const std::vector<Case> cases{
        {"malformed body", standin::Fault{.malformedBody = true, .times = 1}, nullptr},
        {"empty body", standin::Fault{.emptyBody = true, .times = 1}, nullptr},
        {"error page with 503", standin::Fault{.httpStatus = 503, .times = 1}, nullptr},
        {"envelope with an error", standin::Fault{}, R"({"status":{"status_code":99}})"},
        {"a list, not an envelope", standin::Fault{}, R"([1,2])"},
        {"code as a word", standin::Fault{}, R"({"status":{"status_code":"broken"},"n":1})"},
        {"null code", standin::Fault{}, R"({"status":{"status_code":null},"n":1})"},
        {"code false", standin::Fault{}, R"({"status":{"status_code":false},"n":1})"},
        {"status as text", standin::Fault{}, R"({"status":"ok","n":1})"},
        {"top-level code as a word", standin::Fault{}, R"({"status_code":"broken","n":1})"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The previous case ended with a good reply at this same address; left in the cache, it
        // would answer the first send() below.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().clearRecordedRequests();
        reply(test.routeBody ? test.routeBody : R"({"status":{"status_code":0},"n":1})");
        // Fault cases set times to 1. A times of -1 injects nothing, and the bad reply is then
        // routeBody itself.
        if (test.fault.times != -1) {
            server().injectFault(kEchoPath, test.fault);
        }
        send();
        reply(R"({"status":{"status_code":0},"n":2})");
        // The first reply carries at most n 1 and this one n 2, so the value shows which of them
        // was used.
        auto recovered = send();
        EXPECT_EQ(server().requestCount(kEchoPath), 2u) << "the bad reply must not answer the next use";
        EXPECT_EQ(fnd::integerForKey(recovered->jsonResponse(), "n"), 2);
    }
}

// The host's settle and the tests wait for the main loop's work: a request
// counts from the moment it is queued, before any transfer starts, until its
// delegate has heard the answer.
TEST_F(KRAPIRequestTest, AQueuedRequestIsTheMainLoopsWorkUntilItsDelegateHasHeard) {
    auto& loop = fnd::MainLoop::main();
    // Starts from an idle loop, so the work counted below belongs to this request.
    ASSERT_TRUE(loop.pumpUntilIdle());
    reply(R"({"status":{"status_code":0}})");
    server().injectFault(kEchoPath, standin::Fault{.held = true, .times = 1});
    auto request = fnd::make<EchoRequest>();
    request->setDelegate(delegate, &EchoDelegate::succeeded, &EchoDelegate::failed);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    // Read right after queueing and before any pumping, so the count must already include a
    // request whose callback is far off.
    EXPECT_GT(loop.workInFlight(), 0);
    ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
    ASSERT_TRUE(loop.pumpUntilIdle());
    // No wait of its own: once the loop calls itself idle, the callback must have run.
    EXPECT_EQ(delegate->successes, 1);
}

// What a screen may show as an answer: a numeric success or "no data"; a
// code that is no number, an error or no status at all is a failure.
TEST_F(KRAPIRequestTest, OnlyANumericSuccessOrNoDataIsAnAnswer) {
    // The flag is the expected isFailedReply(). A status object without a code is an answer, but
    // rows without any status are a failure.
    const std::vector<std::pair<const char*, bool>> cases{
        {R"({"status":{"status_code":0},"rows":[]})", false},
        {R"({"status":{"status_code":"6"}})", false},
        {R"({"status":{"status_message":"fine"}})", false},
        {R"({"status_code":6,"rows":[]})", false},
        {R"({"rows":[]})", true},
        {R"({"data_names":[],"data_values":[]})", true},
        {R"({"status":{"status_code":5}})", true},
        {R"({"status":{"status_code":"404","status_message":"Model not found"}})", true},
        {R"({"status_code":2})", true},
        {R"({"status":{"status_code":-3}})", true},
        {R"({"status":{"status_code":"broken"}})", true},
        {R"({"status":{"status_code":null}})", true},
        {R"({"status":{"status_code":false}})", true},
        {R"({"status":["ok"]})", true},
        {R"({"status_code":"broken"})", true},
        {"<html></html>", true},
    };
    for (const auto& [body, failed] : cases) {
        SCOPED_TRACE(body);
        reply(body);
        // Clang 14 lets no lambda capture a structured binding.
        const char* const sent = body;
        // Sending the body as a parameter gives each case its own address, so no cached reply
        // answers for another.
        auto request = send([sent](EchoRequest& r) { r.parameters = {{"case", sent}}; });
        EXPECT_EQ(request->isFailedReply(), failed);
    }
}

TEST_F(KRAPIRequestTest, TimeOutsAreRetriedThreeTimes) {
    reply(R"({"status":{"status_code":0}})");
    // No reply comes however long the time-out takes on a busy machine.
    server().injectFault(kEchoPath, standin::Fault{.held = true});
    // Long enough for a busy stand-in to have read each attempt before the
    // client gives it up, which the server's count relies on.
    const auto request = send([](EchoRequest& r) { r.setTimeoutSeconds(1); });
    // Four attempts, the first and three retries, end in a single failure callback.
    EXPECT_EQ(delegate->failures, 1);
    EXPECT_EQ(request->retryCount(), 3);
    EXPECT_EQ(server().requestCount(kEchoPath), 4u);
}

} // namespace
