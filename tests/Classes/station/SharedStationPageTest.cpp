/*
 * Checks how the one kept station page passes from one opener to the next. The fixture installs an
 * AppDelegate for each test, and that delegate hands out the same page that SharedStationPage
 * keeps. One test leaves the page in two different places, takes it back and pushes it elsewhere.
 * The other counts how often an opener's factory runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/server/KRApplicationServices.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/station/SharedStationPage.h"
#include "Classes/station/StationDetailViewController.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace shared_station_page_test {

class SharedStationPageTest : public velmora::test::SXScreenTest {
protected:
    void SetUp() override {
        SXScreenTest::SetUp();
        app_ = AppDelegate::make();
        app_->install();
    }

    // The window goes first and the main loop gets a turn while the delegate still exists. The
    // delegate is released after that, and before the base class tears down.
    void TearDown() override {
        window_.reset();
        fnd::MainLoop::main().pumpUntil([] { return true; });
        KRApplicationServices::setCurrent(nullptr);
        app_.reset();
        SXScreenTest::TearDown();
    }

    // Compares addresses over the whole stack, so a page buried under another screen still counts
    // as present.
    static bool onStack(const ui::NavigationController& navigation, const ui::ViewController& screen) {
        const auto& stack = navigation.viewControllers();
        return std::any_of(stack.begin(), stack.end(), [&](const auto& each) { return each.get() == &screen; });
    }

    std::shared_ptr<AppDelegate> app_;
};

// The map leaves the page as the root of the right-hand panel's navigation;
// a list leaves it on its stack, maybe under a screen the page opened. Each
// next opener must find it free to push, and the place it left must not
// keep it.
TEST_F(SharedStationPageTest, TakesTheKeptPageOutOfWhereAnEarlierOpenerLeftIt) {
    // One way an earlier opener can leave the page, with the stack size expected after it is
    // taken.
    struct Place {
        const char* name;
        // Shows the page somewhere; answers the navigation it stands in.
        std::function<std::shared_ptr<ui::NavigationController>(const std::shared_ptr<ui::ViewController>&)>
            show;
        // What the navigation holds once the page is taken.
        std::size_t left;
    };
    // Declared outside the lambda because the container must stay alive after show returns; the
    // loop drops it at the end of each round.
    std::shared_ptr<kit::SideMenuContainer> container;
    // In the panel the page is the sole screen, so 0 remain. On the list the stack is list, page,
    // opened screen: taking the page also removes the screen above it, so 1 remains.
    const std::vector<Place> places{
        {"root of the right-hand panel",
         [&](const std::shared_ptr<ui::ViewController>& page) {
             auto panel = fnd::make<ui::NavigationController>(page);
             container = kit::SideMenuContainer::containerWithCenterViewController(
                 fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>()), nullptr, panel);
             window_ = showWindow(container);
             // The panel is opened so that the page is taken from a menu that is showing, not from
             // a closed one.
             container->setMenuState(kit::SideMenuState::RightMenuOpen);
             advance(1);
             return panel;
         },
         0},
        {"pushed on a list, under a screen it opened",
         [&](const std::shared_ptr<ui::ViewController>& page) {
             auto list = showInNavigation(fnd::make<ui::ViewController>());
             list->pushViewController(page, false);
             list->pushViewController(fnd::make<ui::ViewController>(), false);
             return list;
         },
         1},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const auto page = SharedStationPage::page();
        ASSERT_TRUE(std::dynamic_pointer_cast<StationDetailViewController>(page));
        // Holding the old navigation keeps its stack available for the checks after the page has
        // left it.
        const auto before = place.show(page);
        ASSERT_TRUE(onStack(*before, *page));

        const auto taken = SharedStationPage::takeForShowing();
        EXPECT_EQ(taken, page) << "the one kept page";
        EXPECT_FALSE(taken->parentViewController());
        EXPECT_FALSE(onStack(*before, *page));
        EXPECT_EQ(before->viewControllers().size(), place.left);

        // Pushing onto a fresh navigation proves the page is free: its navigationController must
        // be the new one.
        const auto next = showInNavigation(fnd::make<ui::ViewController>());
        next->pushViewController(taken, false);
        EXPECT_EQ(next->topViewController(), page);
        EXPECT_EQ(page->navigationController(), next);
        // Nothing from this round may still hold the page when the next place shows it.
        window_.reset();
        container.reset();
        fnd::MainLoop::main().pumpUntil([] { return true; });
    }
}

TEST_F(SharedStationPageTest, MakesThePageOnceWithTheOpenersFactoryAndKeepsIt) {
    int made = 0;
    // Returns a plain view controller, so the test also shows that the opener's factory decides
    // what the kept page is.
    const auto make = [&made] {
        ++made;
        return fnd::make<ui::ViewController>();
    };
    const auto first = SharedStationPage::takeForShowing(make);
    // The second call passes the same factory, but the page already exists, so the count stays at
    // 1.
    const auto second = SharedStationPage::takeForShowing(make);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(app_->stationDetailViewController(), first);
}

} // namespace shared_station_page_test
