#include "Classes/shell/SideMenuViewController.h"

#include <algorithm>
#include <cctype>

#include "Classes/controls/CustomBadge.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/settings/KRSettingsViewController.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/BrowserViewController.h"
#include "Classes/shell/HomeViewController.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/PlaceholderScreen.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace {

constexpr const char* kSideMenuCommunityPath = "/en-us/mc-comm-links/index-v-1.aspx";
constexpr const char* kSideMenuSchoolsPath = "/schools";
constexpr const char* kSideMenuCellId = "Cell";
constexpr const char* kSideMenuFont = "ProximaNova-Bold";
// Alongside the keyboard, which comes up as the search bar's editing begins.
constexpr double kSearchWidthAnimationSeconds = 0.25;

SideMenuViewController::Screens& sideMenuScreens() {
    static SideMenuViewController::Screens screens;
    return screens;
}

// Stands in for a screen whose part of the application has not registered it.
std::shared_ptr<ui::ViewController> sideMenuPlainScreen(const std::string& title) {
    auto page = PlaceholderScreen::make(title);
    // As the real screens have: the way back to the menu from the centre.
    std::weak_ptr<ui::ViewController> weakPage = page;
    auto menuItem =
        ui::BarButtonItem::withTitle("Menu", ui::BarButtonItemStyle::Plain, [weakPage](ui::BarButtonItem&) {
            if (const auto shown = weakPage.lock()) {
                if (const auto container = kit::SideMenuContainer::containerOf(*shown)) {
                    container->toggleLeftSideMenu();
                }
            }
        });
    menuItem->setAccessibilityLabel("menu_button");
    page->navigationItem()->setLeftBarButtonItem(menuItem);
    return page;
}

std::shared_ptr<fnd::SettingsSuite> sideMenuDefaults() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        return app->userDefaults();
    }
    return KRAPI::userDefaults();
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
    return std::dynamic_pointer_cast<ui::ViewController>(map);
}

// The shared map screen in `mode`, as a screen; none without a map.
std::shared_ptr<ui::ViewController> sideMenuMapInMode(const std::string& mode) {
    const auto map = sideMenuMap();
    if (!map) {
        return nullptr;
    }
    map->setMode(mode);
    return sideMenuMapScreen(map);
}

std::shared_ptr<ui::ViewController> sideMenuLead(const std::optional<std::string>& term) {
    if (const auto& factory = sideMenuScreens().lead) {
        return factory(term);
    }
    return sideMenuPlainScreen(fnd::localized("Wind List"));
}

void sideMenuStyleBadge(CustomBadge& badge) {
    if (const auto pattern = gfx::Image::named("headerGradient")) {
        badge.setBackgroundColor(gfx::Color::withPatternImage(pattern));
    }
    if (const auto label = badge.textLabel()) {
        label->setFont(gfx::Font::named(kSideMenuFont, 14));
    }
}

struct SideMenuMapRow {
    std::int64_t menuId;
    const char* mode;
    const char* label;
};

constexpr SideMenuMapRow kSideMenuMapRows[] = {
    {SideMenuViewController::kMenuNowcastMap, "nowcast", "wind-nowcast"},
    {SideMenuViewController::kMenuForecastMap, "wind_forecast", "wind-forecast"},
    {SideMenuViewController::kMenuOnsiteMap, "onsite", "onsite-reports"},
    {SideMenuViewController::kMenuRadar, "radar", "radar"},
    {SideMenuViewController::kMenuSatellite, "satellite", "satellite"},
    {SideMenuViewController::kMenuSst, "sst", "sst"},
};

const SideMenuMapRow* sideMenuMapRow(std::int64_t menuId) {
    for (const auto& row : kSideMenuMapRows) {
        if (row.menuId == menuId) {
            return &row;
        }
    }
    return nullptr;
}

std::string sideMenuSessionToken() {
    const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    return token && token->is_string() ? token->get<std::string>() : "";
}

} // namespace

SideMenuViewController::SideMenuViewController(fnd::Passkey passkey) : ui::TableViewController(passkey) {}

SideMenuViewController::~SideMenuViewController() = default;

std::shared_ptr<SideMenuViewController> SideMenuViewController::init() {
    return fnd::make<SideMenuViewController>();
}

std::string SideMenuViewController::className() const {
    return "SideMenuViewController";
}

void SideMenuViewController::setScreens(Screens screens) {
    sideMenuScreens() = std::move(screens);
}

// ---- class operations -------------------------------------------------------------------

bool SideMenuViewController::hasCommunityMenuItem() {
    const auto activity = KRAPI::sharedKRAPI()->settingsValueForKey("primaryActivity");
    return activity && activity->is_string() && activity->get<std::string>() == "Kite";
}

std::int64_t SideMenuViewController::getMenuIdByIndexPath(const ui::IndexPath& indexPath) {
    const bool community = hasCommunityMenuItem();
    switch (indexPath.section) {
    case kMainSection: {
        static constexpr std::int64_t withCommunity[] = {kMenuSearch,  kMenuWindList,     kMenuWindMap,
                                                         kMenuProfile, kMenuProForecasts, kMenuCommunity,
                                                         kMenuAlerts};
        static constexpr std::int64_t withoutCommunity[] = {kMenuSearch,  kMenuWindList,     kMenuWindMap,
                                                            kMenuProfile, kMenuProForecasts, kMenuAlerts};
        if (indexPath.row < 0) {
            return kNoMenuId;
        }
        const auto row = static_cast<std::size_t>(indexPath.row);
        if (community) {
            return row < std::size(withCommunity) ? withCommunity[row] : kNoMenuId;
        }
        return row < std::size(withoutCommunity) ? withoutCommunity[row] : kNoMenuId;
    }
    case kSetupSection:
        if (indexPath.row == 0) {
            return kMenuSettings;
        }
        return indexPath.row == 1 && community ? kMenuSchools : kNoMenuId;
    case kMoreMapsSection:
        if (indexPath.row >= 0 && indexPath.row < static_cast<long>(std::size(kSideMenuMapRows))) {
            return kSideMenuMapRows[indexPath.row].menuId;
        }
        return kNoMenuId;
    default:
        return kNoMenuId;
    }
}

std::string SideMenuViewController::communityAddress() {
    return BrowserViewController::addressWithSessionToken(communityPage(), sideMenuSessionToken());
}

std::string SideMenuViewController::communityPage() {
    return fnd::AppConfig::hostOrWebHost("community_host") + kSideMenuCommunityPath;
}

std::string SideMenuViewController::schoolsAddress() {
    return fnd::AppConfig::hostOrWebHost("classifieds_host") + kSideMenuSchoolsPath;
}

std::shared_ptr<ui::ViewController> SideMenuViewController::makeScreenForMenuId(std::int64_t menuId) {
    const auto& screens = sideMenuScreens();
    switch (menuId) {
    case kMenuSearch:
        return screens.home ? screens.home() : HomeViewController::init();
    case kMenuWindList:
        return sideMenuLead(std::nullopt);
    case kMenuProfile:
        return ListFavoritesViewController::init();
    case kMenuProForecasts:
        return screens.operationalForecasts ? screens.operationalForecasts()
                                            : sideMenuPlainScreen(fnd::localized("Pro Forecasts"));
    case kMenuCommunity:
        return BrowserViewController::initWithPage(communityPage(), sideMenuSessionToken());
    case kMenuSchools:
        return BrowserViewController::initWithUrls(schoolsAddress());
    case kMenuAlerts:
        return screens.alertsMenu ? screens.alertsMenu() : sideMenuPlainScreen(fnd::localized("Alerts"));
    case kMenuSettings:
        return KRSettingsViewController::init();
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::ViewController> SideMenuViewController::getActiveViewController() {
    const std::int64_t menuId = sideMenuDefaults()->integerForKey(kActiveMenuIdKey);
    switch (menuId) {
    case kMenuProForecasts:
    case kMenuAlerts:
    case kMenuSettings:
        OptionsMenuBuilder::installNoOptionsMenu();
        return makeScreenForMenuId(menuId);
    case kMenuSearch:
    case kMenuWindList:
    case kMenuProfile:
    case kMenuCommunity:
        return makeScreenForMenuId(menuId);
    case kMenuSchools:
        if (hasCommunityMenuItem()) {
            return makeScreenForMenuId(menuId);
        }
        return sideMenuMapInMode("wind_obs");
    default:
        if (const auto* row = sideMenuMapRow(menuId)) {
            return sideMenuMapInMode(row->mode);
        }
        return sideMenuMapInMode("wind_obs");
    }
}

// ---- lists -----------------------------------------------------------------------------

void SideMenuViewController::buildSectionsArray() {
    sectionTitles_ = {fnd::TextCase::upper(fnd::localized("My") + " " + fnd::Bundle::displayName()),
                      fnd::localized("SETUP & HELP"), fnd::TextCase::upper(fnd::localized("More Maps"))};
    section1Items_ = {fnd::localized("Nowcast Map"),        fnd::localized("Forecast Map"),
                      fnd::localized("Onsite Reports Map"), fnd::localized("Radar / Precipitation"),
                      fnd::localized("Satellite / Clouds"), fnd::localized("Sea Surface Temperatures")};
    buildMainAndSetupLists();
}

void SideMenuViewController::buildMainAndSetupLists() {
    const auto profile = KRAPI::sharedKRAPI()->activeProfile();
    activeProfileName_ = profile ? profile->name() : std::nullopt;
    if (!activeProfileName_ || activeProfileName_->empty()) {
        activeProfileName_ = "Favorites";
    }
    const bool community = hasCommunityMenuItem();
    section3Items_ = {fnd::localized("Search"), fnd::localized("Wind List"), fnd::localized("Wind Map"),
                      *activeProfileName_, fnd::localized("Pro Forecasts")};
    if (community) {
        section3Items_.push_back(fnd::localized("Kite Classifieds, Videos, News"));
    }
    section3Items_.push_back(fnd::localized("Alerts"));
    section4Items_ = {fnd::localized("Setup & Help")};
    if (community) {
        section4Items_.push_back(fnd::localized("Kite Schools"));
    }
}

std::vector<std::string>* SideMenuViewController::itemsOfSection(long section) {
    switch (section) {
    case kMainSection:
        return &section3Items_;
    case kSetupSection:
        return &section4Items_;
    case kMoreMapsSection:
        return &section1Items_;
    default:
        return nullptr;
    }
}

void SideMenuViewController::reloadMenuData() {
    fnd::Log::info("reloadMenuData");
    const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    if (token && token->is_string() && token->get<std::string>().size() > 10) {
        if (const auto app = AppDelegate::sharedDelegate()) {
            KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
        }
    }
    buildMainAndSetupLists();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    fnd::MainLoop::main().post([weakSelf] {
        if (const auto self = std::static_pointer_cast<SideMenuViewController>(weakSelf.lock())) {
            if (self->isViewLoaded()) {
                self->tableView()->reloadData();
            }
        }
    });
}

void SideMenuViewController::updateContainerCountBadge(std::int64_t count) {
    if (containerCount_) {
        sideMenuStyleBadge(*containerCount_);
        containerCount_->setText(fnd::format("%ld", count), false);
    }
}

void SideMenuViewController::popToRootViewController(bool animated) {
    if (const auto navigation = navigationController()) {
        navigation->popToRootViewController(animated);
    }
}

// ---- view --------------------------------------------------------------------------------

void SideMenuViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    containerCount_ = CustomBadge::init();
    sideMenuStyleBadge(*containerCount_);
    // Nothing shows the badge yet; its text is kept current for when something does.
    containerCount_->setBadgeHidden(true);
    buildSectionsArray();

    const auto table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(KRRowStyle::backgroundTile());
    table->setBounces(false);
    auto insets = table->contentInset();
    insets.bottom = 50;
    table->setContentInset(insets);
    auto footer = fnd::make<ui::Label>(gfx::Rect{0, 0, table->bounds().width(), 20});
    footer->setText(
        fnd::format("v%@ (%@)  ", fnd::Bundle::shortVersionString(), fnd::Bundle::bundleVersion()));
    footer->setTextColor(gfx::Color::whiteColor());
    footer->setTextAlignment(gfx::TextAlignment::Right);
    footer->setFont(gfx::Font::named(kSideMenuFont, 10));
    footer->setBackgroundColor(gfx::Color::clearColor());
    footer->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                ui::AutoresizingMask::FlexibleLeftMargin |
                                ui::AutoresizingMask::FlexibleRightMargin);
    table->setTableFooterView(footer);

    buildHeaderView();
    navigationItem()->setTitleView(headerView_);
    updateUserInfo();
}

void SideMenuViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    reloadMenuData();
}

std::shared_ptr<kit::SideMenuContainer> SideMenuViewController::menuContainerViewController() const {
    return kit::SideMenuContainer::containerOf(*this);
}

// ---- table ------------------------------------------------------------------------------

long SideMenuViewController::numberOfSectionsInTableView([[maybe_unused]] ui::TableView& tableView) {
    return 3;
}

long SideMenuViewController::tableViewNumberOfRowsInSection([[maybe_unused]] ui::TableView& tableView,
                                                            long section) {
    const auto* items = itemsOfSection(section);
    return items ? static_cast<long>(items->size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
SideMenuViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSideMenuCellId);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kSideMenuCellId);
    }
    const auto* items = itemsOfSection(indexPath.section);
    const std::string text = items && indexPath.row < static_cast<long>(items->size())
                                 ? (*items)[static_cast<std::size_t>(indexPath.row)]
                                 : std::string();
    const std::int64_t menuId = getMenuIdByIndexPath(indexPath);
    cell->textLabel()->setText(text);
    cell->textLabel()->setNumberOfLines(menuId == kMenuWindMap || menuId == kMenuCommunity ? 2 : 1);
    cell->setAccessoryView(nullptr);

    static const std::pair<std::int64_t, const char*> kSideMenuIcons[] = {
        {kMenuSearch, "menu_search"},
        {kMenuWindList, "menu_lead"},
        {kMenuWindMap, "menu_arrow"},
        {kMenuProfile, "menu_fav"},
        {kMenuProForecasts, "menu_op_forecast"},
        {kMenuCommunity, "menu_comm"},
        {kMenuAlerts, "menu_alert"},
        {kMenuSettings, "menu_settings"},
        {kMenuSchools, "menu_comm"},
        {kMenuNowcastMap, "menu_nowcast"},
        {kMenuForecastMap, "menu_wind"},
        {kMenuOnsiteMap, "menu_onsite"},
        {kMenuRadar, "menu_radar"},
        {kMenuSatellite, "menu_satellite"},
        {kMenuSst, "menu_sst"}};
    cell->imageView()->setImage(nullptr);
    for (const auto& [id, icon] : kSideMenuIcons) {
        if (id == menuId) {
            cell->imageView()->setImage(gfx::Image::named(icon));
        }
    }

    if (menuId == kMenuProfile && containerCount_) {
        std::int64_t count = 0;
        if (AppDelegate::userIsSignedIn()) {
            count = sideMenuDefaults()->integerForKey("active_profile_object_count");
            if (count == 0) {
                count = 2;
            }
        } else if (const auto app = AppDelegate::sharedDelegate()) {
            count = static_cast<std::int64_t>(app->localContainers().size()) + 2;
        } else {
            count = 2;
        }
        containerCount_->setText(fnd::format("%ld", count), true);
        cell->setAccessoryView(containerCount_);
    }
    return cell;
}

std::optional<std::string>
SideMenuViewController::tableViewTitleForHeaderInSection([[maybe_unused]] ui::TableView& tableView,
                                                         long section) {
    if (section >= 0 && section < static_cast<long>(sectionTitles_.size())) {
        return sectionTitles_[static_cast<std::size_t>(section)];
    }
    return std::nullopt;
}

std::shared_ptr<ui::View> SideMenuViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                  long section) {
    return KRRowStyle::makeMenuSectionHeader(tableViewTitleForHeaderInSection(tableView, section).value_or(""),
                                             tableView.bounds().width(), kHeaderHeight);
}

double
SideMenuViewController::tableViewHeightForRowAtIndexPath([[maybe_unused]] ui::TableView& tableView,
                                                         [[maybe_unused]] const ui::IndexPath& indexPath) {
    return kRowHeight;
}

double SideMenuViewController::tableViewHeightForHeaderInSection([[maybe_unused]] ui::TableView& tableView,
                                                                 [[maybe_unused]] long section) {
    return kHeaderHeight;
}

void SideMenuViewController::tableViewWillDisplayCellForRowAtIndexPath(
    [[maybe_unused]] ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    const bool active =
        getMenuIdByIndexPath(indexPath) == sideMenuDefaults()->integerForKey(kActiveMenuIdKey);
    if (const auto pattern = gfx::Image::named(active ? "navSelectedGradient" : "navGradient")) {
        cell.setBackgroundColor(gfx::Color::withPatternImage(pattern));
    }
    const auto label = cell.textLabel();
    label->setTextColor(active ? gfx::Color::whiteColor() : gfx::Color::withWhite(180.0 / 255.0, 1));
    KRRowStyle::styleMenuRowTitle(*label, gfx::Font::named(kSideMenuFont, 16));
}

void SideMenuViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    tableView.reloadData();
    if (searchBar_ && searchBar_->isEditing()) {
        searchBar_->resignFirstResponder();
    }
    if (customizeChanged_ && indexPath.section != kMainSection) {
        fnd::Log::info("LEAVING CUSTOMIZE!");
        customizeChanged_ = false;
        pendingIndexPath_ = indexPath;
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        fnd::MainLoop::main().post([weakSelf] {
            if (const auto self = std::static_pointer_cast<SideMenuViewController>(weakSelf.lock())) {
                self->showSavePrompt();
            }
        });
        return;
    }
    pendingIndexPath_ = indexPath;
    const std::int64_t menuId = getMenuIdByIndexPath(indexPath);
    customizeChanged_ = false;
    if (menuId == kNoMenuId) {
        return;
    }
    if (menuId == sideMenuDefaults()->integerForKey(kActiveMenuIdKey) && menuId != kMenuProfile) {
        closeMenu();
        return;
    }
    if (!performRowAction(menuId)) {
        return;
    }
    storeActiveMenuId(menuId);
    tableView.reloadData();
    kit::Analytics::shared().dispatch();
}

bool SideMenuViewController::performRowAction(std::int64_t menuId) {
    if (const auto* row = sideMenuMapRow(menuId)) {
        if (menuId == kMenuSst && KRAPI::sharedKRAPI()->accessLevel() == 0) {
            fnd::NotificationCenter::defaultCenter().post("MessageNotification",
                                                          fnd::Value("SignInRequired"));
            return false;
        }
        sendAnalyticsEvent(row->label);
        OptionsMenuBuilder::installNoOptionsMenu();
        showMapMode(row->mode);
        closeMenu();
        return true;
    }
    switch (menuId) {
    case kMenuWindList:
        navigateToTheLead(std::nullopt);
        return true;
    case kMenuWindMap:
        sendAnalyticsEvent("wind-observations");
        OptionsMenuBuilder::installNoOptionsMenu();
        showMapMode("wind_obs");
        break;
    case kMenuProForecasts:
        sendAnalyticsEvent("daily-briefings");
        OptionsMenuBuilder::installNoOptionsMenu();
        setCenterScreen(makeScreenForMenuId(menuId));
        break;
    case kMenuProfile:
        OptionsMenuBuilder::installNoOptionsMenu();
        setCenterScreen(sideMenuScreens().profileMenu ? sideMenuScreens().profileMenu()
                                                      : makeScreenForMenuId(menuId));
        break;
    case kMenuAlerts:
    case kMenuSettings:
        OptionsMenuBuilder::installNoOptionsMenu();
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

// ---- navigation -------------------------------------------------------------------------

void SideMenuViewController::setCenterScreen(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) {
        return;
    }
    if (const auto container = menuContainerViewController()) {
        if (const auto& center = container->centerViewController()) {
            center->setViewControllers({screen}, false);
        }
    }
}

void SideMenuViewController::showMapMode(const std::string& mode) {
    setCenterScreen(sideMenuMapInMode(mode));
}

void SideMenuViewController::closeMenu() {
    if (const auto container = menuContainerViewController()) {
        container->setMenuState(kit::SideMenuState::Closed);
    }
}

void SideMenuViewController::storeActiveMenuId(std::int64_t menuId) {
    const auto defaults = sideMenuDefaults();
    defaults->setObject(kActiveMenuIdKey, fnd::Value(menuId));
    defaults->synchronize();
}

void SideMenuViewController::sendAnalyticsEvent(const std::string& label) {
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendEvent("Regional Products", "Selected", label, -1);
    }
}

std::shared_ptr<MapSearchScreen> SideMenuViewController::showMapAt(double latitude, double longitude,
                                                                   std::int64_t zoomLevel, bool keepCustom,
                                                                   const std::string& mode) {
    const auto map = sideMenuMap();
    if (map) {
        map->setLatitude(static_cast<float>(latitude));
        map->setLongitude(static_cast<float>(longitude));
        map->setZoomLevel(zoomLevel);
    }
    if (!keepCustom) {
        if (map) {
            map->setMode(mode);
        }
        OptionsMenuBuilder::installNoOptionsMenu();
    }
    setCenterScreen(sideMenuMapScreen(map));
    // A map that already is the centre screen does not appear again, and
    // appearing is where it moves to its requested centre.
    if (map) {
        map->refreshMapRegionFromDisk();
    }
    return map;
}

void SideMenuViewController::makeMapRowCurrent(std::int64_t menuId) {
    closeMenu();
    storeActiveMenuId(menuId);
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->reloadMenuData();
    }
}

void SideMenuViewController::navigateToObservationsMapWithOptions(double latitude, double longitude,
                                                                  std::int64_t zoomLevel, bool keepCustom) {
    showMapAt(latitude, longitude, zoomLevel, keepCustom, "wind_obs");
    if (!keepCustom) {
        makeMapRowCurrent(kMenuWindMap);
    }
}

void SideMenuViewController::navigateToForecastMapWithOptions(double latitude, double longitude,
                                                              std::int64_t zoomLevel, bool keepCustom) {
    showMapAt(latitude, longitude, zoomLevel, keepCustom, "wind_forecast");
    if (!keepCustom) {
        closeMenu();
        storeActiveMenuId(kMenuForecastMap);
        if (isViewLoaded()) {
            tableView()->reloadData();
        }
    }
}

void SideMenuViewController::navigateToOnsiteReportMapWithOptions(double latitude, double longitude,
                                                                  std::int64_t zoomLevel, bool keepCustom) {
    showMapAt(latitude, longitude, zoomLevel, keepCustom, "onsite");
    if (!keepCustom) {
        makeMapRowCurrent(kMenuOnsiteMap);
    }
}

void SideMenuViewController::navigateToCustomize() {
    const bool forecast = sideMenuDefaults()->integerForKey("customize_mode") > 1;
    sendAnalyticsEvent(forecast ? "custom-fx" : "custom-obs");
    OptionsMenuBuilder::installNoOptionsMenu();
    const auto map = sideMenuMap();
    if (forecast && map) {
        map->setModeChanged(true);
    }
    showMapMode(forecast ? "wind_forecast_custom" : "customize");
    closeMenu();
    fnd::NotificationCenter::defaultCenter().post(
        "OptionsMenuNotification",
        fnd::Value(forecast ? "ReloadCustomizeMenu-Forecast" : "ReloadCustomizeMenu-Obs"));
}

void SideMenuViewController::navigateToNowcast() {
    OptionsMenuBuilder::installNoOptionsMenu();
    showMapMode("nowcast");
    if (const auto container = menuContainerViewController()) {
        container->setMenuState(kit::SideMenuState::RightMenuOpen);
    }
}

void SideMenuViewController::navigateToOperationalForecast(const std::string& forecastID,
                                                           const std::string& forecastName) {
    sendAnalyticsEvent("daily-briefings");
    OptionsMenuBuilder::installNoOptionsMenu();
    setCenterScreen(makeScreenForMenuId(kMenuProForecasts));
    const auto& factory = sideMenuScreens().operationalForecast;
    auto page = factory ? factory(forecastID, forecastName) : sideMenuPlainScreen(forecastName);
    if (const auto container = menuContainerViewController(); container && page) {
        if (const auto& center = container->centerViewController()) {
            center->pushViewController(page, true);
        }
    }
    closeMenu();
}

void SideMenuViewController::navigateToTheLead(const std::optional<std::string>& searchTerm) {
    setCenterScreen(sideMenuLead(searchTerm));
    closeMenu();
    storeActiveMenuId(kMenuWindList);
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->reloadMenuData();
    }
}

void SideMenuViewController::navigateToSettings() {
    storeActiveMenuId(kMenuSettings);
    OptionsMenuBuilder::installNoOptionsMenu();
    setCenterScreen(KRSettingsViewController::init());
    closeMenu();
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->reloadMenuData();
    }
}

// ---- save prompt -------------------------------------------------------------------------

void SideMenuViewController::showSavePrompt() {
    const auto app = AppDelegate::sharedDelegate();
    auto alert = fnd::make<ui::AlertView>(
        fnd::localized("Map Name"), fnd::localized("Would you like to save this map?"),
        std::weak_ptr<ui::AlertViewDelegate>(
            std::static_pointer_cast<SideMenuViewController>(shared_from_this())),
        fnd::localized("Discard"), std::vector<std::string>{fnd::localized("Save")});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    if (const auto field = alert->textFieldAtIndex(0)) {
        field->setText(app ? app->getDefaultMapContainerName() : std::string());
    }
    alert->setTag(kSavePromptTag);
    alert->show();
}

void SideMenuViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) {
    if (alert.tag() != kSavePromptTag) {
        return;
    }
    if (buttonIndex == 1) {
        const auto field = alert.textFieldAtIndex(0);
        const std::string name = field ? field->text() : std::string();
        fnd::Log::info(fnd::format("name for map: %@", name));
        if (const auto app = AppDelegate::sharedDelegate()) {
            copyMapPlaceIntoActiveContainer();
            app->saveActiveMapContainer(name, true);
        }
    }
    if (pendingIndexPath_ && isViewLoaded()) {
        const auto indexPath = *pendingIndexPath_;
        tableViewDidSelectRowAtIndexPath(*tableView(), indexPath);
    }
}

// ---- search bar -----------------------------------------------------------------------

void SideMenuViewController::setSearchBar(std::shared_ptr<ui::SearchBar> searchBar) {
    if (searchBar_ && searchBar_ != searchBar) {
        searchBar_->setDelegate({});
    }
    searchBar_ = std::move(searchBar);
    if (searchBar_) {
        searchBar_->setDelegate(std::static_pointer_cast<SideMenuViewController>(shared_from_this()));
    }
}

void SideMenuViewController::searchBarTextDidBeginEditing(ui::SearchBar& searchBar) {
    const auto container = menuContainerViewController();
    ui::View::animate(kSearchWidthAnimationSeconds, [&] {
        if (container) {
            container->setMenuWidth(kSearchingMenuWidth, false);
        }
        searchBar.setNeedsLayout();
        searchBar.layoutIfNeeded();
    });
    searchBar.setShowsCancelButton(true, true);
    if (container) {
        container->setPanMode(kit::SideMenuPanMode::None);
    }
}

void SideMenuViewController::searchBarTextDidEndEditing(ui::SearchBar& searchBar) {
    const auto container = menuContainerViewController();
    if (container) {
        container->setMenuWidth(kMenuWidth);
    }
    searchBar.setShowsCancelButton(false);
    if (container) {
        container->setPanMode(kit::SideMenuPanMode::Default);
    }
}

void SideMenuViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    searchBar.resignFirstResponder();
}

void SideMenuViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    searchBar.resignFirstResponder();
}

// The options of the active map view only follow the layers; without the
// place the map stands on now, the saved map would open wherever the view
// was last loaded.
void SideMenuViewController::copyMapPlaceIntoActiveContainer() {
    const auto app = AppDelegate::sharedDelegate();
    const auto map = sideMenuMap();
    if (!app || !map || !app->activeMapContainer() || !app->activeMapContainer()->options()) {
        return;
    }
    const auto place = map->currentCenterAndZoom();
    if (!place) {
        return;
    }
    MapContainerOptions& options = *app->activeMapContainer()->options();
    options.setLat(static_cast<float>(place->latitude));
    options.setLon(static_cast<float>(place->longitude));
    options.setZoom(static_cast<std::int32_t>(place->zoomLevel));
}

// ---- header ------------------------------------------------------------------------------

void SideMenuViewController::buildHeaderView() {
    headerView_ = fnd::make<ui::View>(gfx::Rect{0, 0, tableView()->bounds().width(), 45});
    headerView_->setBackgroundColor(gfx::Color::clearColor());
    const auto placeholder = gfx::Image::named("user-selected");
    const gfx::Size pictureSize = placeholder ? placeholder->size() : gfx::Size{30, 30};
    userImage_ = fnd::make<ui::ImageView>(
        gfx::Rect{0, (45 - pictureSize.height) / 2, pictureSize.width, pictureSize.height});
    userImage_->setImage(placeholder);
    userImage_->layer().setCornerRadius(2);
    userImage_->setClipsToBounds(true);
    headerView_->addSubview(userImage_);
    const double pictureRight = userImage_->frame().maxX();

    userName_ = fnd::make<ui::Label>(gfx::Rect{pictureRight + 10, 5, 180, 15});
    userName_->setTextColor(gfx::Color::whiteColor());
    userName_->setBackgroundColor(gfx::Color::clearColor());
    userName_->setTextAlignment(gfx::TextAlignment::Left);
    userName_->setFont(gfx::Font::named(kSideMenuFont, 14));
    headerView_->addSubview(userName_);

    const auto self = std::static_pointer_cast<SideMenuViewController>(shared_from_this());
    gearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const auto gear = gfx::Image::named("gear-selected");
    const gfx::Size gearSize = gear ? gear->size() : gfx::Size{30, 30};
    gearButton_->setImage(gear);
    gearButton_->setFrame({225, (45 - gearSize.height) / 2, gearSize.width, gearSize.height});
    gearButton_->addTarget(self, &SideMenuViewController::gearAction, ui::ControlEvent::TouchUpInside);
    headerView_->addSubview(gearButton_);

    signUpButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    signUpButton_->setTitle(fnd::localized("Sign Up"));
    signUpButton_->titleLabel()->setFont(gfx::Font::named(kSideMenuFont, 14));
    signUpButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    signUpButton_->titleLabel()->setMinimumScaleFactor(0.6);
    signUpButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    signUpButton_->setFrame({pictureRight + 35, 0, 60, 45});
    signUpButton_->addTarget(self, &SideMenuViewController::gearAction, ui::ControlEvent::TouchUpInside);
    headerView_->addSubview(signUpButton_);

    signInButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    signInButton_->setTitle(fnd::localized("Sign In"));
    signInButton_->titleLabel()->setFont(gfx::Font::named(kSideMenuFont, 14));
    signInButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    signInButton_->titleLabel()->setMinimumScaleFactor(0.6);
    signInButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    signInButton_->setFrame({signUpButton_->frame().maxX() + 15, 0, 60, 45});
    signInButton_->addTarget(self, &SideMenuViewController::signInAction, ui::ControlEvent::TouchUpInside);
    headerView_->addSubview(signInButton_);
}

void SideMenuViewController::updateUserInfo() {
    if (!headerView_) {
        return;
    }
    // A picture still on its way belongs to the user shown before.
    if (avatarDownload_) {
        avatarDownload_->cancel();
        avatarDownload_.reset();
    }
    if (!AppDelegate::userIsSignedIn()) {
        userImage_->setImage(gfx::Image::named("user-selected"));
        userName_->setText("");
        signInButton_->setHidden(false);
        signUpButton_->setHidden(false);
        return;
    }
    const auto api = KRAPI::sharedKRAPI();
    const auto stored = api->settingsValueForKey("credentials_username");
    const std::string username = stored && stored->is_string() ? stored->get<std::string>() : std::string();
    const std::string domain = fnd::AppConfig::text("device_account_domain");
    const bool deviceAccount =
        username.empty() || (!domain.empty() && username.find(domain) != std::string::npos);
    userName_->setText(deviceAccount ? std::string("Not Set") : username);

    std::string email = api->emailAddress();
    const auto first = email.find_first_not_of(" \t");
    const auto last = email.find_last_not_of(" \t");
    email = first == std::string::npos ? std::string() : email.substr(first, last - first + 1);
    email = fnd::TextCase::lower(std::move(email));
    const std::string avatarHost = fnd::AppConfig::text("avatar_host");
    if (!email.empty() && !avatarHost.empty()) {
        const std::string address = fnd::format("http://%@/avatar/%@?s=80&d=404", avatarHost, md5(email));
        userImage_->setImage(gfx::Image::named("user-selected"));
        std::weak_ptr<ui::ImageView> weakImage = userImage_;
        // A picture from the caches (status 0) or a successful reply; an
        // error reply keeps the placeholder even when its body is an image.
        avatarDownload_ = net::ImageDownloader::shared()->download(
            address, [weakImage](const net::ImageDownloader::Result& result) {
                const auto view = weakImage.lock();
                const bool success =
                    result.statusCode == 0 || (result.statusCode >= 200 && result.statusCode < 300);
                if (view && result.image && success) {
                    view->setImage(result.image);
                }
            });
    }
    auto frame = userName_->frame();
    frame.origin.y = 15;
    userName_->setFrame(frame);
    signInButton_->setHidden(true);
    signUpButton_->setHidden(true);
}

void SideMenuViewController::gearAction() {
    navigateToSettings();
}

void SideMenuViewController::signInAction() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->showSignInView();
    }
}

std::string SideMenuViewController::md5(const std::string& text) {
    return fnd::Md5::hexDigest(text);
}
