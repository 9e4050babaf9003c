#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListsScreenTest.h"

class KRProfile;
class KRProfileListViewController;
namespace standin {
struct Account;
}
namespace ui {
class NavigationController;
class ViewController;
} // namespace ui

namespace velmora::test {

// The profile list (and through it the editor) against the stand-in with
// the account "tester" signed in, pushed over an opener screen.
class ProfileScreensTest : public ListsScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string token() const;
    // Changes the signed-in account on the server.
    void changeAccount(const std::function<void(standin::Account&)>& change);
    // The account's profile names as the server holds them.
    std::vector<std::string> serverProfileNames();
    // The list over `opener` (a plain screen when none), loaded.
    std::shared_ptr<KRProfileListViewController>
    openList(std::shared_ptr<ui::ViewController> opener = nullptr);
    std::vector<std::string> listedNames() const;
    std::shared_ptr<KRProfile> listed(const std::string& name) const;
    long rowOf(const std::string& name) const;
    // Runs the main loop until no request is under way and animations ended.
    [[nodiscard]] bool settle();
    std::shared_ptr<ui::ViewController> topScreen() const;

    std::shared_ptr<ui::ViewController> opener_;
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<KRProfileListViewController> list_;
};

} // namespace velmora::test
