// The screens the launch makes once (map, centre, side menu, options menu,
// the side-menu container) and the hooks through which screens of one
// subsystem open those of another: the settings screens' sign-in and web
// pages, the favourites list's station page, the side menu's screens, and
// the forecast and tide screens' view of the delegate.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"
#include "Classes/alerts/AlertsMenuTableViewController.h"
#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/lists/KRProfileListViewController.h"
#include "Classes/lists/LeadTableViewController.h"
#include "Classes/lists/ListFavoritesNavigation.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/lists/ProfileTableViewController.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/settings/SettingsHooks.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/BrowserViewController.h"
#include "Classes/shell/HomeViewController.h"
#include "Classes/shell/KRWebView.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuViewController.h"
#include "Classes/station/ForecastScreensHost.h"
#include "Classes/station/OperationalForecastTableViewController.h"
#include "Classes/station/OperationalForecastViewController.h"
#include "Classes/station/StationDetailViewController.h"
#include "Classes/station/StationWindGraphDynamicTableCell.h"
#include "Classes/station/TideScreensHost.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Builds the root screens and supplies the functions and host objects through which other
// subsystems reach screens they do not make themselves. installScreenHooks() registers these with
// static setters, and the screens are then made on demand when a hook is called. The host classes
// below forward to the application delegate and do nothing, or return an empty result, once it is
// gone. makeRootScreens() picks the first centre screen, wraps it in a navigation controller and
// joins it with the two menus in one container. That same navigation controller is later used to
// bring the favourites map to the centre.
constexpr std::int64_t kObservationMapMenuId = 8;

// Shared by the favourites list and the side menu, so both open a forecast page with its id and
// name set before it is handed over.
std::shared_ptr<ui::ViewController> makeOperationalForecastPage(const std::string& forecastID,
                                                                const std::string& name) {
    auto page = OperationalForecastViewController::init();
    page->setForecastID(forecastID);
    page->setForecastName(name);
    return page;
}

// Holds no state: each call that needs the delegate fetches it through sharedDelegate() and does
// nothing when there is none, so one instance can serve every favourites list.
class DelegateListFavoritesNavigation : public ListFavoritesNavigation {
public:
    // The list has made its spot the application's current spot.
    std::shared_ptr<ui::ViewController> makeStationDetailViewController() override {
        return StationDetailViewController::initWithNibName(StationDetailViewController::kInterfaceFileName);
    }
    std::shared_ptr<ui::ViewController>
    makeOperationalForecastViewController(const std::string& forecastID, const std::string& name) override {
        return makeOperationalForecastPage(forecastID, name);
    }
    std::shared_ptr<ui::ViewController>
    makeProfileListViewController(const std::shared_ptr<ListFavoritesViewController>& favorites) override {
        return KRProfileListViewController::initWithFavoriteViewController(favorites);
    }
    void showSignInAlertView() override {
        if (const auto app = AppDelegate::sharedDelegate()) {
            app->showSignInAlertView();
        }
    }
    void navigateToCustomize() override {
        if (const auto app = AppDelegate::sharedDelegate()) {
            // The left menu is held under a more general type, so the cast is needed to reach
            // navigateToCustomize(); a menu of another type leaves the call without effect.
            if (const auto menu =
                    std::dynamic_pointer_cast<SideMenuViewController>(app->leftSideMenuController())) {
                menu->navigateToCustomize();
            }
        }
    }
    // A list presented over the side-menu container (a profile address)
    // cannot push the map, which stands at the centre: the list closes and
    // the map shows the favourites there.
    static void showFavoritesMapAtCentre(ui::NavigationController& navigation,
                                         const std::shared_ptr<ui::ViewController>& map) {
        const auto app = AppDelegate::sharedDelegate();
        const auto centre = app ? app->velMoraParentContainerViewController() : nullptr;
        // Without a centre controller, or when the list was not presented by another screen, there
        // is nothing to close and reveal. The method then returns before it changes either stack.
        if (!centre || !navigation.presentingViewController()) {
            fnd::Log::warning("the map is shown elsewhere; the favourites map is not pushed");
            return;
        }
        // The list is dismissed with animation while the centre stack is replaced without it,
        // leaving the map as the centre's only screen. The menu is told last, when the map already
        // stands there.
        navigation.dismissViewController(true);
        centre->setViewControllers({map}, false);
        if (const auto& menu = app->leftSideMenuController()) {
            menu->markPlaceOfShownMap();
        }
    }
    // The browser page becomes the root of a navigation controller of its own, so it is presented
    // over the caller and leaves the caller's stack alone.
    void presentBrowser(ui::ViewController& presenter, const std::string& url) override {
        presenter.presentViewController(fnd::make<ui::NavigationController>(BrowserViewController::initWithUrls(url)),
                                        true);
    }
    // Sets the map to "profiles" mode first, then chooses between three ways to show it: go back
    // to it if it is on this stack, show it at the centre if another controller holds it, or push
    // it if it has no parent. The order matters, because a map on this very stack also has a
    // parent and would otherwise be taken for one shown elsewhere.
    void pushFavoritesMap(ui::NavigationController& navigation) override {
        const auto app = AppDelegate::sharedDelegate();
        const auto map = app ? app->mapSearchViewController() : nullptr;
        if (!map) {
            return;
        }
        map->setMode("profiles");
        auto screen = map->viewController();
        // When the map object names no separate screen, the map itself is used if it is a view
        // controller. The checks below compare this resolved screen, not the map object.
        if (!screen) {
            screen = std::dynamic_pointer_cast<ui::ViewController>(map);
        }
        // The list may itself have been pushed over the map (the map's list
        // command): a screen stands on one stack once, so go back to it.
        const auto& stack = navigation.viewControllers();
        // Going back also removes the screens above the map, the list among them. For a stack of
        // map, list, the pop leaves just the map.
        if (std::find(stack.begin(), stack.end(), screen) != stack.end()) {
            navigation.popToViewController(screen, true);
            return;
        }
        if (screen && screen->parentViewController()) {
            showFavoritesMapAtCentre(navigation, screen);
            return;
        }
        navigation.pushViewController(screen, true);
    }
};

// The banner calls of the forecast and tide screens' hosts, passed on to the
// application delegate while it lives.
template <class Host> class DelegateBannerHost : public Host {
public:
    explicit DelegateBannerHost(std::weak_ptr<AppDelegate> app) : app_(std::move(app)) {}
    void setRefreshAdTimeStamp(double seconds) override {
        if (const auto app = app_.lock()) {
            app->setRefreshAdTimeStamp(seconds);
        }
    }
    void dfpGetAdBanner(bool keepBottomFree, const std::shared_ptr<ui::ViewController>& host,
                        bool overSideMenu) override {
        if (const auto app = app_.lock()) {
            app->dfpGetAdBanner(keepBottomFree, host, overSideMenu);
        }
    }

protected:
    // Gives derived hosts a strong pointer that keeps the delegate alive for the length of their
    // call, or null when it is gone; callers must test it.
    std::shared_ptr<AppDelegate> application() const { return app_.lock(); }

private:
    // Weak, so that a registered host does not prolong the delegate's life.
    std::weak_ptr<AppDelegate> app_;
};

class DelegateForecastScreensHost : public DelegateBannerHost<ForecastScreensHost> {
public:
    // The graph row maker is set in the constructor, so the host already has it when it is
    // registered as the current one.
    explicit DelegateForecastScreensHost(std::weak_ptr<AppDelegate> app)
        : DelegateBannerHost(std::move(app)) {
        setGraphCellMaker(&StationWindGraphDynamicTableCell::graphRow);
    }
    std::shared_ptr<KRSpot> currentSpot() const override {
        const auto app = application();
        return app ? app->currentSpot() : nullptr;
    }
    void setCurrentSpot(std::shared_ptr<KRSpot> spot) override {
        if (const auto app = application()) {
            app->setCurrentSpot(std::move(spot));
        }
    }
};

class DelegateTideScreensHost : public DelegateBannerHost<TideScreensHost> {
public:
    explicit DelegateTideScreensHost(std::weak_ptr<AppDelegate> app) : DelegateBannerHost(std::move(app)) {}
    // Returns an empty list when the delegate is gone, so callers can go through the result
    // without a test of their own.
    SpotList tidesArray() const override {
        const auto app = application();
        return app ? app->tidesArray() : SpotList();
    }
    void setTidesArray(SpotList spots) override {
        if (const auto app = application()) {
            app->setTidesArray(std::move(spots));
        }
    }
    std::shared_ptr<ui::View> dfpAdBanner() override {
        const auto app = application();
        return app ? app->dfpAdBanner() : nullptr;
    }
};

} // namespace

// The delegate must already be owned by a shared_ptr, since shared_from_this() throws otherwise.
// Hooks that need the delegate capture it weakly, so storing them creates no ownership cycle; the
// others capture nothing of it.
void AppDelegate::installScreenHooks() {
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    SettingsHooks::setSignInView([weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->showSignInView();
        }
    });
    SettingsHooks::setUpdateAccountScreen(
        [] { return AccountScreens::make(AccountScreens::Kind::UpdateAccount); });
    // Two functions work as a pair: the first makes the page, the second loads an address into it
    // later. The second receives a plain view controller and has to cast it back; a page that is
    // no KRWebView is left untouched.
    SettingsHooks::setTitledPage(
        [] {
            return std::static_pointer_cast<ui::ViewController>(
                KRWebView::initWithNavigationController(true));
        },
        [](ui::ViewController& page, const std::string& url, const std::string& title, bool hugeTitleFont) {
            if (auto* web = dynamic_cast<KRWebView*>(&page)) {
                web->openURL(url, title, hugeTitleFont);
            }
        });
    SettingsHooks::setBrowser([](const std::string& url) {
        return std::static_pointer_cast<ui::ViewController>(BrowserViewController::initWithUrls(url));
    });
    ListFavoritesNavigation::setCurrent(std::make_shared<DelegateListFavoritesNavigation>());
    ForecastScreensHost::setCurrent(std::make_shared<DelegateForecastScreensHost>(weakSelf));
    TideScreensHost::setCurrent(std::make_shared<DelegateTideScreensHost>(weakSelf));

    // The screens the side menu opens by menu id, and the wind list's way to
    // the meteorologists' forecasts.
    LeadTableViewController::Screens leadScreens;
    leadScreens.operationalForecasts = [] {
        return std::static_pointer_cast<ui::ViewController>(OperationalForecastTableViewController::init());
    };
    // The list empties the pending report before it asks for the composer.
    leadScreens.onsiteReport = [](std::optional<double> latitude, std::optional<double> longitude) {
        return std::static_pointer_cast<ui::ViewController>(
            SampleHistoryDetailTableViewController::initWithPosition(latitude, longitude));
    };
    SideMenuViewController::Screens screens;
    screens.home = [] { return std::static_pointer_cast<ui::ViewController>(HomeViewController::init()); };
    // leadScreens is captured by copy because the function outlives this method's local variable.
    // Each list made gets the hooks before it is returned, with or without a search term.
    screens.lead = [leadScreens](const std::optional<std::string>& term) {
        auto list = LeadTableViewController::initWithSearchTerm(term);
        list->setScreens(leadScreens);
        return std::static_pointer_cast<ui::ViewController>(list);
    };
    screens.operationalForecasts = [] {
        return std::static_pointer_cast<ui::ViewController>(OperationalForecastTableViewController::init());
    };
    screens.operationalForecast = makeOperationalForecastPage;
    screens.alertsMenu = [] {
        return std::static_pointer_cast<ui::ViewController>(AlertsMenuTableViewController::init());
    };
    screens.profileMenu = [] {
        return std::static_pointer_cast<ui::ViewController>(ProfileTableViewController::init());
    };
    SideMenuViewController::setScreens(std::move(screens));
    MapSearchViewController::Screens mapScreens;
    mapScreens.onsiteReport = [](double latitude, double longitude) {
        return std::static_pointer_cast<ui::ViewController>(
            SampleHistoryDetailTableViewController::initWithPosition(latitude, longitude));
    };
    // The map passes itself in, so the profile list is tied to the screen that opened it, just as
    // the favourites list does in its own hook.
    mapScreens.profileList = [](const std::shared_ptr<MapSearchViewController>& screen) {
        return std::static_pointer_cast<ui::ViewController>(
            KRProfileListViewController::initWithFavoriteViewController(screen));
    };
    MapSearchViewController::setScreens(std::move(mapScreens));
}

// Fills the members from the inside out: the map, the centre navigation controller, the two menus
// and last the container that needs them all.
void AppDelegate::makeRootScreens() {
    auto map = MapSearchViewController::initWithNibName("MapSearchViewController");
    mapSearchViewController_ = map;
    // The default is written only when no menu id is stored, so an earlier choice survives. It is
    // in place before getActiveViewController() is called below.
    if (!userDefaults_->objectForKey(SideMenuViewController::kActiveMenuIdKey)) {
        userDefaults_->setObject(SideMenuViewController::kActiveMenuIdKey, kObservationMapMenuId);
        userDefaults_->synchronize();
    }
    auto root = SideMenuViewController::getActiveViewController();
    // With no screen for the active menu item, the map becomes the root, so the centre controller
    // is never built around a null screen.
    if (!root) {
        root = map;
    }
    velMoraParentContainerViewController_ = RotatingNavigationController::initWithRootViewController(root);
    velMoraParentContainerViewController_->navigationBar()->setTintColor(gfx::Color::blackColor());

    auto options = fnd::make<OptionsMenuViewController>(OptionsMenuBuilder::createNoOptionsMenu());
    options->setMode(1);
    rightOptionsMenuController_ = options;
    auto menu = SideMenuViewController::init();
    leftSideMenuController_ = menu;
    // The centre is the same object as the member, so a later change to its stack shows in the
    // container directly. Each menu gets its own navigation controller, while the menu members
    // keep pointing to the menu screens inside.
    containerViewController_ = kit::SideMenuContainer::containerWithCenterViewController(
        velMoraParentContainerViewController_, fnd::make<ui::NavigationController>(menu),
        fnd::make<ui::NavigationController>(options));
}
