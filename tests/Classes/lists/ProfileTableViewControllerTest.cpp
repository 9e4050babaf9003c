#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "Classes/controls/CustomBadge.h"
#include "Classes/lists/KRProfileListViewController.h"
#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/lists/ProfileTableViewController.h"
#include "Classes/map/MapScreenTestSupport.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/CallOverlapWatch.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Fault.h"

namespace profile_menu_test {

// Serves in two forms: as text for an item saved on the server, and parsed into JSON for an item
// kept on the device.
constexpr const char* kSavedMapOptions =
    R"({"lat":36.9,"lon":-122.0,"zoom":9,"mapBackground":"Map","mapMode":"obs",)"
    R"("overlays":{"markers":{"data":[1,100],"loc":[1,100]}}})";

// The profile menu in the centre of the side-menu container, with the side
// menu, the options menu and the map as the application makes them.
class ProfileTableViewControllerTest : public velmora::test::MapScreenTest {
protected:
    void SetUp() override {
        // The base setup comes first because app_, which receives both menus below, is used right
        // after it.
        MapScreenTest::SetUp();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        options_ = fnd::make<OptionsMenuViewController>();
        app_->setRightOptionsMenuController(options_);
        menu_ = SideMenuViewController::init();
        app_->setLeftSideMenuController(menu_);
        // Its count badge exists once its view does.
        menu_->view();
    }
    void TearDown() override {
        // Replies still under way are let in before the container, the window and the menu they
        // may concern are released.
        EXPECT_TRUE(settleAll());
        container_.reset();
        window_.reset();
        profileMenu_.reset();
        // The delegate is told to forget the menus and the container while it still exists, before
        // the test lets go of its own pointers to the menus.
        app_->setLeftSideMenuController(nullptr);
        app_->setRightOptionsMenuController(nullptr);
        app_->setContainerViewController(nullptr);
        menu_.reset();
        options_.reset();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        KRAPI::sharedKRAPI()->removeSettingsKey("credentials_username");
        MapScreenTest::TearDown();
    }

    void signIn() {
        token_ = standin_->session().issueToken();
        // The server has to know the token before the client saves it, or the client's first
        // request would carry a token without an account.
        ASSERT_TRUE(standin_->session().signIn(token_, "tester"));
        const auto api = KRAPI::sharedKRAPI();
        api->saveSettingsValue(token_, "tl_token");
        api->saveSettingsValue("tester", "credentials_username");
        api->setAccessLevel(1);
    }
    // A second saved map in the master profile, after the seeded map and forecast.
    void addSavedMap(std::uint64_t id, const std::string& name) {
        ASSERT_TRUE(standin_->session().accounts().withAccount(token_, [&](standin::Account& account) {
            // Appending makes this the last saved item, so the master profile then holds 8001,
            // 8002 and 8100 in that order. The rows and the erase by position in the deletion test
            // rely on it.
            account.profiles.at(0).containers.push_back({id, "Map", kSavedMapOptions, name});
            return standin::Reply{};
        }));
    }
    std::vector<std::uint64_t> serverContainerIds() {
        std::vector<std::uint64_t> ids;
        // The ids of all profiles come as one flat list, in profile order. A token without an
        // account gives an empty list, so a comparison fails instead of crashing.
        if (const auto account = standin_->session().accounts().snapshot(token_)) {
            for (const auto& profile : account->profiles) {
                for (const auto& saved : profile.containers) {
                    ids.push_back(saved.id);
                }
            }
        }
        return ids;
    }

    // The menu as the side menu's profile row leaves it, shown and loaded.
    void showProfileMenu() {
        // A new controller is made on each call. The first call also builds the container and the
        // window; later calls keep those and replace the whole centre stack, so pages opened by an
        // earlier row are gone and the stack holds the menu alone.
        profileMenu_ = ProfileTableViewController::init();
        if (!container_) {
            container_ = kit::SideMenuContainer::containerWithCenterViewController(
                fnd::make<ui::NavigationController>(profileMenu_), fnd::make<ui::NavigationController>(menu_),
                fnd::make<ui::NavigationController>(options_));
            app_->setContainerViewController(container_);
            window_ = showWindow(container_);
        } else {
            container_->centerViewController()->setViewControllers({profileMenu_}, false);
        }
        ASSERT_TRUE(settleAll());
    }
    [[nodiscard]] bool settleAll() {
        auto& loop = fnd::MainLoop::main();
        loop.runPending();
        advance(1);
        // The clock moves once before the wait, so that work started by a timer or an animation is
        // included, and twice more steps of the loop follow it to run what the replies queued. The
        // result tells only whether this wait ended with no work in flight and an empty operation
        // queue.
        const bool done = loop.pumpUntil([] {
            return fnd::MainLoop::main().workInFlight() == 0 &&
                   KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0;
        });
        net::HttpClient::waitForForgottenRequests();
        loop.runPending();
        advance(1);
        loop.runPending();
        return done;
    }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        const auto table = profileMenu_->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            // Each row is scrolled into view and laid out before its cell is asked for, because a
            // table need not have a cell for a row off screen. A missing cell becomes "(no row)"
            // and shows up in the comparison.
            table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
            table->layoutIfNeeded();
            const auto cell = table->cellForRowAtIndexPath({0, row});
            texts.push_back(cell ? cell->textLabel()->text() : "(no row)");
        }
        return texts;
    }
    void selectRow(long row) {
        profileMenu_->tableView()->selectRowByUser({0, row});
        ASSERT_TRUE(settleAll());
    }
    std::vector<std::shared_ptr<ui::ViewController>> centreStack() const {
        return container_->centerViewController()->viewControllers();
    }
    std::int64_t storedCount() const {
        // The stored number includes the two fixed rows: two saved items give 4, three give 5.
        return app_->userDefaults()->integerForKey("active_profile_object_count");
    }
    std::string badgeText() const {
        // The badge and its label are both checked for null, so a badge that was never made reads
        // "(no badge)" and differs from one with the wrong number.
        const auto label = menu_->containerCount() ? menu_->containerCount()->textLabel() : nullptr;
        return label ? label->text() : std::string("(no badge)");
    }
    std::string alertTitle() const {
        // Without an alert, or with a visible one of another type, the title is empty, so
        // comparing it with an expected title fails cleanly.
        const auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
        return alert ? alert->title() : std::string();
    }
    // Taps the delete button of the saved item and answers the question.
    void deleteItem(int containerID, long answer) {
        ui::Driver driver(window_);
        // Delete buttons carry the container id of their item as tag, which finds the right one
        // whatever row it is in.
        const auto button = driver.findByTag(containerID);
        ASSERT_TRUE(button) << containerID;
        ASSERT_TRUE(driver.tap(button));
        ASSERT_EQ(alertTitle(), "Delete Map");
        // Answer 0 cancels and answer 1 confirms the deletion.
        ASSERT_TRUE(driver.pressAlertButton(answer));
        ASSERT_TRUE(settleAll());
    }

    // Set by signIn(); the helpers that read or change the account on the server look it up by
    // this token.
    std::string token_;
    std::shared_ptr<OptionsMenuViewController> options_;
    std::shared_ptr<SideMenuViewController> menu_;
    std::shared_ptr<kit::SideMenuContainer> container_;
    std::shared_ptr<ProfileTableViewController> profileMenu_;
};

TEST_F(ProfileTableViewControllerTest, TheMenuListsTheFixedRowsThenTheSavedMapsAndForecasts) {
    signIn();
    addSavedMap(8100, "Santa Cruz Swell");
    showProfileMenu();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Favorites Map", "Favorites List", "Bay Area Radar",
                                                    "Bay Area Pro Forecast", "Santa Cruz Swell"}));
    // Two fixed rows and three saved items make 5.
    EXPECT_EQ(storedCount(), 5);
    const auto fetched = server().recordedRequests("/krengine/rest/profile/getProfiles");
    ASSERT_FALSE(fetched.empty());
    EXPECT_EQ(fetched.back().queryValue("profile_id"), "") << "no profile viewed: every profile's items";

    ui::Driver driver(window_);
    const auto shot = driver.screenshot(2);
    ASSERT_TRUE(shot);
    // The picture is written to the test's temporary directory for a person to look at; the test
    // compares no pixels.
    EXPECT_TRUE(shot->writePng(std::filesystem::path(::testing::TempDir()) / "velmora-profile-menu.png"));
    for (const char* text : {"Favorites Map", "Favorites List", "Bay Area Radar", "Santa Cruz Swell"}) {
        const auto shown = driver.findByText(text);
        EXPECT_TRUE(shown && driver.isVisible(*shown)) << text;
    }
    for (int id : {8001, 8002, 8100}) {
        EXPECT_TRUE(driver.findByTag(id)) << "a delete button for " << id;
    }

    // The profile viewed names its own items only: this one has none.
    app_->userDefaults()->setObject("lastProfileViewed", fnd::Value(502));
    // The menu is built again so that it fetches with the newly stored profile id. With no saved
    // items left the count falls from 5 to 2, the fixed rows alone.
    showProfileMenu();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Favorites Map", "Favorites List"}));
    EXPECT_EQ(server().recordedRequests("/krengine/rest/profile/getProfiles").back().queryValue("profile_id"),
              "502");
    EXPECT_EQ(storedCount(), 2);
}

// A fetch that brings no answer keeps the title and the saved items shown
// before and says so; Retry fetches them again.
TEST_F(ProfileTableViewControllerTest, AFailedFetchKeepsWhatWasShownAndOffersRetry) {
    signIn();
    showProfileMenu();
    const std::vector<std::string> shown{"Favorites Map", "Favorites List", "Bay Area Radar",
                                         "Bay Area Pro Forecast"};
    // A successful load has to come first, since the failures below are measured against what it
    // showed.
    ASSERT_EQ(rowTexts(), shown);
    const std::string title = profileMenu_->title();
    ASSERT_FALSE(title.empty());
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    // The last case is a reply that arrives and even holds an empty profile list, but no status.
    // It must count as a failure too; read as an answer, it would wipe the saved rows.
    const Case cases[] = {
        {"HTTP 500", standin::Fault{.httpStatus = 500}},
        {"dropped connection", standin::Fault{.dropConnection = true}},
        {"no status", standin::Fault{.setBody = R"({"profiles": []})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().injectFault("/krengine/rest/profile/getProfiles", c.fault);
        // This makes a new menu controller, so the rows and title expected below must survive
        // outside the controller that first loaded them.
        showProfileMenu();
        EXPECT_EQ(rowTexts(), shown);
        EXPECT_EQ(profileMenu_->title(), title);
        ui::Driver driver(window_);
        driver.layout();
        ASSERT_TRUE(driver.findByText("Your saved items could not be loaded."));

        // The fault is lifted and the requests are counted before the tap, so exactly one more
        // request afterwards is the one made by Retry.
        server().clearFaults();
        const auto fetches = server().recordedRequests("/krengine/rest/profile/getProfiles").size();
        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(settleAll());
        EXPECT_EQ(server().recordedRequests("/krengine/rest/profile/getProfiles").size(), fetches + 1);
        driver.layout();
        EXPECT_FALSE(driver.findByText("Your saved items could not be loaded."));
        EXPECT_EQ(rowTexts(), shown);
    }
}

TEST_F(ProfileTableViewControllerTest, EachRowOpensItsContentInTheCentreAndClosesTheMenus) {
    signIn();
    struct Case {
        long row;
        std::string centre;
    };
    // For rows 0 to 2 the text is the class name of the screen in the centre; for row 3 it is the
    // title of the page on top.
    const Case cases[] = {{0, "MapSearchViewController"},
                          {1, "ListFavoritesViewController"},
                          {2, "MapSearchViewController"},
                          {3, "Bay Area Pro Forecast"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        showProfileMenu();
        // Both settings are set to 1 for each row, so the zeros found later can only come from the
        // selection and not from an earlier round.
        app_->userDefaults()->setObject("virtual_stations", fnd::Value(1));
        app_->userDefaults()->setObject("weather_stations", fnd::Value(1));
        // The side menu is opened first; otherwise finding it closed afterwards would prove
        // nothing.
        container_->setMenuState(kit::SideMenuState::LeftMenuOpen);
        advance(1);
        selectRow(c.row);
        if (c.row == 2) {
            // Opening a saved map goes on after selectRow() has settled once, so the test waits
            // until the active container is 8001 and then settles again for the work that follows.
            ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([this] {
                return app_->activeMapContainer() && app_->activeMapContainer()->container_id() == 8001;
            }));
            ASSERT_TRUE(settleAll());
        }
        EXPECT_EQ(app_->userDefaults()->integerForKey("virtual_stations"), 0);
        EXPECT_EQ(app_->userDefaults()->integerForKey("weather_stations"), 0);
        EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);
        const auto stack = centreStack();
        ASSERT_FALSE(stack.empty());
        if (c.row == 3) {
            // The forecasts' list with the saved forecast's page on top.
            ASSERT_EQ(stack.size(), 2u);
            EXPECT_EQ(stack.back()->title(), c.centre);
            continue;
        }
        ASSERT_EQ(stack.size(), 1u);
        EXPECT_EQ(stack.front()->className(), c.centre);
        if (c.row == 0) {
            // Rows 0 and 2 both show the map controller, so its class name cannot tell them apart.
            // The mode does: "profiles" for the favorites map, "customize" for a saved one.
            EXPECT_EQ(screen_->mode(), "profiles");
            EXPECT_EQ(options_->root()->title(), "Options");
        } else if (c.row == 2) {
            EXPECT_EQ(screen_->mode(), "customize");
        }
    }
}

TEST_F(ProfileTableViewControllerTest, ADeletionGoesOnlyWhenTheServerConfirmsIt) {
    signIn();
    addSavedMap(8100, "Santa Cruz Swell");
    showProfileMenu();
    ASSERT_EQ(storedCount(), 5);

    // Cancel changes nothing.
    deleteItem(8001, 0);
    // The answer was Cancel, so no removal request may have reached the server.
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/removeContainerFromProfile").empty());

    // Without a reply, and with a refusal (the item went elsewhere), the row
    // stays and the user hears that the item could not be deleted.
    const auto refusals = [] {
        // Only error messages are gathered, from the overlay's history instead of its current
        // state, so a message that has already gone is still found. The history is cleared before
        // each stage to keep their messages apart.
        std::vector<std::string> shown;
        for (const auto& record : kit::ProgressHUD::history()) {
            if (record.display == kit::ProgressHUDDisplay::Error) {
                shown.push_back(record.status);
            }
        }
        return shown;
    };
    kit::ProgressHUD::clearHistory();
    server().injectFault("/krengine/rest/profile/removeContainerFromProfile",
                         standin::Fault{.dropConnection = true});
    deleteItem(8001, 1);
    server().clearFault("/krengine/rest/profile/removeContainerFromProfile");
    ASSERT_TRUE(standin_->session().accounts().withAccount(token_, [](standin::Account& account) {
        auto& saved = account.profiles.at(0).containers;
        // Position 1 is 8002, with 8001 before it and 8100 after it. Removing it behind the menu's
        // back makes the server refuse the deletion that follows.
        saved.erase(saved.begin() + 1);
        return standin::Reply{};
    }));
    deleteItem(8002, 1);
    // The dropped call counts as well, since the server records the request although no reply
    // comes: one for 8001 and one for 8002.
    EXPECT_EQ(server().recordedRequests("/krengine/rest/profile/removeContainerFromProfile").size(), 2u);
    // All five rows stay, even the forecast that the server no longer holds, because neither
    // deletion was confirmed.
    EXPECT_EQ(rowTexts().size(), 5u);
    EXPECT_EQ(storedCount(), 5);
    EXPECT_EQ(refusals(), (std::vector<std::string>{"\"Bay Area Radar\" could not be deleted.",
                                                    "\"Bay Area Pro Forecast\" could not be deleted."}));

    kit::ProgressHUD::clearHistory();
    deleteItem(8001, 1);
    EXPECT_TRUE(refusals().empty());
    EXPECT_EQ(server()
                  .recordedRequests("/krengine/rest/profile/removeContainerFromProfile")
                  .back()
                  .queryValue("container_id"),
              "8001");
    // The account held 8001 and 8100 before this deletion, so 8100 alone is left.
    EXPECT_EQ(serverContainerIds(), (std::vector<std::uint64_t>{8100}));
    // The forecast is still listed although the server lost it earlier. The menu drops the
    // confirmed row from its own list and does not load the list again.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Favorites Map", "Favorites List",
                                                    "Bay Area Pro Forecast", "Santa Cruz Swell"}));
    // The badge and the stored number both go from 5 to 4, so the side menu agrees with the rows.
    EXPECT_EQ(badgeText(), "4");
    EXPECT_EQ(storedCount(), 4);
}

// The menu's one server client takes one call at a time: a deletion
// confirmed while the saved items load again waits for them.
TEST_F(ProfileTableViewControllerTest, TheMenusServerCallsTakeTurns) {
    signIn();
    showProfileMenu();
    // The watch starts after the first load has settled, so it sees only the second load and the
    // deletion.
    const auto watch = velmora::test::CallOverlapWatch::savedItemsAndDeletion(server(), 1.0);

    // Back on the menu from a page of its own: the saved items load again.
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(container_->centerViewController());
    ASSERT_TRUE(navigation);
    // Pushing and popping without animation makes the menu appear again, which starts the load.
    // Nothing settles before deleteItem(), so the deletion is confirmed while that load is still
    // under way.
    navigation->pushViewController(fnd::make<ui::ViewController>(), false);
    navigation->popViewController(false);
    deleteItem(8001, 1);
    // Exactly one deletion must have been made; without this check, a deletion that was never sent
    // would also pass as not overlapping.
    EXPECT_EQ(watch.otherCalls(), 1);
    EXPECT_FALSE(watch.overlapped());
    EXPECT_EQ(serverContainerIds(), (std::vector<std::uint64_t>{8002}));
}

TEST_F(ProfileTableViewControllerTest, AGuestKeepsItemsOnTheDeviceAndIsAskedToSignIn) {
    nlohmann::json raw = nlohmann::json::array();
    // The delegate gets each local item twice, as a Container object and as raw JSON, and a
    // deletion has to shorten both lists.
    std::vector<std::shared_ptr<Container>> local;
    for (int id : {1, 2}) {
        nlohmann::json entry = {{"container_id", id},
                                {"container_type_id", "Map"},
                                {"container_name", "Local " + std::to_string(id)},
                                {"options", nlohmann::json::parse(kSavedMapOptions)}};
        local.push_back(Container::initWithDictionary1(KRDataRow(entry)));
        raw.push_back(entry);
    }
    app_->setLocalContainers(local);
    app_->setLocalContainersRaw(raw);
    app_->userDefaults()->setObject("active_profile_object_count", fnd::Value(0));
    showProfileMenu();
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"Favorites Map", "Favorites List", "Local 1", "Local 2"}));
    // Without a sign-in the menu must take its items from the delegate and never ask the server.
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/getProfiles").empty());

    // Set to 0 again because showing the menu may have stored a new count, and the badge check
    // below needs the deletion to start from 0.
    app_->userDefaults()->setObject("active_profile_object_count", fnd::Value(0));
    deleteItem(1, 1);
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/removeContainerFromProfile").empty());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Favorites Map", "Favorites List", "Local 2"}));
    EXPECT_EQ(badgeText(), "1") << "a stored count of 0 becomes 1";
    EXPECT_EQ(app_->localContainersRaw().size(), 1u);
    // A second delegate reads the items back from the device. Finding only "Local 2" there shows
    // that the deletion was saved and did not just change the first delegate's memory.
    const auto reread = AppDelegate::make();
    reread->unarchiveLocalContainers();
    ASSERT_EQ(reread->localContainers().size(), 1u);
    EXPECT_EQ(reread->localContainers()[0]->name(), "Local 2");

    ASSERT_TRUE(ui::Driver(window_).tapBarButton("switch_profiles"));
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(alertTitle(), "Sign In");
    // One screen in the stack means that the guest got the question instead of the profile list.
    EXPECT_EQ(centreStack().size(), 1u);
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(2));
}

// On a tablet held sideways the menu leaves the advertising column its
// room, so that the saved items' delete buttons stay in reach, and takes
// the room back as soon as the column goes with the account's advertising.
TEST_F(ProfileTableViewControllerTest, TheMenuStandsBesideTheAdvertisingColumnWhileThatShows) {
    // The device is turned before the menu is shown, so the first layout already uses the sideways
    // width of 1024.
    const velmora::test::HeldDevice sideways(fnd::DeviceIdiom::Tablet, fnd::InterfaceOrientation::LandscapeLeft);
    app_->setLocalContainers({Container::initWithDictionary1(KRDataRow(
        nlohmann::json{{"container_id", 1}, {"container_type_id", "Map"}, {"container_name", "Local 1"},
                       {"options", nlohmann::json::parse(kSavedMapOptions)}}))});
    // Advertising is switched on before the menu is built, so the column takes its width from the
    // first layout.
    KRAPI::userDefaults()->setObject("hasAds", "true");
    showProfileMenu();
    const auto table = profileMenu_->tableView();
    EXPECT_EQ(table->frame().width(), 1024 - AdvertisingColumn::kWidth);
    const auto button = ui::Driver(window_).findByTag(1);
    ASSERT_TRUE(button);
    // Converting to no particular view gives window coordinates, so the button's right edge can be
    // compared with the column's left edge.
    EXPECT_LE(button->convertRectToView(button->bounds(), nullptr).maxX(), 1024 - AdvertisingColumn::kWidth);

    KRAPI::userDefaults()->setObject("hasAds", "false");
    fnd::NotificationCenter::defaultCenter().post(AdvertisingColumn::kChangedNotification);
    // The width is read right after the notification, with no settling between, so the menu has to
    // take the room back while it handles the post.
    EXPECT_EQ(table->frame().width(), 1024);
}

TEST_F(ProfileTableViewControllerTest, TheWrenchPushesTheProfileListForASignedInUser) {
    signIn();
    showProfileMenu();
    // The menu button leads back to the side menu.
    ASSERT_TRUE(ui::Driver(window_).tapBarButton("menu_button"));
    advance(1);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::LeftMenuOpen);
    // The side menu is closed again so that the next tap meets the profile menu in its normal
    // place in the centre.
    container_->setMenuState(kit::SideMenuState::Closed);
    advance(1);

    ASSERT_TRUE(ui::Driver(window_).tapBarButton("switch_profiles"));
    ASSERT_TRUE(settleAll());
    const auto stack = centreStack();
    // The profile menu stays at the bottom with the list pushed on top, so going back returns to
    // the same menu.
    ASSERT_EQ(stack.size(), 2u);
    const auto list = std::dynamic_pointer_cast<KRProfileListViewController>(stack.back());
    ASSERT_TRUE(list);
    // The list must hold this very menu as its delegate, not another controller of the same class.
    EXPECT_EQ(list->favoriteViewControllerDelegate(), profileMenu_);
    EXPECT_EQ(list->profiles().size(), 2u);
}

} // namespace profile_menu_test
