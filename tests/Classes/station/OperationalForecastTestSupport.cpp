/*
 * Sets up and takes down what the forecast screen tests share, and gives them their waits, sign-in
 * and screenshots. SetUp starts the server before the application is installed, and TearDown lets
 * pending work finish before removing either. The waits run the main loop, so background replies
 * arrive while a test is waiting.
 */
#include "OperationalForecastTestSupport.h"

#include <filesystem>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"

namespace velmora::test {

void OperationalForecastTest::SetUp() {
    SXScreenTest::SetUp();
    kit::ProgressHUD::resetForTests();
    KRAPI::sharedKRAPI()->setAccessLevel(0);
    standin_ = std::make_unique<StandinServer>();
    app_ = AppDelegate::make();
    app_->install();
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
}

// The window goes first, then the loop is drained while the application and server still exist,
// because late replies may need them.
void OperationalForecastTest::TearDown() {
    window_.reset();
    // Requests and sends still under way finish first.
    fnd::MainLoop::main().pumpUntilIdle();
    net::HttpClient::waitForForgottenRequests();
    fnd::MainLoop::main().runPending();
    KRApplicationServices::setCurrent(nullptr);
    app_.reset();
    standin_.reset();
    KRAPI::sharedKRAPI()->setAccessLevel(0);
    kit::ProgressHUD::resetForTests();
    SXScreenTest::TearDown();
}

std::string OperationalForecastTest::signInTester() {
    const std::string token = session().issueToken();
    EXPECT_TRUE(session().signIn(token, "tester"));
    const auto api = KRAPI::sharedKRAPI();
    api->saveSettingsValue(token, "tl_token");
    api->setAccessLevel(1);
    return token;
}

bool OperationalForecastTest::pumpUntil(const std::function<bool()>& done) {
    return fnd::MainLoop::main().pumpUntil(done);
}

bool OperationalForecastTest::waitWhileBusy() {
    // Ends on success, error or a hidden overlay alike, so callers check the outcome themselves.
    return pumpUntil([] { return kit::ProgressHUD::state().display != kit::ProgressHUDDisplay::Progress; });
}

std::shared_ptr<gfx::Image> OperationalForecastTest::renderToPng(const std::string& name) {
    const auto folder = TempHome::makeTemporaryFolder("forecast-render");
    const auto file = folder / (name + ".png");
    const bool written = ui::Driver(window_).saveScreenshot(file);
    // Null when saving failed; the picture is read before its folder is removed.
    auto image = written ? gfx::Image::fromFile(file) : nullptr;
    std::filesystem::remove_all(folder);
    return image;
}

} // namespace velmora::test
