#include "support/app/SessionOperationTest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpClient.h"
#include "tools/standin-server/SessionService.h"

namespace velmora::test {

const std::string SessionOperationTest::kPushToken =
    "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

void SessionOperationTest::SetUp() {
    StandinServerTest::SetUp();
    services = std::make_shared<RecordingApplicationServices>();
    delegate = std::make_shared<RecordingSessionDelegate>();
    // Alerts now count as events too, so waitForEvents() on this delegate includes them.
    services->timeline = &delegate->events;
    KRApplicationServices::setCurrent(services);
}

void SessionOperationTest::TearDown() {
    // The order matters: operations finish first, then detached requests, then the work they
    // posted to the main loop. Only after that may the services go, since late callbacks could
    // still ask for them.
    EXPECT_TRUE(waitForIdleQueue()) << "an operation did not finish";
    net::HttpClient::waitForForgottenRequests();
    fnd::MainLoop::main().runPending();
    KRApplicationServices::setCurrent(nullptr);
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->setEmailAddress("");
    api->setIphoneAlertDevice(nullptr);
    StandinServerTest::TearDown();
}

bool SessionOperationTest::waitForEvents(std::size_t count) {
    return waitForEvents(*delegate, count);
}

bool SessionOperationTest::waitForEvents(const RecordingSessionDelegate& recorder, std::size_t count) {
    // The count is a total since the recorder was made, not a number of further events: after two
    // callbacks, waiting for one more means passing 3.
    return fnd::MainLoop::main().pumpUntil([&] { return recorder.events.size() >= count; });
}

bool SessionOperationTest::waitForIdleQueue() {
    return fnd::MainLoop::main().pumpUntil(
        [] { return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0; });
}

std::string SessionOperationTest::storeNewToken() {
    const std::string token = session().issueToken();
    KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
    return token;
}

std::string SessionOperationTest::storeSignedInToken(const std::string& username) {
    const std::string token = storeNewToken();
    // The sign-in happens directly at the server, so no authUser callback reaches the delegate.
    EXPECT_TRUE(session().signIn(token, username)) << username;
    return token;
}

std::string SessionOperationTest::restPath(const std::string& serviceAndMethod) {
    // For example, "session/checkToken" becomes "/krengine/rest/session/checkToken".
    return "/krengine/rest/" + serviceAndMethod;
}

std::vector<standin::Request> SessionOperationTest::received(const std::string& serviceAndMethod) {
    return server().recordedRequests(restPath(serviceAndMethod));
}

std::size_t SessionOperationTest::receivedCount(const std::string& serviceAndMethod) {
    return server().requestCount(restPath(serviceAndMethod));
}

} // namespace velmora::test
