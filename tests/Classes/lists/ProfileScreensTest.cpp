/*
 * Runs the profile list over an opener screen with a signed-in account, and lets tests compare two
 * views of the same data: the names the list shows and the names the server holds under the saved
 * token. A test opens the list with openList(), acts on it, calls settle() and then reads either
 * side. The helpers that read the list need openList() to have run, because they use list_ without
 * a check.
 */
#include "ProfileScreensTest.h"

#include <nlohmann/json.hpp>

#include "Classes/lists/KRProfileListViewController.h"
#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/lists/ProfileTableViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "tools/standin-server/AccountStore.h"

namespace velmora::test {

void ProfileScreensTest::SetUp() {
    ListsScreenTest::SetUp();
    // Signing in needs the server session that the base setup has just created.
    signIn();
}

void ProfileScreensTest::TearDown() {
    // Requests and animations finish while the screens are still alive; only then are the list,
    // its navigation and its opener released.
    EXPECT_TRUE(settle());
    list_.reset();
    nav_.reset();
    opener_.reset();
    ListsScreenTest::TearDown();
}

std::string ProfileScreensTest::token() const {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    return value ? fnd::textValue(*value).value_or("") : std::string();
}

void ProfileScreensTest::changeAccount(const std::function<void(standin::Account&)>& change) {
    // A failed ASSERT leaves only this helper, so the calling test carries on.
    ASSERT_TRUE(standin_->session().accounts().withAccount(token(), [&](standin::Account& account) {
        change(account);
        return standin::Reply{};
    }));
}

std::vector<std::string> ProfileScreensTest::serverProfileNames() {
    std::vector<std::string> names;
    if (const auto account = standin_->session().accounts().snapshot(token())) {
        for (const auto& profile : account->profiles) {
            names.push_back(profile.name);
        }
    }
    return names;
}

std::shared_ptr<KRProfileListViewController>
ProfileScreensTest::openList(std::shared_ptr<ui::ViewController> opener) {
    opener_ = opener ? std::move(opener) : fnd::make<ui::ViewController>();
    nav_ = showInNavigation(opener_);
    // The opener settles before the list is pushed, so the second settle() covers the push and the
    // list's own loading.
    EXPECT_TRUE(settle());
    list_ = KRProfileListViewController::initWithFavoriteViewController(opener_);
    nav_->pushViewController(list_, true);
    EXPECT_TRUE(settle());
    return list_;
}

std::vector<std::string> ProfileScreensTest::listedNames() const {
    std::vector<std::string> names;
    for (const auto& profile : list_->profiles()) {
        names.push_back(profile->name().value_or("(none)"));
    }
    return names;
}

std::shared_ptr<KRProfile> ProfileScreensTest::listed(const std::string& name) const {
    for (const auto& profile : list_->profiles()) {
        // A profile without a name matches no text here, whereas listedNames() shows it as
        // "(none)" and rowOf("(none)") would find it.
        if (profile->name() == name) {
            return profile;
        }
    }
    return nullptr;
}

long ProfileScreensTest::rowOf(const std::string& name) const {
    const auto names = listedNames();
    for (std::size_t row = 0; row < names.size(); ++row) {
        if (names[row] == name) {
            // With duplicate names the first row wins.
            return static_cast<long>(row);
        }
    }
    return -1;
}

bool ProfileScreensTest::settle() {
    auto& loop = fnd::MainLoop::main();
    const auto idle = [] {
        return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0 &&
               fnd::MainLoop::main().workInFlight() == 0;
    };
    // Moving the clock may start more work (a pop's animation ends and the
    // list below reloads), so the rounds go on until one starts none.
    constexpr int kMostRounds = 20;
    for (int round = 0; round < kMostRounds; ++round) {
        loop.runPending();
        advance(1);
        loop.runPending();
        // Round 0 cannot succeed, as it may have started work that is not yet visible. With
        // nothing to do, round 0 moves the clock by 1, round 1 moves it again, finds all idle and
        // returns true.
        if (round > 0 && idle()) {
            return true;
        }
        if (!loop.pumpUntil(idle)) {
            return false;
        }
        net::HttpClient::waitForForgottenRequests();
    }
    // Work was still turning up after 20 rounds, which counts as not settled.
    return false;
}

std::shared_ptr<ui::ViewController> ProfileScreensTest::topScreen() const {
    return nav_ ? nav_->topViewController() : nullptr;
}

} // namespace velmora::test
