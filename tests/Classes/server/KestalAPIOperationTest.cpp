/*
 * Tests what the server operations have in common: reading the status from a reply, turning
 * transport failures into status replies, and the run sequence from the call to the finish action.
 * Two small subclasses open up the transport and fix the status code, so these parts can be tested
 * without a real service call. The later tests run the real operations through the facade or a
 * queue of their own, to check that a refused token is replaced once, that a cancelled operation
 * makes no call, and that secrets stay out of logs and reports. Callbacks arrive through the main
 * loop, which is why the tests pump it while waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KestalAPIMemberAddMemberOperation.h"
#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"
#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"
#include "Classes/server/KestalAPIOperation.h"
#include "Classes/server/KestalAPISessionAuthUserOperation.h"
#include "Classes/server/KestalAPISessionCheckTokenOperation.h"
#include "Classes/server/KestalAPISessionGetTokenOperation.h"
#include "Classes/server/KestalAPISessionPurgeTokenOperation.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/net/HttpClient.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"
#include "tools/standin-server/LogService.h"

namespace kestal_operation_test {

using velmora::test::RecordingSessionDelegate;

// Exposes the transport to the test.
class KestalTransportProbe : public KestalAPIOperation {
public:
    // The token is a mere placeholder, because the probe is never queued and the test passes it
    // complete URLs.
    explicit KestalTransportProbe(fnd::Passkey key) : KestalAPIOperation(key, std::string("probe")) {}
    using KestalAPIOperation::copyJSONRequestFromURLString;
};

// Answers a fixed code from its call, to drive the run sequence alone.
class KestalFixedCodeOperation : public KestalAPIOperation {
public:
    // Takes a real token even though no call is made, so that the test can see whether the facade
    // drops that very token.
    KestalFixedCodeOperation(fnd::Passkey key, std::string token, std::int64_t code)
        : KestalAPIOperation(key, std::move(token)), code_(code) {}
    // Atomic because the operation may set it on a different thread from the one on which the test
    // polls it.
    std::atomic<bool> finished{false};

protected:
    // Replaces the whole server call, so what happens next depends on nothing but this code and
    // the manual flag.
    std::int64_t invokeAPIRequest() override { return code_; }
    void invokeFinishAction(std::int64_t) override { finished = true; }

private:
    std::int64_t code_;
};

class KestalAPIOperationTest : public velmora::test::SessionOperationTest {};

TEST(KestalAPIOperationStatusTest, StatusCodeComesFromTheEnvelopeAndAnythingElseIsNoStatus) {
    struct Case {
        const char* name;
        const char* reply; // nullptr: no reply
        std::int64_t code;
    };
    // A status object without a code reads as 0, but a code that is present and unusable reads as
    // -2. Text that holds a number is accepted, so "15" gives 15. Booleans are refused, since
    // false would otherwise turn into 0 and pass for success.
    const Case cases[] = {
        {"status object", R"({"status":{"status_code":3,"status_message":"x"}})", 3},
        {"status without code", R"({"status":{"status_message":"x"}})", 0},
        {"code as text", R"({"status":{"status_code":"15"}})", 15},
        {"top-level code", R"({"status_code":27})", 27},
        {"no reply", nullptr, -2},
        {"no status", R"({"tl_token":"abc"})", -2},
        {"not a dictionary", R"([{"status":{"status_code":0}}])", -2},
        {"status not a dictionary", R"({"status":"ok"})", -2},
        {"null code", R"({"status":{"status_code":null}})", -2},
        {"code not a number", R"({"status":{"status_code":"fine"}})", -2},
        {"code false", R"({"status":{"status_code":false}})", -2},
        {"code true", R"({"status":{"status_code":true}})", -2},
        {"top-level code false", R"({"status_code":false})", -2},
        {"code a list", R"({"status":{"status_code":[0]}})", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing reply is passed as an empty value, which must give -2 like a reply without a
        // status.
        const fnd::Value reply = c.reply ? nlohmann::json::parse(c.reply) : fnd::Value();
        EXPECT_EQ(KestalAPIOperation::getStatusCode(reply), c.code);
    }
    EXPECT_EQ(
        KestalAPIOperation::getStatusMessage(nlohmann::json::parse(R"({"status":{"status_message":"Hi"}})")),
        "Hi");
    // A null message and a missing reply both give "-", so callers have text to show in either
    // case.
    EXPECT_EQ(
        KestalAPIOperation::getStatusMessage(nlohmann::json::parse(R"({"status":{"status_message":null}})")),
        "-");
    EXPECT_EQ(KestalAPIOperation::getStatusMessage(fnd::Value()), "-");
}

TEST_F(KestalAPIOperationTest, TransportAnswersFailuresAsStatusEnvelopesAndNeverUsesACache) {
    const std::string path = "/krengine/rest/session/probe";
    // The reply allows an hour of caching on purpose. A client that honoured it would answer the
    // second call from its cache, and the server would count one request instead of two.
    server().setRoute(path, [](const standin::Request&) {
        standin::Reply reply;
        reply.body = R"({"status":{"status_code":0,"status_message":"OK"}})";
        reply.contentType = "application/json";
        reply.headers.emplace_back("Cache-Control", "max-age=3600");
        return reply;
    });
    // The base address ends in a slash, so the path is added here without its leading one. The x=1
    // query is not part of the path under which the server counts requests.
    const std::string url = fnd::AppConfig::serverBaseAddress() + "krengine/rest/session/probe?x=1";
    const auto probe = fnd::make<KestalTransportProbe>();

    EXPECT_EQ(KestalAPIOperation::getStatusCode(probe->copyJSONRequestFromURLString(url)), 0);
    EXPECT_EQ(KestalAPIOperation::getStatusCode(probe->copyJSONRequestFromURLString(url)), 0);
    ASSERT_EQ(server().requestCount(path), 2u) << "a fresh reply is fetched again";
    EXPECT_EQ(server().recordedRequests(path)[0].header("Accept-Encoding"), "gzip");

    struct Case {
        const char* name;
        standin::Fault fault;
        std::int64_t code;
        const char* message;
        // Null where the failure must not be reported: a dropped connection and an HTTP error show
        // up only in the returned status.
        const char* report;
    };
    // A lost connection gives -1, while a server that answered badly gives -2. The HTTP status
    // goes into the message, so 503 becomes "HTTP Error 503". A body that cannot be parsed, empty
    // ones included, leaves "-" as the message and files one report.
    const Case cases[] = {
        {"dropped", standin::Fault{.dropConnection = true}, -1, "No network connection.", nullptr},
        {"HTTP error", standin::Fault{.httpStatus = 503}, -2, "HTTP Error 503", nullptr},
        {"not JSON", standin::Fault{.malformedBody = true}, -2, "-",
         "Exception on URL request. Caught JSONParseError: "},
        {"empty", standin::Fault{.emptyBody = true}, -2, "-",
         "Exception on URL request. Caught JSONParseError: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault takes effect on the route set above, which would otherwise go on answering
        // with status 0.
        server().injectFault(path, c.fault);
        velmora::test::ReportRecorder reports;
        const fnd::Value reply = probe->copyJSONRequestFromURLString(url);
        EXPECT_EQ(KestalAPIOperation::getStatusCode(reply), c.code);
        EXPECT_EQ(KestalAPIOperation::getStatusMessage(reply), c.message);
        // Checks the total as well as the matching text, so an additional report of another kind
        // fails the case too.
        EXPECT_EQ(reports.count(), c.report ? 1u : 0u);
        if (c.report) {
            EXPECT_EQ(reports.countContaining(c.report), 1u);
        }
        server().clearFaults();
    }
}

TEST_F(KestalAPIOperationTest, OnlyStatusTwoOfAManualOperationReachesTheFacade) {
    struct Case {
        const char* name;
        std::int64_t code;
        bool manual;
        // True for just one row: code 2 on a manual operation. The same code without the manual
        // flag leaves the token alone.
        bool invalidates;
    };
    const Case cases[] = {
        {"token refused", 2, true, true},   {"token refused, not manual", 2, false, false},
        {"no network", -1, true, false},    {"unexpected code", 99, true, false},
        {"accepted code", 27, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh token, because the first one makes the facade replace the stored
        // token.
        const std::string token = storeNewToken();
        // The counter runs on through all the cases, so each one compares the difference and not
        // the total.
        const int fetchesBefore = services->tokenFetches;
        auto operation = fnd::make<KestalFixedCodeOperation>(token, c.code);
        operation->setManualRequest(c.manual);
        KRAPI::sharedKRAPI()->enqueueAPIRequest(operation);
        // Pumping the main loop while waiting lets work that was posted to it run; a plain sleep
        // on this thread would hold it up.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return operation->finished.load(); }));
        ASSERT_TRUE(waitForIdleQueue());
        // Runs whatever is still waiting on the main loop, so that an unwanted token fetch would
        // show in the count below.
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(services->tokenFetches - fetchesBefore, c.invalidates ? 1 : 0);
        const auto stored = KRAPI::userDefaults()->stringForKey("tl_token");
        EXPECT_EQ(stored != token, c.invalidates);
    }
}

TEST_F(KestalAPIOperationTest, StatusTwoOfEveryOperationInvalidatesTheTokenOnceAndFetchesANewOne) {
    struct Case {
        const char* name;
        // Starts the operation through the facade, as the app does, and not by building it
        // directly.
        std::function<void(KRAPI&, const std::shared_ptr<RecordingSessionDelegate>&)> start;
        const char* callback;
    };
    // Signing out reports success even though the server refuses the token, because the session is
    // gone either way. The other operations report their failure.
    const Case cases[] = {
        {"check", [](KRAPI& api, const auto& d) { api.sessionCheckTokenDelegate(d); },
         "sessionCheckTokenFailed"},
        {"sign in", [](KRAPI& api, const auto& d) { api.sessionAuthUser(kRiderUsername, kRiderPassword, d); },
         "sessionAuthUserFailed"},
        {"sign out", [](KRAPI& api, const auto& d) { api.sessionPurgeTokenDelegate(d); },
         "sessionPurgeTokenSucceeded"},
        {"sign up",
         [](KRAPI& api, const auto& d) { api.memberCreateAccount("new@example.com", "secret-1", false, d); },
         "memberAddMemberFailed"},
        {"update",
         [](KRAPI& api, const auto& d) {
             api.memberUpdateAccount(kRiderUsername, kRiderPassword, "b@example.com", "secret-2", d);
         },
         "memberUpdateAccountFailed"},
        {"reset", [](KRAPI& api, const auto& d) { api.memberResetPasswordForAccount(kRiderUsername, d); },
         "memberResetPasswordFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string token = storeNewToken();
        // The app keeps the token while the server no longer knows it, so the next call is
        // answered with status 2.
        session().forgetToken(token);
        // The operation's events go to a recorder of their own, apart from those of the token
        // fetch that follows, so each can be counted exactly.
        auto recorder = std::make_shared<RecordingSessionDelegate>();
        const int fetchesBefore = services->tokenFetches;
        const std::size_t newTokensBefore = services->tokenDelegate->tokens.size();

        c.start(*KRAPI::sharedKRAPI(), recorder);
        ASSERT_TRUE(waitForEvents(*recorder, 1));
        ASSERT_TRUE(waitForEvents(*services->tokenDelegate, services->tokenDelegate->events.size() + 1));
        ASSERT_TRUE(waitForIdleQueue());

        EXPECT_EQ(recorder->events, std::vector<std::string>{c.callback});
        // One refusal leads to exactly one fetch; more would mean that the token was invalidated
        // repeatedly.
        EXPECT_EQ(services->tokenFetches - fetchesBefore, 1);
        ASSERT_EQ(services->tokenDelegate->tokens.size(), newTokensBefore + 1);
        const std::string newToken = services->tokenDelegate->tokens.back();
        EXPECT_EQ(KRAPI::userDefaults()->stringForKey("tl_token"), newToken);
        // The stored token must also be one the server issued, which shows that the replacement
        // came from a completed fetch.
        EXPECT_TRUE(session().isKnownToken(newToken));
    }
    // A guest is not told that the session expired; the sign-up it cut
    // short says that the account could not be created.
    ASSERT_EQ(services->alerts.size(), 1u);
    EXPECT_EQ(services->alerts[0].message, KestalAPIMemberAddMemberOperation::kNotCreatedMessage);
}

// Cancelled while still queued (the queue's owner went away): the operation
// makes no call, and its delegate hears the cancellation once.
TEST_F(KestalAPIOperationTest, AnOperationCancelledBeforeItStartsReportsTheCancellation) {
    using Delegate = std::shared_ptr<RecordingSessionDelegate>;
    struct Case {
        const char* name;
        // Builds the operation without queueing it, which leaves the test room to cancel it first.
        // The token is passed to each of these functions, though the one for a new token has no
        // use for it.
        std::function<std::shared_ptr<fnd::Operation>(const std::string&, const Delegate&)> make;
        const char* callback;
    };
    // The new-token operation reports through the token check's callback, and a cancelled sign-out
    // still counts as succeeded.
    const Case cases[] = {
        {"check",
         [](const std::string& token, const Delegate& d) {
             return KestalAPISessionCheckTokenOperation::initWithToken(token, d);
         },
         "sessionCheckTokenFailed"},
        {"new token",
         [](const std::string&, const Delegate& d) { return KestalAPISessionGetTokenOperation::initWithDelegate(d); },
         "sessionCheckTokenFailed"},
        {"sign in",
         [](const std::string& token, const Delegate& d) {
             return KestalAPISessionAuthUserOperation::initWithToken(token, d);
         },
         "sessionAuthUserFailed"},
        {"sign out",
         [](const std::string& token, const Delegate& d) {
             return KestalAPISessionPurgeTokenOperation::initWithToken(token, d);
         },
         "sessionPurgeTokenSucceeded"},
        {"sign up",
         [](const std::string& token, const Delegate& d) {
             return KestalAPIMemberAddMemberOperation::initWithToken(token, d);
         },
         "memberAddMemberFailed"},
        {"update",
         [](const std::string& token, const Delegate& d) {
             return KestalAPIMemberUpdateAccountOperation::initWithToken(token, d);
         },
         "memberUpdateAccountFailed"},
        {"reset",
         [](const std::string& token, const Delegate& d) {
             return KestalAPIMemberResetPasswordOperation::initWithToken(token, d);
         },
         "memberResetPasswordFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRecordedRequests();
        auto recorder = std::make_shared<RecordingSessionDelegate>();
        const auto operation = c.make(storeNewToken(), recorder);
        // Has to come before addOperation: once queued, the operation could start and make its
        // call before the cancellation took effect.
        operation->cancel();
        // A queue local to the case keeps the facade's own queue out of the test.
        fnd::OperationQueue queue("cancelled", 1);
        queue.addOperation(operation);
        ASSERT_TRUE(waitForEvents(*recorder, 1));
        // The queue lives only until the end of this pass of the loop, so it has to be empty
        // before it goes out of scope.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return queue.operationCount() == 0; }));
        // Runs any callbacks still pending, so that a second report of the same cancellation would
        // be seen by the comparison below.
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(recorder->events, std::vector<std::string>{c.callback});
        EXPECT_TRUE(server().recordedRequests().empty()) << "a cancelled operation calls nobody";
    }
}

TEST_F(KestalAPIOperationTest, NoTokenPasswordOrKeyReachesALogLineOrAReport) {
    // The log level is shared by the whole process, so it is remembered here and put back once the
    // lines have been copied.
    const auto previousLevel = fnd::Log::minimumLevel();
    // Debug lets the most detailed lines through, and those are the likeliest to contain addresses
    // and replies.
    fnd::Log::setMinimumLevel(fnd::LogLevel::Debug);
    fnd::Log::captureForTests(true);
    fnd::Log::clearCaptured();
    velmora::test::ReportRecorder reports;

    const std::string token = storeNewToken();
    services->pushToken = kPushToken;
    const std::string newPassword = "n3w pass&word+=%";
    auto api = KRAPI::sharedKRAPI();
    api->sessionAuthUser(kRiderUsername, "not-the-password-9", delegate);
    // The counts are running totals. The wrong password records an alert and a failure, which
    // makes 2, and each of the five steps after it adds one event, ending at 7.
    ASSERT_TRUE(waitForEvents(2));
    api->sessionAuthUser(kRiderUsername, kRiderPassword, delegate);
    ASSERT_TRUE(waitForEvents(3));
    // With access level 1 the user counts as signed in, so the push token can be used in the calls
    // that follow and is worth searching for.
    api->setAccessLevel(1);
    api->sessionCheckTokenDelegate(delegate);
    ASSERT_TRUE(waitForEvents(4));
    // Keeps the address and changes just the password, so the old and the new password are both
    // sent in one request.
    api->memberUpdateAccount(kRiderUsername, kRiderPassword, kRiderUsername, newPassword, delegate);
    ASSERT_TRUE(waitForEvents(5));
    api->memberCreateAccount("someone@example.com", newPassword, true, delegate);
    ASSERT_TRUE(waitForEvents(6));
    api->sessionPurgeTokenDelegate(delegate);
    ASSERT_TRUE(waitForEvents(7));
    ASSERT_TRUE(waitForIdleQueue());
    // Requests that nobody waits for may still be writing lines. They have to end before the
    // capture is copied, or their text would go unchecked.
    net::HttpClient::waitForForgottenRequests();
    EXPECT_EQ(delegate->events.back(), "sessionPurgeTokenSucceeded");

    // Copied before the capture is switched off and cleared, as the search further down needs the
    // lines.
    const std::vector<std::string> lines = fnd::Log::capturedLines();
    fnd::Log::captureForTests(false);
    fnd::Log::clearCaptured();
    fnd::Log::setMinimumLevel(previousLevel);
    // Guards against an empty pass: with nothing captured, the search for secrets would succeed
    // without having looked at anything.
    EXPECT_GT(lines.size(), 10u) << "addresses and replies are written to the console";

    std::vector<std::string> texts = lines;
    for (const auto& report : reports.reports()) {
        texts.push_back(report.title + report.report);
    }
    // Text that reached the server's log service is searched too, since a secret could leave the
    // app that way without appearing on the console.
    for (const auto& line : server().service<standin::LogService>()->lines()) {
        texts.push_back(line.message);
    }
    ASSERT_GT(reports.count(), 0u) << "the wrong password is reported";
    for (const std::string& secret : {token, std::string(kRiderPassword), std::string("not-the-password-9"),
                                      newPassword, fnd::AppConfig::apiKey(), kPushToken}) {
        // Looks for each secret as typed and as it appears in a URL. For instance, the blank in
        // the new password becomes %20 and its ampersand %26, so a logged address would not
        // contain the plain form.
        for (const std::string& form : {secret, fnd::UrlEscape::escapeComponent(secret)}) {
            for (const std::string& text : texts) {
                EXPECT_EQ(text.find(form), std::string::npos) << "\"" << form << "\" in: " << text;
            }
        }
    }
}

} // namespace kestal_operation_test
