#include "Classes/settings/SettingsScreenTest.h"

#include "Classes/server/KRAPI.h"
#include "Classes/settings/SettingsHooks.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Passkey.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Service.h"

namespace velmora::test {

namespace {

// KRAPI is one shared object for the whole process, so this runs both before and after a test.
void resetSettingsAccountState() {
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->setEmailAddress("");
    api->setIphoneAlertDevice(nullptr);
    api->setActiveProfile(nullptr);
}

} // namespace

void SettingsScreenTest::SetUp() {
    SXScreenTest::SetUp();
    standin = std::make_unique<StandinServer>();
    resetSettingsAccountState();
    kit::ProgressHUD::resetForTests();
    app = AppDelegate::make();
    app->install();
    menu = std::make_shared<RecordingSideMenu>();
    app->setLeftSideMenuController(menu);
    // The hooks capture this fixture, which is why TearDown has to clear them. The blank screen
    // carries the address as its title.
    SettingsHooks::setBrowser([this](const std::string& url) {
        browserAddresses.push_back(url);
        auto screen = fnd::make<ui::ViewController>();
        screen->setTitle(url);
        return screen;
    });
    // The first function makes an empty page and the second fills it, so madePages grows when a
    // page is made, the other two lists when it is given an address.
    SettingsHooks::setTitledPage(
        [this] {
            auto page = fnd::make<ui::ViewController>();
            madePages.push_back(page);
            return page;
        },
        [this](ui::ViewController& page, const std::string& url, const std::string& title, bool) {
            page.setTitle(title);
            pageAddresses.push_back(url);
            pageTitles.push_back(title);
        });
}

void SettingsScreenTest::TearDown() {
    // Requests come first, while the server, the delegate and the screens they may answer to still
    // exist.
    EXPECT_TRUE(waitForIdleQueue()) << "a request did not finish";
    net::HttpClient::waitForForgottenRequests();
    fnd::MainLoop::main().runPending();
    SettingsHooks::setBrowser(nullptr);
    SettingsHooks::setTitledPage(nullptr, nullptr);
    navigation.reset();
    window_.reset();
    KRApplicationServices::setCurrent(nullptr);
    app.reset();
    resetSettingsAccountState();
    kit::ProgressHUD::resetForTests();
    standin.reset();
    SXScreenTest::TearDown();
}

void SettingsScreenTest::show(const std::shared_ptr<ui::ViewController>& root) {
    navigation = showInNavigation(root);
    finishTransition();
}

void SettingsScreenTest::finishTransition() {
    advance(ui::NavigationController::kTransitionDuration);
}

bool SettingsScreenTest::pumpUntil(const std::function<bool()>& done) {
    return fnd::MainLoop::main().pumpUntil(done);
}

// The requests' queue counts as the main loop's work until each request has
// finished, and each posts its answer before it finishes: idle means the
// answers have run too.
bool SettingsScreenTest::waitForIdleQueue() {
    return fnd::MainLoop::main().pumpUntilIdle();
}

// Splits at the first slash: "member/updateAccount" gives "member" and "updateAccount". The name
// must contain one, since without it both parts would be the whole string.
std::vector<standin::Request> SettingsScreenTest::received(const std::string& serviceAndMethod) {
    const auto slash = serviceAndMethod.find('/');
    return standin->server().recordedRequests(
        standin::Service::restPath(serviceAndMethod.substr(0, slash), serviceAndMethod.substr(slash + 1)));
}

std::string SettingsScreenTest::signIn(const std::string& username, const std::string& email,
                                       const std::optional<std::string>& memberId) {
    const std::string token = standin->session().issueToken();
    // The server must know the same account, or its answers to the
    // application's own token checks would rename the user.
    auto& accounts = standin->session().accounts();
    // A known account is left as it is, so the address and memberId passed for it do not change
    // the server's record.
    if (!accounts.hasAccount(username)) {
        auto account = accounts.account("tester").value();
        account.username = username;
        account.email = email;
        account.memberId = memberId.value_or(account.memberId);
        EXPECT_TRUE(accounts.addAccount(account));
    }
    // The same token is signed in on the server and saved in the settings, which ties the
    // application's requests to this session.
    EXPECT_TRUE(standin->session().signIn(token, username));
    const auto api = KRAPI::sharedKRAPI();
    api->saveSettingsValue(token, "tl_token");
    api->saveSettingsValue(username, "credentials_username");
    api->saveSettingsValue(email, "credentials_email_address");
    api->setAccessLevel(1);
    return token;
}

} // namespace velmora::test
