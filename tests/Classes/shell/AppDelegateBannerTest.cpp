/*
 * Checks where the application's ad banner is placed, when it is reloaded, replaced or removed,
 * and how its web page behaves. The fixture installs the delegate with a side-menu container;
 * dfpGetAdBanner without arguments asks on behalf of that container, and with a screen on behalf
 * of that screen. Device idiom and orientation choose between a strip along the bottom and a tower
 * at the right edge. Loads are held back for fifteen seconds after the last one, so tests either
 * advance the clock or set the refresh time stamp to 0 before asking again.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/NavigationType.h"
#include "platform/web/PageDriver.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace app_delegate_banner_test {

// Reports a chosen class name, so a plain screen can stand for a real one where the delegate goes
// by the name. HostRules depends on this: a root screen called HomeViewController gets no banner.
class NamedScreen : public ui::ViewController {
public:
    // The key comes from fnd::make, so callers pass just the name.
    NamedScreen(fnd::Passkey key, std::string name) : ui::ViewController(key), name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

// Starts each test with a container in a window and no banner. The extra screen is in no window
// yet; a test that needs it visible adds its view itself.
class AppDelegateBannerTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app = AppDelegate::make();
        app->install();
        center = fnd::make<ui::NavigationController>(fnd::make<NamedScreen>("MapSearchViewController"));
        // The container takes the centre first and then the screens of its two side menus, which
        // are left blank here.
        container = kit::SideMenuContainer::containerWithCenterViewController(
            center, fnd::make<ui::ViewController>(), fnd::make<ui::ViewController>());
        app->setContainerViewController(container);
        window = showWindow(container);
        screen = fnd::make<NamedScreen>("SpotListViewController");
        screen->view();
    }
    void TearDown() override {
        app->removeAdsFromView();
        standin.reset();
        window.reset();
        KRApplicationServices::setCurrent(nullptr);
        app.reset();
        UiTest::TearDown();
    }

    // Asks the delegate anew at each call and is null when no banner exists. Tests keep an earlier
    // result and compare pointers to tell a kept banner from a reloaded one.
    std::shared_ptr<ui::View> banner() { return app->dfpAdBanner(); }

    // Made with the fixture, before SetUp creates the delegate, and destroyed after the other
    // members below.
    velmora::test::TempHome home;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<ui::NavigationController> center;
    std::shared_ptr<kit::SideMenuContainer> container;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<NamedScreen> screen;
    // For the tests that show the stand-in's ad page.
    std::unique_ptr<velmora::test::StandinServer> standin;
};

// The strip lies along the bottom of the screen that shows it, the tablet's
// tower along its right edge below the navigation bar, whether the host is
// the side-menu container (the map), a pushed screen or a presented list,
// whose banner goes into its navigation controller's view. Frames are the
// window's.
TEST_F(AppDelegateBannerTest, TheBannerLiesAlongTheEdgeOfItsHostsView) {
    // Container asks without a screen, Pushed asks for a screen on the centre's stack, and
    // PresentedList for a table inside a presented navigation controller.
    enum class Host { Container, Pushed, PresentedList };
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        fnd::InterfaceOrientation orientation;
        Host host;
        // The banner is the ad itself and the backing is the area behind it; the two differ where
        // the ad does not fill the edge.
        gfx::Rect banner;
        gfx::Rect backing;
    };
    const auto phone = fnd::DeviceIdiom::Phone;
    const auto tablet = fnd::DeviceIdiom::Tablet;
    const auto upright = fnd::InterfaceOrientation::Portrait;
    const auto sideways = fnd::InterfaceOrientation::LandscapeLeft;
    // The phone's window is 320 by 568, so a strip 45 high starts at y = 523.
    const gfx::Rect phoneStrip{0, 568 - 45, 320, 45};
    // The tablet's ad is 640 wide in a window of 768. The backing covers the 128 points left over,
    // and both start at y = 934.
    const gfx::Rect tabletStrip{0, 1024 - 90, 640, 90};
    const gfx::Rect tabletStripBacking{0, 1024 - 90, 768, 90};
    // Below the status bar and the navigation bar, down to the bottom.
    const gfx::Rect tower{1024 - 160, 64, 160, 600};
    // The tower starts at x = 864 and y = 64 and ends at y = 664. Its backing is 704 high and goes
    // on to the window's bottom at 768.
    const gfx::Rect towerBacking{1024 - 160, 64, 160, 768 - 64};
    const std::vector<Case> cases = {
        {"phone, the map's container", phone, upright, Host::Container, phoneStrip, phoneStrip},
        {"phone, a pushed screen", phone, upright, Host::Pushed, phoneStrip, phoneStrip},
        {"phone, a presented list", phone, upright, Host::PresentedList, phoneStrip, phoneStrip},
        {"tablet, the map's container", tablet, upright, Host::Container, tabletStrip, tabletStripBacking},
        {"tablet, a presented list", tablet, upright, Host::PresentedList, tabletStrip, tabletStripBacking},
        {"tablet sideways, the map's container", tablet, sideways, Host::Container, tower, towerBacking},
        {"tablet sideways, a pushed screen", tablet, sideways, Host::Pushed, tower, towerBacking},
        {"tablet sideways, a presented list", tablet, sideways, Host::PresentedList, tower, towerBacking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old banner goes first, then the device is set, and only then are the container and
        // window built, so that they take the size of the new device.
        app->removeAdsFromView();
        fnd::Device::setIdiom(c.idiom);
        fnd::Device::setStatusBarOrientation(c.orientation);
        center = fnd::make<ui::NavigationController>(fnd::make<NamedScreen>("MapSearchViewController"));
        container = kit::SideMenuContainer::containerWithCenterViewController(
            center, fnd::make<ui::ViewController>(), fnd::make<ui::ViewController>());
        app->setContainerViewController(container);
        window = showWindow(container);
        // Without this the load of the case before would still hold back the next one, as little
        // clock time passes between them.
        app->setRefreshAdTimeStamp(0);
        switch (c.host) {
        case Host::Container:
            app->dfpGetAdBanner();
            break;
        case Host::Pushed: {
            auto pushed = fnd::make<NamedScreen>("StationDetailViewController");
            center->pushViewController(pushed, false);
            app->dfpGetAdBanner(false, pushed, true);
            break;
        }
        case Host::PresentedList: {
            auto list = fnd::make<ui::TableViewController>();
            container->presentViewController(fnd::make<ui::NavigationController>(list), false);
            app->dfpGetAdBanner(false, list, true);
            break;
        }
        }
        advance(1);
        ASSERT_TRUE(banner());
        // Converting to a null view gives window coordinates, so one expected frame serves all
        // three hosts although their views differ.
        EXPECT_EQ(banner()->convertRectToView(banner()->bounds(), nullptr), c.banner);
        EXPECT_EQ(app->dfpAdBannerBackingView()->convertRectToView(app->dfpAdBannerBackingView()->bounds(),
                                                                   nullptr),
                  c.backing);
        EXPECT_TRUE(banner()->reservesArea());
        // Only the presented list leaves something on the container; it is dismissed before the
        // next case replaces the container.
        if (container->presentedViewController()) {
            container->dismissViewController(false);
        }
    }
}

// A list screen presented with a Done button: the ad's views sit in the
// navigation controller's view, and must leave the button free.
TEST_F(AppDelegateBannerTest, ATableHostsBannerLeavesItsDoneButtonFree) {
    auto list = fnd::make<ui::TableViewController>();
    bool donePressed = false;
    // The action sets a local flag, which shows that the tap reached the button itself and not
    // just its place on the screen.
    list->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Done, [&donePressed](ui::BarButtonItem&) { donePressed = true; }));
    auto navigation = fnd::make<ui::NavigationController>(list);
    window->rootViewController()->presentViewController(navigation, false);
    advance(1);

    app->setRefreshAdTimeStamp(0);
    app->dfpGetAdBanner(false, list, true);
    advance(1);
    ASSERT_TRUE(app->dfpAdBannerBackingView());
    // Sharing a superview with the list's view means that the backing lies beside the table, in
    // the navigation controller's view, and not inside it.
    EXPECT_EQ(app->dfpAdBannerBackingView()->superview(), list->view()->superview());
    // The backing must start no higher than the ad: reaching up to the bar would put it over the
    // button.
    EXPECT_EQ(app->dfpAdBannerBackingView()->frame().minY(), banner()->frame().minY());

    EXPECT_TRUE(ui::Driver().tapBarButton("Done"));
    EXPECT_TRUE(donePressed) << "the ad's backing view lies over the Done button";
}

// Asks at 0, 10 and 15 seconds with two different screens. The second request leaves the banner on
// the first screen, and the third moves it to the other one.
TEST_F(AppDelegateBannerTest, ReloadsAtMostEveryFifteenSeconds) {
    window->addSubview(screen->view());
    app->dfpGetAdBanner(false, screen, true);
    const auto first = banner();
    ASSERT_TRUE(first);
    const auto other = fnd::make<NamedScreen>("AlertsViewController");
    window->addSubview(other->view());
    advance(10);
    app->dfpGetAdBanner(false, other, true);
    EXPECT_EQ(banner(), first) << "inside 15 seconds the banner stays where it was";
    EXPECT_EQ(first->superview(), screen->view());

    // Ten and five make exactly fifteen seconds, which already counts as long enough.
    advance(5);
    app->dfpGetAdBanner(false, other, true);
    EXPECT_NE(banner(), first) << "15 seconds after the last load it reloads";
    EXPECT_EQ(banner()->superview(), other->view());

    // Removed, then asked again inside 15 seconds: nothing shows.
    app->removeAdsFromView();
    // Removing the ads does not clear the time of the last load, which was this very moment, so
    // the request is held back.
    app->dfpGetAdBanner(false, screen, true);
    EXPECT_FALSE(banner());
}

// A banner whose screen has left the window (a page closed, a list popped)
// shows nowhere: the next screen that asks takes it, however recent the
// last load.
TEST_F(AppDelegateBannerTest, ABannerWhoseScreenHasGoneGoesToTheNextScreenThatAsks) {
    window->addSubview(screen->view());
    app->dfpGetAdBanner(false, screen, true);
    const auto first = banner();
    ASSERT_TRUE(first);
    // The banner leaves the window along with its host's view, without the delegate being told.
    screen->view()->removeFromSuperview();
    // Five seconds is well inside the limit, so the new banner can only come from the old host
    // being gone.
    advance(5);
    const auto other = fnd::make<NamedScreen>("AlertsViewController");
    window->addSubview(other->view());
    app->dfpGetAdBanner(false, other, true);
    ASSERT_TRUE(banner());
    // The next screen gets a newly made banner, not the old view moved across.
    EXPECT_NE(banner(), first);
    EXPECT_EQ(banner()->superview(), other->view());
}

// A sign-in to an account without advertising takes the tablet's column
// away at once, and the screens beside it hear of it; a column while the
// member sees advertising, and a strip, stay.
TEST_F(AppDelegateBannerTest, TheColumnGoesAtOnceWithTheAccountsAdvertising) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    // Counts the column's change notifications. It must reach 1 when the column goes and stay
    // there through the strip's part.
    int told = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(this, AdvertisingColumn::kChangedNotification,
                                                         [&told](const fnd::Notification&) { ++told; });
    // The observer writes to a local variable, so it has to be removed however the test ends.
    // Being declared after the counter, the guard runs before the counter is gone.
    const fnd::ScopeGuard stopListening([this] { fnd::NotificationCenter::defaultCenter().removeObserver(this); });
    window->addSubview(screen->view());
    app->dfpGetAdBanner(false, screen, true);
    ASSERT_TRUE(banner());
    // Asking the banner to follow the account changes nothing as long as hasAds has not been
    // turned off.
    app->bannerFollowsAccount();
    EXPECT_TRUE(banner()) << "the member sees advertising";

    // The setting holds the text "false", not a boolean.
    app->userDefaults()->setObject("hasAds", "false");
    app->bannerFollowsAccount();
    EXPECT_FALSE(banner());
    EXPECT_FALSE(app->dfpAdBannerBackingView());
    EXPECT_EQ(told, 1);

    // Upright, a screen may still have its own strip with reduced ads. The time stamp is reset
    // because the column was loaded a moment ago.
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    app->setRefreshAdTimeStamp(0);
    app->dfpGetAdBanner(false, screen, true);
    ASSERT_TRUE(banner());
    app->bannerFollowsAccount();
    EXPECT_TRUE(banner()) << "a screen's own strip stays with fewer ads";
    EXPECT_EQ(told, 1);
}

// The tower and the strip are different pages: a tablet turned since the
// last load gets the other one when a screen asks, even within 15 seconds.
TEST_F(AppDelegateBannerTest, ATabletTurnedSinceTheLastLoadGetsTheOtherShape) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    window->addSubview(screen->view());
    app->dfpGetAdBanner(false, screen, true);
    const auto tower = banner();
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->frame().width(), 160);
    // Five seconds later with the same orientation the tower is kept, which shows that the change
    // further down is due to the turn and not to the time.
    advance(5);
    app->dfpGetAdBanner(false, screen, true);
    EXPECT_EQ(banner(), tower) << "not turned: the 15 seconds hold";

    // No clock time passes between this turn and the request, so the limit alone would refuse it.
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    app->dfpGetAdBanner(false, screen, true);
    ASSERT_TRUE(banner());
    EXPECT_NE(banner(), tower);
    // The tablet's strip is 640 wide where the tower was 160.
    EXPECT_EQ(banner()->frame().width(), 640);
}

// Every turn of the device gives the banner its new form and place, even
// where no screen asks: the tablet's column turns into the strip across the
// bottom and back, and a phone's strip spans the turned width; both come to
// the front of their host again.
TEST_F(AppDelegateBannerTest, TheBannerFollowsEveryTurnWhetherOrNotAScreenAsks) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
    };
    for (const Case& c : {Case{"tablet", fnd::DeviceIdiom::Tablet}, Case{"phone", fnd::DeviceIdiom::Phone}}) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.idiom);
        // rotateTo turns the application and its window, unlike the tests that set just the status
        // bar's orientation. Each device starts upright.
        ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::Portrait));
        app->removeAdsFromView();
        app->setRefreshAdTimeStamp(0);
        // Asked for without a screen, so the container hosts the banner, and the order of the
        // container's subviews is what counts at the end of the loop.
        app->dfpGetAdBanner();
        ASSERT_TRUE(banner());
        // A screen made the centre's afterwards lies over the banner.
        container->view()->bringSubviewToFront(center->view());
        // Turns sideways and back to upright. No banner is asked for inside the loop, so whatever
        // changes comes from the turn itself.
        for (const bool landscape : {true, false}) {
            SCOPED_TRACE(landscape ? "sideways" : "upright");
            ASSERT_TRUE(ui::Application::shared().rotateTo(
                landscape ? fnd::InterfaceOrientation::LandscapeLeft : fnd::InterfaceOrientation::Portrait));
            // The frames read below are the turned ones only after layout has run.
            window->layoutIfNeeded();
            ASSERT_TRUE(banner());
            const gfx::Rect shown = banner()->convertRectToView(banner()->bounds(), nullptr);
            const gfx::Rect backing = app->dfpAdBannerBackingView()->convertRectToView(
                app->dfpAdBannerBackingView()->bounds(), nullptr);
            const gfx::Rect screen = window->bounds();
            // Of the four combinations this is the one with a tower. The other three show a strip
            // that ends at the window's bottom.
            if (c.idiom == fnd::DeviceIdiom::Tablet && landscape) {
                EXPECT_EQ(shown.width(), 160);
                EXPECT_EQ(shown.maxX(), screen.maxX());
            } else {
                EXPECT_EQ(shown.maxY(), screen.maxY());
                EXPECT_EQ(backing.width(), screen.width()) << "the strip's backing spans the screen";
            }
            // The last subview is drawn in front, so the banner must be last again after the
            // centre's view was brought over it.
            EXPECT_EQ(container->view()->subviews().back(), banner()) << "in front of the screen";
        }
    }
}

// Each case first gets a banner under ordinary conditions, then changes one thing and asks again.
// A row that expects none therefore also checks that the existing banner is taken away.
TEST_F(AppDelegateBannerTest, HostRules) {
    struct Case {
        const char* name;
        // Runs between the two requests and sets up the condition that the row is named after.
        std::function<void()> arrange;
        // True asks for the container, false for the fixture's screen.
        bool forContainer;
        bool shown;
    };
    // The first two rows share the same setting and differ in who asks: with reduced ads the
    // container loses its banner while a screen keeps its strip. The third shows that a screen
    // gets no tower in that state.
    const std::vector<Case> cases = {
        {"reduced ads, the container", [&] { app->userDefaults()->setObject("hasAds", "false"); }, true,
         false},
        {"reduced ads, a screen for itself", [&] { app->userDefaults()->setObject("hasAds", "false"); },
         false, true},
        {"reduced ads, a screen for itself on a tablet held sideways",
         [&] {
             app->userDefaults()->setObject("hasAds", "false");
             fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
             fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
         },
         false, false},
        {"home screen at the root",
         [&] { center->setViewControllers({fnd::make<NamedScreen>("HomeViewController")}); }, false, false},
        {"landscape tablet, right menu open",
         [&] {
             fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
             fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
             container->setMenuState(kit::SideMenuState::RightMenuOpen);
             // Gives the menu time to finish opening before the banner is asked for.
             advance(1);
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->setRefreshAdTimeStamp(0);
        app->dfpGetAdBanner(false, screen, true);
        ASSERT_TRUE(banner());
        c.arrange();
        // The banner above was loaded just now. Without the reset the limit would keep it, and the
        // row would say nothing about the rule.
        app->setRefreshAdTimeStamp(0);
        if (c.forContainer) {
            app->dfpGetAdBanner();
        } else {
            app->dfpGetAdBanner(false, screen, true);
        }
        EXPECT_EQ(banner() != nullptr, c.shown);
        // Puts back everything a row may have changed, whichever row it was, so the next one
        // starts from a phone held upright, a closed menu and the map at the root.
        app->userDefaults()->removeObjectForKey("hasAds");
        center->setViewControllers({fnd::make<NamedScreen>("MapSearchViewController")});
        container->setMenuState(kit::SideMenuState::Closed);
        advance(1);
        fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
        fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    }
    // With the setting removed, hasAds falls back to the text "true".
    EXPECT_EQ(app->hasAds(), "true");
}

// Follows one ad from the request to the screen and the tap: the slot the page asked for, the
// files fetched, the pixels drawn and the address opened.
TEST_F(AppDelegateBannerTest, ShowsTheStandinAdForTheActivityAndATapOpensItsAddress) {
    // The server has to exist before the banner is asked for, since the banner's page and image
    // are fetched from it.
    standin = std::make_unique<velmora::test::StandinServer>();
    // The activity ends up as the last part of the slot's name, here Kite in
    // iPhone_Banner_HR_Kite.
    KRAPI::sharedKRAPI()->saveSettingsValue("Kite", "primaryActivity");
    app->dfpGetAdBanner();
    // The cast also checks that the banner is a web view, which the page driver needs.
    const auto view = std::dynamic_pointer_cast<web::WebView>(banner());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isHidden()) << "hidden until its page has loaded";
    web::PageDriver page(view);
    // The page raises this flag itself once its ad slots are filled; the view must have become
    // visible by then.
    ASSERT_TRUE(page.waitUntilReady("window.adSlotsReady === true"));
    EXPECT_FALSE(view->isHidden());

    // The page asked the stand-in's tag for the slot of a high-resolution
    // phone and a kite surfer, and got the kite sponsor's strip.
    const auto slot = page.evaluate("window.adService.slots[0]");
    ASSERT_TRUE(slot && slot->ok);
    EXPECT_EQ(slot->value()["name"], "iPhone_Banner_HR_Kite");
    EXPECT_EQ(slot->value()["image"], "ondrel_320x45");
    // One request each for the script and the image: the page was loaded once and fetched its ad
    // once.
    EXPECT_EQ(standin->server().requestCount("pages/ads/gampad/google_service.js"), 1u);
    EXPECT_EQ(standin->server().requestCount("images/ads/ondrel_320x45.png"), 1u);

    ASSERT_TRUE(page.settle());
    // Drawn at two pixels to the point, which is why the probes below multiply their coordinates
    // by 2.
    const auto image = ui::Renderer(2).render(*window);
    ASSERT_TRUE(image);
    const auto dir = velmora::test::TempHome::makeTemporaryFolder("velmora-banner-render");
    EXPECT_TRUE(image->writePng(dir / "banner.png"));
    // The strip across the bottom of the phone, zoomed to the view's width:
    // the sponsor's gradient runs from its dark red on the left to its light
    // red on the right, above the wave. Points are the banner's own.
    ASSERT_EQ(banner()->convertRectToView(banner()->bounds(), nullptr), gfx::Rect(0, 568 - 45, 320, 45));
    struct Probe {
        const char* what;
        gfx::Point point;
        gfx::Color color;
    };
    for (const Probe& p : {Probe{"left of the strip", {6, 6}, gfx::Color::withRGB255(0x7c, 0x20, 0x3e)},
                           Probe{"right of the strip", {310, 6}, gfx::Color::withRGB255(0xe5, 0x4f, 0x5a)}}) {
        SCOPED_TRACE(p.what);
        // The point (6, 6) in the banner is (6, 529) in the window, as the strip starts at y =
        // 523, and so pixel (12, 1058) in the image. The right-hand probe comes to pixel (620,
        // 1058).
        const gfx::Point at = banner()->convertPointToView(p.point, nullptr);
        const int px = static_cast<int>(at.x * 2), py = static_cast<int>(at.y * 2);
        EXPECT_TRUE(velmora::test::pixelIs(*image, px, py, p.color, 12))
            << velmora::test::describePixel(*image, px, py);
    }
    std::filesystem::remove_all(dir);

    // A finger on the ad opens the sponsor's address outside; the banner
    // stays on its page.
    ui::Application::shared().clearOpenedURLs();
    // Remembered so that the end of the test can tell that the tap did not lead the banner to
    // another page.
    const std::string pageAddress = view->url();
    // The point (160, 12) is halfway across the strip and lies at (160, 535) in the window.
    ASSERT_TRUE(ui::Driver(window).tapPoint(banner()->convertPointToView({160, 12}, nullptr)));
    // The tap travels through the page's own link handling, so the opened address is waited for
    // instead of being read at once.
    ASSERT_TRUE(page.waitFor([] { return !ui::Application::shared().openedURLs().empty(); }));
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              std::vector<std::string>{"http://ads.example.com/ondrel"});
    ASSERT_TRUE(page.settle());
    EXPECT_EQ(view->url(), pageAddress);
    // The flag lives in the page's script, so finding it still true means that the loaded page is
    // in place.
    EXPECT_EQ(page.evaluate("window.adSlotsReady")->json, "true");
}

// The sideways tablet asks for a different slot from the phone's: a tower named after the
// activity, filled with the house ad.
TEST_F(AppDelegateBannerTest, TabletTowerGetsTheStandinHouseTower) {
    standin = std::make_unique<velmora::test::StandinServer>();
    KRAPI::sharedKRAPI()->saveSettingsValue("Sail", "primaryActivity");
    // Idiom and orientation are set before the request because they decide which page the banner
    // loads.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    app->dfpGetAdBanner(false, screen, true);
    const auto view = std::dynamic_pointer_cast<web::WebView>(banner());
    ASSERT_TRUE(view);
    web::PageDriver page(view);
    ASSERT_TRUE(page.waitUntilReady("window.adSlotsReady === true"));
    const auto slot = page.evaluate("window.adService.slots[0]");
    ASSERT_TRUE(slot && slot->ok);
    EXPECT_EQ(slot->value(), (nlohmann::json{{"publisher", ""},
                                             {"name", "Tower_Sail"},
                                             {"width", 160},
                                             {"height", 600},
                                             {"image", "house_160x600"},
                                             {"href", "http://ads.example.com/velmora/upgrade"},
                                             {"loaded", true}}));
    EXPECT_EQ(page.evaluate("[window.adService.enabled, window.adService.iframeRendering]")->json,
              "[true,true]");
}

// Calls the web view's delegate directly with made-up requests, so no page or server takes part.
TEST_F(AppDelegateBannerTest, ATapOnTheAdOpensOnlyWebAddressesOutside) {
    app->dfpGetAdBanner(false, screen, true);
    auto view = std::dynamic_pointer_cast<web::WebView>(banner());
    ASSERT_TRUE(view);
    struct Case {
        const char* url;
        web::NavigationType type;
        // Whether the banner's own view may load the request; the next field tells whether the
        // address is handed to the system instead.
        bool load;
        bool opened;
    };
    // A clicked web link is opened outside and not loaded in the banner. A clicked file address is
    // neither loaded nor opened. A request that no click caused, such as a frame's, loads inside
    // the banner.
    for (const Case& c :
         std::vector<Case>{{"https://ads.example.org/x", web::NavigationType::LinkClicked, false, true},
                           {"file:///etc/passwd", web::NavigationType::LinkClicked, false, false},
                           {"https://ads.example.org/frame", web::NavigationType::Other, true, false}}) {
        SCOPED_TRACE(c.url);
        // Emptied for each row, or the address opened by the first row would count for the later
        // ones.
        ui::Application::shared().clearOpenedURLs();
        EXPECT_EQ(view->delegate()->webViewShouldStartLoadWithRequest(*view, {c.url, c.type, true}), c.load);
        EXPECT_EQ(!ui::Application::shared().openedURLs().empty(), c.opened);
    }
}

} // namespace app_delegate_banner_test
