#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/SideMenuScreen.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "support/StandinServerFixture.h"

namespace ui {
class NavigationController;
class ViewController;
} // namespace ui
class AppDelegate;

namespace velmora::test {

// The side menu as the settings screens see it: it counts its rebuilds and
// keeps the last badge.
class RecordingSideMenu : public SideMenuScreen {
public:
    void reloadMenuData() override { ++reloads; }
    void updateContainerCountBadge(std::int64_t count) override { badge = count; }

    int reloads = 0;
    std::int64_t badge = -1;
};

// A settings screen test: a fresh data home, the stand-in server, the
// application delegate with a recording side menu, and web screens that
// remember the addresses they were given (the shell's browser and page
// screens are registered elsewhere). Requests are let finish and the account
// state is reset afterwards.
class SettingsScreenTest : public SXScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows `root` in a navigation controller in the key window.
    void show(const std::shared_ptr<ui::ViewController>& root);
    // Runs a push or pop to its end.
    static void finishTransition();
    // Pumps until `done`, letting requests finish.
    [[nodiscard]] static bool pumpUntil(const std::function<bool()>& done);
    // Until every request has finished and its answer has run.
    [[nodiscard]] static bool waitForIdleQueue();
    // What the stand-in received for "service/method".
    std::vector<standin::Request> received(const std::string& serviceAndMethod);
    // A stand-in session for the account, stored as a signed-in user. An
    // account the stand-in does not know yet is made like "tester", with
    // `memberId` when given.
    std::string signIn(const std::string& username, const std::string& email,
                       const std::optional<std::string>& memberId = std::nullopt);

    std::unique_ptr<StandinServer> standin;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<RecordingSideMenu> menu;
    std::shared_ptr<ui::NavigationController> navigation;
    // Addresses given to the browser, and to the page screen with its titles.
    std::vector<std::string> browserAddresses;
    std::vector<std::string> pageAddresses;
    std::vector<std::string> pageTitles;
    std::vector<std::shared_ptr<ui::ViewController>> madePages;
};

} // namespace velmora::test
