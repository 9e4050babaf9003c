#include "support/app/AppDelegateTest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/HttpClient.h"
#include "support/app/SignedInTester.h"

namespace velmora::test {

namespace {

void resetAccountState() {
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->setEmailAddress("");
    api->setIphoneAlertDevice(nullptr);
    api->setActiveProfile(nullptr);
}

} // namespace

void AppDelegateTest::SetUp() {
    StandinServerTest::SetUp();
    resetAccountState();
    kit::ProgressHUD::resetForTests();
    app = AppDelegate::make();
    app->install();
}

void AppDelegateTest::TearDown() {
    // A request the test started without waiting for its answer (a push's
    // active-alerts refresh) must not answer into a torn-down delegate.
    (void)pumpUntil([] { return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0; });
    net::HttpClient::waitForForgottenRequests();
    // Runs what the finished requests posted while the delegate still exists.
    fnd::MainLoop::main().runPending();
    KRApplicationServices::setCurrent(nullptr);
    app.reset();
    resetAccountState();
    kit::ProgressHUD::resetForTests();
    StandinServerTest::TearDown();
}

// Unlike SetUp(), this keeps the server and KRAPI's account fields, so the new delegate starts
// from what the old one left.
void AppDelegateTest::restart() {
    KRApplicationServices::setCurrent(nullptr);
    app = AppDelegate::make();
    app->install();
}

std::string AppDelegateTest::signIn() {
    return signInTester(session());
}

bool AppDelegateTest::pumpUntil(const std::function<bool()>& done) {
    return fnd::MainLoop::main().pumpUntil(done);
}

} // namespace velmora::test
