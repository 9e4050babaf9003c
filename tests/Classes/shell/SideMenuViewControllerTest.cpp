#include <gtest/gtest.h>

#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/map/MapScreenTestSupport.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/settings/KRSettingsViewController.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/HomeViewController.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/LocationError.h"
#include "platform/maps/LocationProvider.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

using Menu = SideMenuViewController;

// The menu, the map and the options menu in a side-menu container in a
// window, as the application sets them up at launch.
class SideMenuViewControllerTest : public velmora::test::MapScreenTest {
protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
        options_ = fnd::make<OptionsMenuViewController>();
        app_->setRightOptionsMenuController(options_);
        menu_ = Menu::init();
        app_->setLeftSideMenuController(menu_);
    }
    void TearDown() override {
        fnd::MainLoop::main().runPending();
        container_.reset();
        app_->setLeftSideMenuController(nullptr);
        app_->setRightOptionsMenuController(nullptr);
        menu_.reset();
        options_.reset();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
        MapScreenTest::TearDown();
    }

    void showContainer() {
        auto centre = fnd::make<ui::NavigationController>(Menu::getActiveViewController());
        container_ = kit::SideMenuContainer::containerWithCenterViewController(
            centre, fnd::make<ui::NavigationController>(menu_),
            fnd::make<ui::NavigationController>(options_));
        app_->setContainerViewController(container_);
        window_ = showWindow(container_);
        fnd::MainLoop::main().runPending();
    }
    void openMenu() {
        container_->setMenuState(kit::SideMenuState::LeftMenuOpen);
        advance(1);
    }
    void select(long section, long row) {
        menu_->tableView()->selectRowByUser(ui::IndexPath::forRow(row, section));
        fnd::MainLoop::main().runPending();
        advance(1);
    }
    std::shared_ptr<ui::ViewController> centreScreen() const {
        const auto& stack = container_->centerViewController()->viewControllers();
        return stack.size() == 1 ? stack.front() : nullptr;
    }
    std::int64_t storedMenuId() const { return app_->userDefaults()->integerForKey(Menu::kActiveMenuIdKey); }
    std::string optionsTitle() const { return options_->root() ? options_->root()->title() : std::string(); }

    std::shared_ptr<OptionsMenuViewController> options_;
    std::shared_ptr<Menu> menu_;
    std::shared_ptr<kit::SideMenuContainer> container_;
};

TEST_F(SideMenuViewControllerTest, MenuIdsFollowTheRowsPositionWithAndWithoutTheCommunityRows) {
    struct Case {
        bool kite;
        long section;
        long row;
        std::int64_t id;
    };
    const Case cases[] = {
        {false, 0, 0, 1},
        {false, 0, 1, 2},
        {false, 0, 2, 8},
        {false, 0, 3, 3},
        {false, 0, 4, 5},
        {false, 0, 5, 7},
        {false, 0, 6, Menu::kNoMenuId},
        {false, 1, 0, 15},
        {false, 1, 1, Menu::kNoMenuId},
        {true, 0, 5, 4},
        {true, 0, 6, 7},
        {true, 1, 1, 16},
        {false, 2, 0, 9},
        {false, 2, 5, 14},
        {false, 2, 6, Menu::kNoMenuId},
        {false, 3, 0, Menu::kNoMenuId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kite " << c.kite << " section " << c.section << " row " << c.row);
        if (c.kite) {
            KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("Kite"), "primaryActivity");
        } else {
            KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
        }
        EXPECT_EQ(Menu::getMenuIdByIndexPath(ui::IndexPath::forRow(c.row, c.section)), c.id);
    }
}

TEST_F(SideMenuViewControllerTest, TheStartScreenFollowsTheStoredMenuId) {
    struct Case {
        std::int64_t id;
        std::string className;
        std::string mode;
    };
    const Case cases[] = {
        {0, "MapSearchViewController", "wind_obs"}, {2, "", ""},
        {3, "ListFavoritesViewController", ""},     {6, "MapSearchViewController", "wind_obs"},
        {8, "MapSearchViewController", "wind_obs"}, {9, "MapSearchViewController", "nowcast"},
        {12, "MapSearchViewController", "radar"},   {14, "MapSearchViewController", "sst"},
        {15, "KRSettingsViewController", ""},       {16, "MapSearchViewController", "wind_obs"},
        {4, "BrowserViewController", ""},           {99, "MapSearchViewController", "wind_obs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(c.id));
        const auto screen = Menu::getActiveViewController();
        ASSERT_TRUE(screen);
        if (!c.className.empty()) {
            EXPECT_EQ(screen->className(), c.className);
        }
        if (!c.mode.empty()) {
            EXPECT_EQ(screen_->mode(), c.mode);
        }
    }
}

TEST_F(SideMenuViewControllerTest, ARowMakesItsCentreScreenRecordsItsIdSetsTheOptionsAndClosesTheMenu) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    ASSERT_EQ(centreScreen(), screen_);

    openMenu();
    select(Menu::kMoreMapsSection, 3);
    EXPECT_EQ(centreScreen(), screen_);
    EXPECT_EQ(screen_->mode(), "radar");
    EXPECT_EQ(storedMenuId(), 12);
    EXPECT_EQ(optionsTitle(), "Options");
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);

    openMenu();
    select(Menu::kSetupSection, 0);
    ASSERT_TRUE(centreScreen());
    EXPECT_EQ(centreScreen()->className(), "KRSettingsViewController");
    EXPECT_EQ(storedMenuId(), 15);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);

    // The profile row rebuilds the favourites even while it is current.
    openMenu();
    select(Menu::kMainSection, 3);
    const auto favourites = centreScreen();
    ASSERT_TRUE(favourites);
    EXPECT_EQ(favourites->className(), "ListFavoritesViewController");
    EXPECT_EQ(storedMenuId(), 3);
    openMenu();
    select(Menu::kMainSection, 3);
    EXPECT_NE(centreScreen(), favourites);

    // The current place again only closes the menu.
    openMenu();
    select(Menu::kMoreMapsSection, 3);
    const auto map = centreScreen();
    openMenu();
    select(Menu::kMoreMapsSection, 3);
    EXPECT_EQ(centreScreen(), map);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);
}

TEST_F(SideMenuViewControllerTest, LeavingACustomisedMapOutsideTheMainSectionOffersToSaveItFirst) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    const auto promptField = [] {
        const auto alert =
            std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().visibleAlertPanel());
        return alert && alert->title() == "Map Name" ? alert->textFieldAtIndex(0) : nullptr;
    };

    openMenu();
    menu_->setCustomizeChanged(true);
    select(Menu::kMoreMapsSection, 3);
    const auto discardField = promptField();
    ASSERT_TRUE(discardField);
    EXPECT_EQ(storedMenuId(), 8);
    ui::Application::shared().visibleAlertPanel()->pressButton(0);
    fnd::MainLoop::main().runPending();
    advance(1);
    EXPECT_EQ(screen_->mode(), "radar");
    EXPECT_EQ(storedMenuId(), 12);
    EXPECT_FALSE(menu_->customizeChanged());

    const auto savedBefore = app_->localContainers().size();
    openMenu();
    menu_->setCustomizeChanged(true);
    select(Menu::kSetupSection, 0);
    const auto saveField = promptField();
    ASSERT_TRUE(saveField);
    saveField->setText("Bay");
    ui::Application::shared().visibleAlertPanel()->pressButton(1);
    fnd::MainLoop::main().runPending();
    advance(1);
    EXPECT_EQ(app_->localContainers().size(), savedBefore + 1);
    ASSERT_TRUE(centreScreen());
    EXPECT_EQ(centreScreen()->className(), "KRSettingsViewController");
    EXPECT_EQ(storedMenuId(), 15);

    // A main-section row forgets the change without asking.
    openMenu();
    menu_->setCustomizeChanged(true);
    select(Menu::kMainSection, 2);
    EXPECT_FALSE(promptField());
    EXPECT_EQ(storedMenuId(), 8);
}

TEST_F(SideMenuViewControllerTest, AGuestAskingForSeaTemperaturesIsAskedToSignInAndStaysPut) {
    app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(8));
    showContainer();
    std::vector<std::string> messages;
    const int observer = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        &observer, "MessageNotification", [&](const fnd::Notification& note) {
            if (note.object.is_string()) {
                messages.push_back(note.object.get<std::string>());
            }
        });
    openMenu();
    select(Menu::kMoreMapsSection, 5);
    fnd::NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_EQ(messages, std::vector<std::string>{"SignInRequired"});
    EXPECT_EQ(storedMenuId(), 8);
    EXPECT_EQ(screen_->mode(), "wind_obs");
}

TEST_F(SideMenuViewControllerTest, TheWindListTakesTheTermAndRecordsItsId) {
    std::optional<std::string> handed;
    Menu::Screens screens;
    screens.lead = [&](const std::optional<std::string>& term) {
        handed = term;
        auto screen = fnd::make<ui::ViewController>();
        screen->setTitle("lead");
        return screen;
    };
    Menu::setScreens(screens);
    showContainer();
    menu_->navigateToTheLead(std::string("37.775,-122.419"));
    advance(1);
    Menu::setScreens({});
    EXPECT_EQ(handed, std::optional<std::string>("37.775,-122.419"));
    ASSERT_TRUE(centreScreen());
    EXPECT_EQ(centreScreen()->title(), "lead");
    EXPECT_EQ(storedMenuId(), 2);
}

TEST_F(SideMenuViewControllerTest, TheHeaderShowsTheGuestsButtonsOrTheSignedInName) {
    showContainer();
    menu_->view();
    menu_->updateUserInfo();
    EXPECT_FALSE(menu_->signInButton()->isHidden());
    EXPECT_FALSE(menu_->signUpButton()->isHidden());
    EXPECT_EQ(menu_->userName()->text(), "");

    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("tester"), "credentials_username");
    KRAPI::sharedKRAPI()->setAccessLevel(1);
    menu_->updateUserInfo();
    EXPECT_TRUE(menu_->signInButton()->isHidden());
    EXPECT_TRUE(menu_->signUpButton()->isHidden());
    EXPECT_EQ(menu_->userName()->text(), "tester");
    EXPECT_EQ(menu_->userName()->frame().origin.y, 15);

    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("x@devices.velmora.invalid"), "credentials_username");
    menu_->updateUserInfo();
    EXPECT_EQ(menu_->userName()->text(), "Not Set");
}

// The home screen as the centre screen, with the wind list recording the
// term it is handed.
class HomeViewControllerTest : public SideMenuViewControllerTest {
protected:
    void SetUp() override {
        SideMenuViewControllerTest::SetUp();
        maps::LocationProvider::shared().reset();
        Menu::Screens screens;
        screens.lead = [this](const std::optional<std::string>& term) {
            terms_.push_back(term.value_or("(none)"));
            return fnd::make<ui::ViewController>();
        };
        Menu::setScreens(screens);
        app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(1));
        showContainer();
        home_ = std::dynamic_pointer_cast<HomeViewController>(centreScreen());
        ASSERT_TRUE(home_);
    }
    void TearDown() override {
        home_.reset();
        Menu::setScreens({});
        maps::LocationProvider::shared().reset();
        SideMenuViewControllerTest::TearDown();
    }
    std::string visibleAlertMessage() const {
        const auto alert =
            std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().visibleAlertPanel());
        return alert ? alert->message() : std::string();
    }
    void dismissAlert() {
        if (const auto panel = ui::Application::shared().visibleAlertPanel()) {
            panel->dismissWithClickedButtonIndex(0, false);
        }
        fnd::MainLoop::main().runPending();
    }

    std::shared_ptr<HomeViewController> home_;
    std::vector<std::string> terms_;
};

TEST_F(HomeViewControllerTest, GoRefusesThePlaceholderAndShortTermsAndHandsOnTheRest) {
    EXPECT_EQ(home_->searchText()->text(), HomeViewController::getPlaceholderText());
    struct Case {
        std::string text;
        bool refused;
    };
    const Case cases[] = {{HomeViewController::getPlaceholderText(), true},
                          {"", true},
                          {"ab", true},
                          {"abc", false},
                          {"37.775,-122.419", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        terms_.clear();
        home_->searchText()->setText(c.text);
        home_->goButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        fnd::MainLoop::main().runPending();
        if (c.refused) {
            EXPECT_TRUE(terms_.empty());
            EXPECT_EQ(visibleAlertMessage(), "Please provide at least three characters for a search.");
            dismissAlert();
        } else {
            EXPECT_EQ(terms_, std::vector<std::string>{c.text});
            EXPECT_EQ(storedMenuId(), 2);
        }
    }
}

TEST_F(HomeViewControllerTest, EditingClearsAndRestoresThePlaceholder) {
    auto& field = *home_->searchText();
    EXPECT_TRUE(home_->textFieldShouldBeginEditing(field));
    EXPECT_EQ(field.text(), "");
    home_->textFieldDidEndEditing(field);
    EXPECT_EQ(field.text(), HomeViewController::getPlaceholderText());
    field.setText("");
    EXPECT_FALSE(home_->textFieldShouldReturn(field));
    EXPECT_TRUE(terms_.empty());
    field.setText("Tarifa");
    EXPECT_FALSE(home_->textFieldShouldReturn(field));
    EXPECT_EQ(terms_, std::vector<std::string>{"Tarifa"});
}

TEST_F(HomeViewControllerTest, UseMyLocationSearchesTheFirstFixOrReportsNone) {
    home_->locationButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    maps::LocationProvider::shared().deliverLocation({{37.77493, -122.41942}, 0, 5});
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(terms_, std::vector<std::string>{"37.775,-122.419"});

    // A later fix does not search again.
    maps::LocationProvider::shared().deliverLocation({{1, 1}, 0, 5});
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(terms_.size(), 1u);
}

TEST_F(HomeViewControllerTest, UseMyLocationWithoutAFixShowsTheLocationAlert) {
    home_->locationButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    maps::LocationError error;
    error.code = maps::LocationError::LocationUnknown;
    maps::LocationProvider::shared().deliverFailure(error);
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(terms_.empty());
    EXPECT_EQ(visibleAlertMessage(), "Location service is unable to determine location.");
    dismissAlert();
}

TEST(SideMenuDigest, Md5IsLowerCaseHex) {
    EXPECT_EQ(SideMenuViewController::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
