/*
 * Turns menu ids and navigation commands into a centre screen, a map mode, an options menu and a
 * stored current place. Most map ids come from one table, the others from switch statements, and
 * screens of other parts from a registered set of factories. A command typically installs the
 * options, replaces the centre screen through setCenterScreen, closes the menu and then stores the
 * id before the rows are reloaded, as their highlight is drawn from the stored value. All map rows
 * share the application's one map screen, so choosing another map means setting its mode.
 */
#include "Classes/shell/SideMenuNavigator.h"

#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/settings/KRSettingsViewController.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/BrowserViewController.h"
#include "Classes/shell/HomeViewController.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/shell/SideMenuViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"

namespace {

constexpr const char* kSideMenuCommunityPath = "/en-us/mc-comm-links/index-v-1.aspx";
constexpr const char* kSideMenuSchoolsPath = "/schools";

// One table serves the row list, the tap, the start screen and the way back from a mode to its
// row, so an entry added here takes effect in all of them. The wind map is not in it and is
// handled by name wherever ids or modes are matched.
constexpr SideMenuNavigator::MapRow kSideMenuMapRows[] = {
    {SideMenuViewController::kMenuNowcastMap, "nowcast", "wind-nowcast"},
    {SideMenuViewController::kMenuForecastMap, "wind_forecast", "wind-forecast"},
    {SideMenuViewController::kMenuOnsiteMap, "onsite", "onsite-reports"},
    {SideMenuViewController::kMenuRadar, "radar", "radar"},
    {SideMenuViewController::kMenuSatellite, "satellite", "satellite"},
    {SideMenuViewController::kMenuSst, "sst", "sst"},
};

SideMenuNavigator::Screens& sideMenuScreens() {
    // One set for all navigators, created on first use, so that registering screens does not
    // depend on the order in which static objects are initialised.
    static SideMenuNavigator::Screens screens;
    return screens;
}

// Stands in for a screen whose part of the application has not registered it.
std::shared_ptr<ui::ViewController> sideMenuPlainScreen(const std::string& title) {
    // The page owns its navigation item, which owns the button and its closure. The closure
    // therefore holds the page weakly; a strong pointer would close the circle and keep the page
    // alive for good.
    auto page = PlaceholderScreen::make(title);
    // As the real screens have: the way back to the menu from the centre.
    std::weak_ptr<ui::ViewController> weakPage = page;
    auto menuItem =
        ui::BarButtonItem::withTitle("Menu", ui::BarButtonItemStyle::Plain, [weakPage](ui::BarButtonItem&) {
            if (const auto shown = weakPage.lock()) {
                // Looked up at the tap, because the page is not yet in a container when the button
                // is made.
                if (const auto container = kit::SideMenuContainer::containerOf(*shown)) {
                    container->toggleLeftSideMenu();
                }
            }
        });
    menuItem->setAccessibilityLabel("menu_button");
    page->navigationItem()->setLeftBarButtonItem(menuItem);
    return page;
}

std::shared_ptr<MapSearchScreen> sideMenuMap() {
    const auto app = AppDelegate::sharedDelegate();
    return app ? app->mapSearchViewController() : nullptr;
}

// The map as a screen: the screen it names, else itself.
std::shared_ptr<ui::ViewController> sideMenuMapScreen(const std::shared_ptr<MapSearchScreen>& map) {
    if (!map) {
        return nullptr;
    }
    if (auto screen = map->viewController()) {
        return screen;
    }
    // Gives null when the map is not itself a view controller; setCenterScreen then leaves the
    // present screen in place.
    return std::dynamic_pointer_cast<ui::ViewController>(map);
}

// The shared map screen in `mode`, as a screen; none without a map.
std::shared_ptr<ui::ViewController> sideMenuMapInMode(const std::string& mode) {
    const auto map = sideMenuMap();
    if (!map) {
        return nullptr;
    }
    // The mode is set on the shared map even if the caller does not get to show the screen, so the
    // map changes at once wherever it is already visible.
    map->setMode(mode);
    return sideMenuMapScreen(map);
}

std::shared_ptr<ui::ViewController> sideMenuLead(const std::optional<std::string>& term) {
    if (const auto& factory = sideMenuScreens().lead) {
        return factory(term);
    }
    return sideMenuPlainScreen(fnd::localized("Wind List"));
}

std::string sideMenuSessionToken() {
    const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    // A missing token or one that is not text gives an empty string, which stands for no session.
    return token && token->is_string() ? token->get<std::string>() : "";
}

void sideMenuInstallEmptyOptions() {
    OptionsMenuBuilder::installNoOptionsMenu();
}

void sideMenuSendAnalyticsEvent(const std::string& label) {
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendEvent("Regional Products", "Selected", label, -1);
    }
}

} // namespace

SideMenuNavigator::SideMenuNavigator(std::weak_ptr<ui::ViewController> menuScreen)
    : menuScreen_(std::move(menuScreen)) {}

std::span<const SideMenuNavigator::MapRow> SideMenuNavigator::mapRows() {
    return kSideMenuMapRows;
}

const SideMenuNavigator::MapRow* SideMenuNavigator::mapRow(std::int64_t menuId) {
    for (const auto& row : kSideMenuMapRows) {
        if (row.menuId == menuId) {
            return &row;
        }
    }
    return nullptr;
}

std::int64_t SideMenuNavigator::menuIdForMapMode(const std::string& mode) {
    using Menu = SideMenuViewController;
    // The modes that the table lacks are matched first. For example, "customize" gives the wind
    // map's id and "wind_forecast_custom" the forecast map's, while "sst" falls through to the
    // loop and is found in its row.
    if (mode == "wind_obs" || mode == "customize") {
        return Menu::kMenuWindMap;
    }
    if (mode == "wind_forecast_custom") {
        return Menu::kMenuForecastMap;
    }
    if (mode == "profiles") {
        return Menu::kMenuProfile;
    }
    for (const auto& row : kSideMenuMapRows) {
        if (row.mode == mode) {
            return row.menuId;
        }
    }
    // Callers can pass this on unchecked: markCurrentPlace ignores it and keeps the row marked so
    // far.
    return Menu::kNoMenuId;
}

void SideMenuNavigator::setScreens(Screens screens) {
    // Replaces the whole set. A member left empty in a later call also takes back the factory
    // registered for it before, and screens already made are not touched.
    sideMenuScreens() = std::move(screens);
}

std::shared_ptr<fnd::SettingsSuite> SideMenuNavigator::userDefaults() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        return app->userDefaults();
    }
    return KRAPI::userDefaults();
}

std::int64_t SideMenuNavigator::activeMenuId() {
    return userDefaults()->integerForKey(SideMenuViewController::kActiveMenuIdKey);
}

// ---- class operations -------------------------------------------------------------------

std::string SideMenuNavigator::communityAddress() {
    // Page and token are joined here for use as one address, whereas makeScreenForMenuId hands
    // them to the browser screen separately.
    return BrowserViewController::addressWithSessionToken(communityPage(), sideMenuSessionToken());
}

std::string SideMenuNavigator::communityPage() {
    return fnd::AppConfig::hostOrWebHost("community_host") + kSideMenuCommunityPath;
}

std::string SideMenuNavigator::schoolsAddress() {
    return fnd::AppConfig::hostOrWebHost("classifieds_host") + kSideMenuSchoolsPath;
}

std::shared_ptr<ui::ViewController> SideMenuNavigator::makeScreenForMenuId(std::int64_t menuId) {
    using Menu = SideMenuViewController;
    const auto& screens = sideMenuScreens();
    switch (menuId) {
    case Menu::kMenuSearch:
        return screens.home ? screens.home() : HomeViewController::init();
    case Menu::kMenuWindList:
        return sideMenuLead(std::nullopt);
    case Menu::kMenuProfile:
        return ListFavoritesViewController::init();
    case Menu::kMenuProForecasts:
        return screens.operationalForecasts ? screens.operationalForecasts()
                                            : sideMenuPlainScreen(fnd::localized("Pro Forecasts"));
    case Menu::kMenuCommunity:
        return BrowserViewController::initWithPage(communityPage(), sideMenuSessionToken());
    case Menu::kMenuSchools:
        return BrowserViewController::initWithUrls(schoolsAddress());
    case Menu::kMenuAlerts:
        return screens.alertsMenu ? screens.alertsMenu() : sideMenuPlainScreen(fnd::localized("Alerts"));
    case Menu::kMenuSettings:
        return KRSettingsViewController::init();
    default:
        return nullptr;
    }
}

// Picks the start screen from the stored id without writing it back. Ids of three kinds are told
// apart: screens that also need an empty options menu, screens that leave the options alone, and
// maps, which include whatever is not recognised.
std::shared_ptr<ui::ViewController> SideMenuNavigator::getActiveViewController() {
    using Menu = SideMenuViewController;
    const std::int64_t menuId = activeMenuId();
    switch (menuId) {
    case Menu::kMenuProForecasts:
    case Menu::kMenuAlerts:
    case Menu::kMenuSettings:
        OptionsMenuBuilder::installNoOptionsMenu();
        return makeScreenForMenuId(menuId);
    case Menu::kMenuSearch:
    case Menu::kMenuWindList:
    case Menu::kMenuProfile:
    case Menu::kMenuCommunity:
        return makeScreenForMenuId(menuId);
    case Menu::kMenuSchools:
        // The stored id can outlast the menu item it belongs to. When the community item is not
        // offered, the wind map opens instead of a page that has no row.
        if (Menu::hasCommunityMenuItem()) {
            return makeScreenForMenuId(menuId);
        }
        return sideMenuMapInMode("wind_obs");
    default:
        if (const auto* row = mapRow(menuId)) {
            return sideMenuMapInMode(row->mode);
        }
        return sideMenuMapInMode("wind_obs");
    }
}

// ---- rows --------------------------------------------------------------------------------

bool SideMenuNavigator::performRowAction(std::int64_t menuId) {
    using Menu = SideMenuViewController;
    // Rows from the table are dealt with first and return here, so the switch below sees just the
    // remaining ids.
    if (const auto* row = mapRow(menuId)) {
        // Access level 0 gets the sign-in message instead of the map. This comes before any other
        // step, so the menu stays open, the centre screen stays as it was and no event is counted.
        if (menuId == Menu::kMenuSst && KRAPI::sharedKRAPI()->accessLevel() == 0) {
            fnd::NotificationCenter::defaultCenter().post("MessageNotification",
                                                          fnd::Value("SignInRequired"));
            return false;
        }
        // The label is what gets counted, not the mode: the forecast map is shown as
        // "wind_forecast" but counted as "wind-forecast".
        sideMenuSendAnalyticsEvent(row->label);
        sideMenuInstallEmptyOptions();
        showMapMode(row->mode);
        closeMenu();
        return true;
    }
    switch (menuId) {
    case Menu::kMenuWindList:
        // Returns directly because this command closes the menu itself and also stores its id. The
        // other rows store nothing here; the result tells the caller whether the action took
        // place.
        navigateToTheLead(std::nullopt);
        return true;
    case Menu::kMenuWindMap:
        sideMenuSendAnalyticsEvent("wind-observations");
        sideMenuInstallEmptyOptions();
        showMapMode("wind_obs");
        break;
    case Menu::kMenuProForecasts:
        sideMenuSendAnalyticsEvent("daily-briefings");
        sideMenuInstallEmptyOptions();
        setCenterScreen(makeScreenForMenuId(menuId));
        break;
    case Menu::kMenuProfile:
        sideMenuInstallEmptyOptions();
        // A tap prefers the registered profile menu. The start screen does not come this way: it
        // takes the favourites list from makeScreenForMenuId.
        setCenterScreen(sideMenuScreens().profileMenu ? sideMenuScreens().profileMenu()
                                                      : makeScreenForMenuId(menuId));
        break;
    case Menu::kMenuAlerts:
    case Menu::kMenuSettings:
        sideMenuInstallEmptyOptions();
        setCenterScreen(makeScreenForMenuId(menuId));
        break;
    default:
        // Search and the community pages keep the options menu as it is.
        setCenterScreen(makeScreenForMenuId(menuId));
        break;
    }
    closeMenu();
    return true;
}

void SideMenuNavigator::storeActiveMenuId(std::int64_t menuId) {
    const auto defaults = userDefaults();
    defaults->setObject(SideMenuViewController::kActiveMenuIdKey, fnd::Value(menuId));
    // Written out at once, so that the place is there for the next launch even if the application
    // ends soon afterwards.
    defaults->synchronize();
}

// Only a change is stored: the commands that switch to the map in a
// customised mode come twice for one switch, once through the options menu.
void SideMenuNavigator::markCurrentPlace(std::int64_t menuId) {
    if (menuId == SideMenuViewController::kNoMenuId || menuId == activeMenuId()) {
        return;
    }
    // Stored before the reload, since the rows read the id again to draw the highlight.
    storeActiveMenuId(menuId);
    reloadMenuRows();
}

void SideMenuNavigator::markPlaceOfShownMap() {
    if (const auto map = sideMenuMap()) {
        // A mode without a row gives kNoMenuId, which leaves the stored place and the highlight
        // unchanged.
        markCurrentPlace(menuIdForMapMode(map->mode()));
    }
}

void SideMenuNavigator::closeMenu() {
    if (const auto shown = container()) {
        shown->setMenuState(kit::SideMenuState::Closed);
    }
}

std::shared_ptr<kit::SideMenuContainer> SideMenuNavigator::container() const {
    // Looked up for each command and not kept, as the menu screen is held weakly and may be gone.
    // The result is then null and the commands skip their container steps, though storing the id
    // still works.
    const auto screen = menuScreen_.lock();
    return screen ? kit::SideMenuContainer::containerOf(*screen) : nullptr;
}

// ---- commands ----------------------------------------------------------------------------

void SideMenuNavigator::navigateToCustomize() {
    // Values of 2 and above choose the forecast map, 0 and 1 the observation map. This one flag
    // then decides the event, the mode, the row to mark and the notification, so that the four
    // cannot disagree.
    const bool forecast = userDefaults()->integerForKey("customize_mode") > 1;
    sideMenuSendAnalyticsEvent(forecast ? "custom-fx" : "custom-obs");
    sideMenuInstallEmptyOptions();
    const auto map = sideMenuMap();
    if (forecast && map) {
        // Flagged before showMapMode, so that the map already knows of the change when its mode is
        // set and it is shown.
        map->setModeChanged(true);
    }
    showMapMode(forecast ? "wind_forecast_custom" : "customize");
    closeMenu();
    using Menu = SideMenuViewController;
    markCurrentPlace(forecast ? Menu::kMenuForecastMap : Menu::kMenuWindMap);
    // Posted last, so that whoever listens finds the map in its new mode and the row marked. The
    // empty options installed above come before it and so cannot wipe out a menu that a listener
    // builds.
    fnd::NotificationCenter::defaultCenter().post(
        "OptionsMenuNotification",
        fnd::Value(forecast ? "ReloadCustomizeMenu-Forecast" : "ReloadCustomizeMenu-Obs"));
}

void SideMenuNavigator::navigateToNowcast() {
    sideMenuInstallEmptyOptions();
    showMapMode("nowcast");
    if (const auto shown = container()) {
        // Opens the right-hand menu where the other commands close the menu; the state is set
        // after the map has become the centre screen.
        shown->setMenuState(kit::SideMenuState::RightMenuOpen);
    }
    markCurrentPlace(SideMenuViewController::kMenuNowcastMap);
}

void SideMenuNavigator::navigateToOperationalForecast(const std::string& forecastID,
                                                      const std::string& forecastName) {
    sideMenuSendAnalyticsEvent("daily-briefings");
    sideMenuInstallEmptyOptions();
    // The list of forecasts becomes the root first and the single forecast is pushed on top of it,
    // so that going back from the forecast leads to the list.
    setCenterScreen(makeScreenForMenuId(SideMenuViewController::kMenuProForecasts));
    const auto& factory = sideMenuScreens().operationalForecast;
    auto page = factory ? factory(forecastID, forecastName) : sideMenuPlainScreen(forecastName);
    // The page can be null if a registered factory returns nothing; the list then stays as the
    // centre screen.
    if (const auto shown = container(); shown && page) {
        if (const auto& center = shown->centerViewController()) {
            center->pushViewController(page, true);
        }
    }
    closeMenu();
    markCurrentPlace(SideMenuViewController::kMenuProForecasts);
}

void SideMenuNavigator::navigateToTheLead(const std::optional<std::string>& searchTerm) {
    setCenterScreen(sideMenuLead(searchTerm));
    closeMenu();
    // Stored without comparing it to the present id, unlike markCurrentPlace, and before the
    // reload, which rebuilds the menu around the stored value.
    storeActiveMenuId(SideMenuViewController::kMenuWindList);
    reloadShownMenu();
}

void SideMenuNavigator::navigateToSettings() {
    storeActiveMenuId(SideMenuViewController::kMenuSettings);
    sideMenuInstallEmptyOptions();
    setCenterScreen(KRSettingsViewController::init());
    closeMenu();
    reloadShownMenu();
}

void SideMenuNavigator::navigateToObservationsMapWithOptions(double latitude, double longitude,
                                                             std::int64_t zoomLevel, bool keepCustom) {
    showMapAt(latitude, longitude, zoomLevel, keepCustom, "wind_obs");
    // With keepCustom the row depends on the mode the user's map is in, and showMapAt has already
    // marked it. Otherwise the mode was just set to "wind_obs" and its row is known.
    if (!keepCustom) {
        makeMapRowCurrent(SideMenuViewController::kMenuWindMap);
    }
}

void SideMenuNavigator::navigateToForecastMapWithOptions(double latitude, double longitude,
                                                         std::int64_t zoomLevel, bool keepCustom) {
    showMapAt(latitude, longitude, zoomLevel, keepCustom, "wind_forecast");
    if (!keepCustom) {
        closeMenu();
        // The id is stored but no rows are reloaded here, so a caller other than the menu has to
        // see to the highlight itself.
        storeActiveMenuId(SideMenuViewController::kMenuForecastMap);
    }
}

void SideMenuNavigator::navigateToOnsiteReportMapWithOptions(double latitude, double longitude,
                                                             std::int64_t zoomLevel, bool keepCustom) {
    // Stored as a map address stores its place: the start screen of the next
    // launch is this map, and it reads the stored region, not this centre.
    if (const auto app = AppDelegate::sharedDelegate()) {
        // Saved before showMapAt, so that the stored region is already the new one when that
        // method refreshes the map.
        app->manuallySaveMapRegionToDisk(static_cast<float>(latitude), static_cast<float>(longitude),
                                         static_cast<int>(zoomLevel));
    }
    showMapAt(latitude, longitude, zoomLevel, keepCustom, "onsite");
    if (!keepCustom) {
        makeMapRowCurrent(SideMenuViewController::kMenuOnsiteMap);
    }
}

// ---- centre screen -----------------------------------------------------------------------

void SideMenuNavigator::setCenterScreen(const std::shared_ptr<ui::ViewController>& screen) {
    // Lets callers pass on the result of a lookup unchecked: with no map or no screen for an id,
    // the present centre screen stays.
    if (!screen) {
        return;
    }
    if (const auto shown = container()) {
        if (const auto& center = shown->centerViewController()) {
            // Replaces the whole navigation stack with this one screen, without animation. Pages
            // pushed earlier are dropped, and there is nothing to go back to.
            center->setViewControllers({screen}, false);
        }
    }
}

void SideMenuNavigator::showMapMode(const std::string& mode) {
    setCenterScreen(sideMenuMapInMode(mode));
}

std::shared_ptr<MapSearchScreen> SideMenuNavigator::showMapAt(double latitude, double longitude,
                                                              std::int64_t zoomLevel, bool keepCustom,
                                                              const std::string& mode) {
    const auto map = sideMenuMap();
    if (map) {
        // Centre and zoom are set before the screen is shown, because the map moves to them when
        // it appears.
        map->setLatitude(static_cast<float>(latitude));
        map->setLongitude(static_cast<float>(longitude));
        map->setZoomLevel(zoomLevel);
    }
    // A kept customised view retains both its mode and its options menu. In the other case both
    // are replaced together, so that the options of a customised map do not stay beside a standard
    // one.
    if (!keepCustom) {
        if (map) {
            map->setMode(mode);
        }
        sideMenuInstallEmptyOptions();
    }
    setCenterScreen(sideMenuMapScreen(map));
    // A map that already is the centre screen does not appear again, and
    // appearing is where it moves to its requested centre.
    if (map) {
        map->refreshMapRegionFromDisk();
    }
    // The customised map may have come in place of another screen, or
    // changed its kind.
    if (keepCustom) {
        // Asks the map for its mode instead of using the mode argument, which was not applied on
        // this path.
        markPlaceOfShownMap();
    }
    return map;
}

void SideMenuNavigator::makeMapRowCurrent(std::int64_t menuId) {
    closeMenu();
    // Has to come before reloadShownMenu, which would otherwise rebuild the rows around the
    // previous place.
    storeActiveMenuId(menuId);
    reloadShownMenu();
}

// Its highlight follows the stored place.
void SideMenuNavigator::reloadMenuRows() {
    const auto menu = std::dynamic_pointer_cast<ui::TableViewController>(menuScreen_.lock());
    // Before the view is loaded there is nothing to redraw, and asking for the table could load it
    // too early; the rows read the stored id when they are first built.
    if (menu && menu->isViewLoaded()) {
        menu->tableView()->reloadData();
    }
}

// The menu the application shows, which rebuilds its rows around the new place.
void SideMenuNavigator::reloadShownMenu() {
    // Goes through the application's menu controller and not through menuScreen_, so it also works
    // when this navigator's own screen is gone. Without an application or a menu it does nothing.
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->reloadMenuData();
    }
}
