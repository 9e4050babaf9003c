#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/NavigationType.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace app_delegate_banner_test {

class NamedScreen : public ui::ViewController {
public:
    NamedScreen(fnd::Passkey key, std::string name) : ui::ViewController(key), name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

class AppDelegateBannerTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app = AppDelegate::make();
        app->install();
        center = fnd::make<ui::NavigationController>(fnd::make<NamedScreen>("MapSearchViewController"));
        container = kit::SideMenuContainer::containerWithCenterViewController(
            center, fnd::make<ui::ViewController>(), fnd::make<ui::ViewController>());
        app->setContainerViewController(container);
        window = showWindow(container);
        screen = fnd::make<NamedScreen>("SpotListViewController");
        screen->view();
    }
    void TearDown() override {
        app->removeAdsFromView();
        window.reset();
        KRApplicationServices::setCurrent(nullptr);
        app.reset();
        UiTest::TearDown();
    }

    std::shared_ptr<ui::View> banner() { return app->dfpAdBanner(); }

    velmora::test::TempHome home;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<ui::NavigationController> center;
    std::shared_ptr<kit::SideMenuContainer> container;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<NamedScreen> screen;
};

TEST_F(AppDelegateBannerTest, LayoutFollowsTheDeviceAndOrientation) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        fnd::InterfaceOrientation orientation;
        bool belowBar;
        gfx::Rect frame;
    };
    const std::vector<Case> cases = {
        {"phone",
         fnd::DeviceIdiom::Phone,
         fnd::InterfaceOrientation::Portrait,
         false,
         {0, 568 - 45, 320, 45}},
        {"phone under a bar",
         fnd::DeviceIdiom::Phone,
         fnd::InterfaceOrientation::Portrait,
         true,
         {0, 568 - 45 - 64, 320, 45}},
        {"tablet portrait",
         fnd::DeviceIdiom::Tablet,
         fnd::InterfaceOrientation::Portrait,
         false,
         {0, 1024 - 90, 640, 90}},
        {"tablet landscape",
         fnd::DeviceIdiom::Tablet,
         fnd::InterfaceOrientation::LandscapeLeft,
         false,
         {1024 - 160, 64, 160, 600}},
        {"tablet landscape, top",
         fnd::DeviceIdiom::Tablet,
         fnd::InterfaceOrientation::LandscapeLeft,
         true,
         {1024 - 160, 0, 160, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.idiom);
        fnd::Device::setStatusBarOrientation(c.orientation);
        app->setRefreshAdTimeStamp(0);
        app->dfpGetAdBanner(false, screen, c.belowBar);
        advance(1);
        ASSERT_TRUE(banner());
        EXPECT_EQ(banner()->frame(), c.frame);
        EXPECT_EQ(banner()->superview(), screen->view());
        EXPECT_EQ(app->dfpAdBannerBackingView()->frame().minY(), c.frame.minY());
    }
}

TEST_F(AppDelegateBannerTest, ReloadsAtMostEveryFifteenSeconds) {
    app->dfpGetAdBanner(false, screen, true);
    const auto first = banner();
    ASSERT_TRUE(first);
    const auto other = fnd::make<NamedScreen>("AlertsViewController");
    other->view();
    advance(10);
    app->dfpGetAdBanner(false, other, true);
    EXPECT_EQ(banner(), first) << "inside 15 seconds the banner stays where it was";
    EXPECT_EQ(first->superview(), screen->view());

    advance(5);
    app->dfpGetAdBanner(false, other, true);
    EXPECT_NE(banner(), first) << "15 seconds after the last load it reloads";
    EXPECT_EQ(banner()->superview(), other->view());

    // Removed, then asked again inside 15 seconds: nothing shows.
    app->removeAdsFromView();
    app->dfpGetAdBanner(false, screen, true);
    EXPECT_FALSE(banner());
}

TEST_F(AppDelegateBannerTest, HostRules) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool forContainer;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"reduced ads, the container", [&] { app->userDefaults()->setObject("hasAds", "false"); }, true,
         false},
        {"reduced ads, a screen for itself", [&] { app->userDefaults()->setObject("hasAds", "false"); },
         false, true},
        {"home screen at the root",
         [&] { center->setViewControllers({fnd::make<NamedScreen>("HomeViewController")}); }, false, false},
        {"landscape tablet, right menu open",
         [&] {
             fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
             fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
             container->setMenuState(kit::SideMenuState::RightMenuOpen);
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
        app->setRefreshAdTimeStamp(0);
        if (c.forContainer) {
            app->dfpGetAdBanner();
        } else {
            app->dfpGetAdBanner(false, screen, true);
        }
        EXPECT_EQ(banner() != nullptr, c.shown);
        app->userDefaults()->removeObjectForKey("hasAds");
        center->setViewControllers({fnd::make<NamedScreen>("MapSearchViewController")});
        container->setMenuState(kit::SideMenuState::Closed);
        advance(1);
        fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
        fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    }
    EXPECT_EQ(app->hasAds(), "true");
}

TEST_F(AppDelegateBannerTest, ATapOnTheAdOpensOnlyWebAddressesOutside) {
    app->dfpGetAdBanner(false, screen, true);
    auto view = std::dynamic_pointer_cast<web::WebView>(banner());
    ASSERT_TRUE(view);
    struct Case {
        const char* url;
        web::NavigationType type;
        bool load;
        bool opened;
    };
    for (const Case& c :
         std::vector<Case>{{"https://ads.example.org/x", web::NavigationType::LinkClicked, false, true},
                           {"file:///etc/passwd", web::NavigationType::LinkClicked, false, false},
                           {"https://ads.example.org/frame", web::NavigationType::Other, true, false}}) {
        SCOPED_TRACE(c.url);
        ui::Application::shared().clearOpenedURLs();
        EXPECT_EQ(view->delegate()->webViewShouldStartLoadWithRequest(*view, {c.url, c.type, true}), c.load);
        EXPECT_EQ(!ui::Application::shared().openedURLs().empty(), c.opened);
    }
}

} // namespace app_delegate_banner_test
