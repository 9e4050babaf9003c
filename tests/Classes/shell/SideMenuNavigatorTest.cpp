/*
 * Drives the navigator that takes the open side menu to a map, a forecast page, the customise mode
 * or nowcast. A test prepares the stored settings, calls one navigator method and lets the main
 * loop run. It then compares the results that have to agree: the centre screen, the map's mode,
 * the stored menu id and the state of the container. The navigator works on the menu of the base
 * fixture, so the container is shown before the navigator is made, and the navigator goes before
 * the menu.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/map/MapSearchViewController.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuNavigator.h"
#include "Classes/shell/SideMenuTestSupport.h"
#include "Classes/shell/SideMenuViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/NavigationController.h"

namespace {

using Menu = SideMenuViewController;

// The navigator of the menu in its container, the radar map current and
// the menu open.
class SideMenuNavigatorTest : public velmora::test::SideMenuTest {
protected:
    void SetUp() override {
        SideMenuTest::SetUp();
        // The id has to be stored before showContainer, which picks the centre screen by it.
        app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(Menu::kMenuRadar));
        showContainer();
        navigator_ = std::make_unique<SideMenuNavigator>(menu_);
        openMenu();
    }
    void TearDown() override {
        navigator_.reset();
        // The screen factories are static and would stay for the next test, while those set below
        // refer to a local variable of their test.
        SideMenuNavigator::setScreens({});
        SideMenuTest::TearDown();
    }

    std::unique_ptr<SideMenuNavigator> navigator_;
};

// Kept, the customised map stays in its mode, which may have come in place
// of another screen: its row becomes the current one all the same.
TEST_F(SideMenuNavigatorTest, AMapCommandMovesTheMapAndMakesTheRowOfTheModeShownCurrent) {
    using Command = void (SideMenuNavigator::*)(double, double, std::int64_t, bool);
    // One command with its keepCustom flag and what it must leave behind. With the flag set the
    // map stays in radar mode and the menu stays open; without it the map takes the command's own
    // mode and the menu closes.
    struct Case {
        const char* name;
        Command command;
        bool keepCustom;
        std::string mode;
        std::int64_t storedId;
        kit::SideMenuState state;
    };
    const auto open = kit::SideMenuState::LeftMenuOpen;
    const auto closed = kit::SideMenuState::Closed;
    const Case cases[] = {
        {"observations", &SideMenuNavigator::navigateToObservationsMapWithOptions, false, "wind_obs",
         Menu::kMenuWindMap, closed},
        {"forecast", &SideMenuNavigator::navigateToForecastMapWithOptions, false, "wind_forecast",
         Menu::kMenuForecastMap, closed},
        {"onsite", &SideMenuNavigator::navigateToOnsiteReportMapWithOptions, false, "onsite",
         Menu::kMenuOnsiteMap, closed},
        {"observations, kept", &SideMenuNavigator::navigateToObservationsMapWithOptions, true, "radar",
         Menu::kMenuRadar, open},
        {"onsite, kept", &SideMenuNavigator::navigateToOnsiteReportMapWithOptions, true, "radar",
         Menu::kMenuRadar, open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Radar is the mode that the kept rows must still find afterwards, and one that the other
        // three rows must replace.
        screen_->setMode("radar");
        // The wind list's id is expected by none of the rows, so a match below means that the
        // command itself wrote the id.
        app_->userDefaults()->setObject(Menu::kActiveMenuIdKey, fnd::Value(Menu::kMenuWindList));
        // An earlier pass may have closed the menu. It is opened again so that Closed is a result
        // of the command and not a leftover.
        openMenu();
        ((*navigator_).*c.command)(36.0143, -5.6044, 9, c.keepCustom);
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(centreScreen(), screen_);
        EXPECT_NEAR(screen_->latitude(), 36.0143, 1e-3);
        EXPECT_NEAR(screen_->longitude(), -5.6044, 1e-3);
        EXPECT_EQ(screen_->zoomLevel(), 9);
        EXPECT_EQ(screen_->mode(), c.mode);
        EXPECT_EQ(storedMenuId(), c.storedId);
        EXPECT_EQ(container_->menuState(), c.state);
    }
}

TEST_F(SideMenuNavigatorTest, AnOperationalForecastOpensOverTheProForecastsWithTheMenuClosed) {
    std::vector<std::string> asked;
    SideMenuNavigator::Screens screens;
    // Plain controllers stand in for the two forecast pages, so the test sees just the titles and
    // the arguments the navigator passes on.
    screens.operationalForecasts = [] {
        auto list = fnd::make<ui::ViewController>();
        list->setTitle("forecasts");
        return list;
    };
    screens.operationalForecast = [&asked](const std::string& id, const std::string& name) {
        asked.push_back(id + " " + name);
        auto page = fnd::make<ui::ViewController>();
        page->setTitle(name);
        return page;
    };
    SideMenuNavigator::setScreens(screens);

    navigator_->navigateToOperationalForecast("17", "Gorge");
    // Gives the menu the time to close before the container's state is read.
    advance(1);
    const auto& stack = container_->centerViewController()->viewControllers();
    // The list lies beneath the page, so that going back leads to it. The stack is read directly
    // because centreScreen gives null when there are two screens, and the size is asserted before
    // the two are indexed.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0]->title(), "forecasts");
    EXPECT_EQ(stack[1]->title(), "Gorge");
    // One entry means the page was made once, with the id and the name in that order.
    EXPECT_EQ(asked, std::vector<std::string>{"17 Gorge"});
    EXPECT_EQ(optionsTitle(), "Options");
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);
    EXPECT_EQ(storedMenuId(), Menu::kMenuProForecasts);
}

TEST_F(SideMenuNavigatorTest, CustomizeOpensTheMapInTheCustomModeOfTheStoredKindAndReloadsItsMenu) {
    struct Case {
        std::int64_t customizeMode;
        std::string mapMode;
        std::string reload;
        std::int64_t storedId;
    };
    // A stored customize_mode of 1 leads to the observation map's custom mode and 2 to the
    // forecast map's. The reload message and the recorded id must belong to the same kind.
    const Case cases[] = {
        {1, "customize", "ReloadCustomizeMenu-Obs", Menu::kMenuWindMap},
        {2, "wind_forecast_custom", "ReloadCustomizeMenu-Forecast", Menu::kMenuForecastMap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.customizeMode);
        std::vector<std::string> posted;
        // Only the address of this variable counts: it identifies the registration when the
        // observer is removed.
        const int observer = 0;
        fnd::NotificationCenter::defaultCenter().addObserver(
            &observer, "OptionsMenuNotification", [&](const fnd::Notification& note) {
                if (note.object.is_string()) {
                    posted.push_back(note.object.get<std::string>());
                }
            });
        // The kind has to be stored before the call, since navigateToCustomize takes no argument.
        app_->userDefaults()->setObject("customize_mode", fnd::Value(c.customizeMode));
        openMenu();
        navigator_->navigateToCustomize();
        fnd::MainLoop::main().runPending();
        // The handler writes to variables of this pass, so it is removed before the pass ends and
        // before the next one registers its own.
        fnd::NotificationCenter::defaultCenter().removeObserver(&observer);
        EXPECT_EQ(centreScreen(), screen_);
        EXPECT_EQ(screen_->mode(), c.mapMode);
        // Comparing the whole list also catches a reload posted twice or one posted for the other
        // kind.
        EXPECT_EQ(posted, std::vector<std::string>{c.reload});
        EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);
        EXPECT_EQ(storedMenuId(), c.storedId);
    }
}

TEST_F(SideMenuNavigatorTest, NowcastShowsItsMapWithTheOptionsPanelOpen) {
    navigator_->navigateToNowcast();
    advance(1);
    EXPECT_EQ(centreScreen(), screen_);
    EXPECT_EQ(screen_->mode(), "nowcast");
    // The commands above end with the container closed; here the left menu gives way to the
    // options panel on the right.
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::RightMenuOpen);
    EXPECT_EQ(storedMenuId(), Menu::kMenuNowcastMap);
}

} // namespace
