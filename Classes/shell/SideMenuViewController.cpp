/*
 * Runs the side menu: a table of three sections whose rows lead to the app's screens, with a user
 * header and a version footer. Row titles come from string lists and row meanings from menu ids
 * worked out from the index path, so both must keep the same order. A tap becomes an id for the
 * navigator, which changes the screen; the id is then stored and the table redrawn to mark the
 * row. After the map's layers were customised, a tap outside the main section first goes through
 * the save prompt, which replays it afterwards.
 */
#include "Classes/shell/SideMenuViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/controls/CustomBadge.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/lists/ProfileSavedItems.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuHeader.h"
#include "Classes/shell/SideMenuSavePrompt.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace {

constexpr const char* kSideMenuCellId = "Cell";
constexpr const char* kSideMenuFont = "ProximaNova-Bold";
// Alongside the keyboard, which comes up as the search bar's editing begins.
constexpr double kSearchWidthAnimationSeconds = 0.25;

void sideMenuStyleBadge(CustomBadge& badge) {
    // The pattern is applied only when the image is found; otherwise the badge keeps the
    // background it had.
    if (const auto pattern = gfx::Image::named("headerGradient")) {
        badge.setBackgroundColor(gfx::Color::withPatternImage(pattern));
    }
    if (const auto label = badge.textLabel()) {
        label->setFont(gfx::Font::named(kSideMenuFont, 14));
    }
}

// A bare number beside the row says nothing to a screen reader, and a test
// could take another screen's number for it: the label says what it counts.
void showProfileEntryCount(CustomBadge& badge, std::int64_t count, bool resize) {
    badge.setText(fnd::format("%ld", count), resize);
    badge.setAccessibilityLabel(fnd::format("%ld profile menu entries", count));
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

// Created on first use and not in the constructor, because weak_from_this() gives an empty pointer
// until a shared_ptr owns the object. The navigator is handed a weak pointer, so owning it here
// makes no cycle.
SideMenuNavigator& SideMenuViewController::navigator() {
    if (!navigator_) {
        navigator_ = std::make_unique<SideMenuNavigator>(weak_from_this());
    }
    return *navigator_;
}

// ---- class operations -------------------------------------------------------------------

void SideMenuViewController::setScreens(Screens screens) {
    SideMenuNavigator::setScreens(std::move(screens));
}

// Decides whether the community and schools rows exist. The type is tested first because
// get<std::string>() throws on a JSON value that is not a string. A missing setting counts as no,
// and the match is exact, so "kite" would not do.
bool SideMenuViewController::hasCommunityMenuItem() {
    const auto activity = KRAPI::sharedKRAPI()->settingsValueForKey("primaryActivity");
    return activity && activity->is_string() && activity->get<std::string>() == "Kite";
}

// Turns a row's position into its menu id, and must keep the order in which the title lists are
// built. Main section row 5, for example, is kMenuCommunity when the activity is "Kite" and
// kMenuAlerts otherwise; row 6 is then kMenuAlerts or kNoMenuId. The activity is read afresh here
// while the titles keep the state of their last rebuild, so a change of activity has to be
// followed by reloadMenuData().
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
        // Row 1 is there only together with the community row; both conditions must hold before
        // kMenuSchools is picked.
        return indexPath.row == 1 && community ? kMenuSchools : kNoMenuId;
    case kMoreMapsSection:
        // These ids come from the navigator's own table, so the titles in section1Items_ have to
        // follow the order of mapRows().
        if (const auto rows = SideMenuNavigator::mapRows();
            indexPath.row >= 0 && indexPath.row < static_cast<long>(rows.size())) {
            return rows[static_cast<std::size_t>(indexPath.row)].menuId;
        }
        return kNoMenuId;
    default:
        return kNoMenuId;
    }
}

std::string SideMenuViewController::communityAddress() {
    return SideMenuNavigator::communityAddress();
}

std::string SideMenuViewController::communityPage() {
    return SideMenuNavigator::communityPage();
}

std::string SideMenuViewController::schoolsAddress() {
    return SideMenuNavigator::schoolsAddress();
}

std::shared_ptr<ui::ViewController> SideMenuViewController::makeScreenForMenuId(std::int64_t menuId) {
    return SideMenuNavigator::makeScreenForMenuId(menuId);
}

std::shared_ptr<ui::ViewController> SideMenuViewController::getActiveViewController() {
    return SideMenuNavigator::getActiveViewController();
}

// ---- lists -----------------------------------------------------------------------------

void SideMenuViewController::buildSectionsArray() {
    // Titles are looked up by section number, so their order has to agree with kMainSection,
    // kSetupSection and kMoreMapsSection.
    sectionTitles_ = {fnd::TextCase::upper(fnd::localized("My") + " " + fnd::Bundle::displayName()),
                      fnd::localized("SETUP & HELP"), fnd::TextCase::upper(fnd::localized("More Maps"))};
    // Filled when the view loads and left alone by reloadMenuData(), since these rows depend on
    // neither the profile nor the activity.
    section1Items_ = {fnd::localized("Nowcast Map"),        fnd::localized("Forecast Map"),
                      fnd::localized("Onsite Reports Map"), fnd::localized("Radar / Precipitation"),
                      fnd::localized("Satellite / Clouds"), fnd::localized("Sea Surface Temperatures")};
    buildMainAndSetupLists();
}

// Assigns both lists anew, so repeated calls do not pile up rows. With the "Kite" activity the
// main list has seven rows and the setup list two; otherwise they have six and one.
void SideMenuViewController::buildMainAndSetupLists() {
    const auto profile = KRAPI::sharedKRAPI()->activeProfile();
    activeProfileName_ = profile ? profile->name() : std::nullopt;
    // A missing name and an empty one both fall back, so the dereference below has a value and the
    // profile row a title.
    if (!activeProfileName_ || activeProfileName_->empty()) {
        activeProfileName_ = "Favorites";
    }
    const bool community = hasCommunityMenuItem();
    section3Items_ = {fnd::localized("Search"), fnd::localized("Wind List"), fnd::localized("Wind Map"),
                      *activeProfileName_, fnd::localized("Pro Forecasts")};
    if (community) {
        section3Items_.push_back(fnd::localized("Kite Classifieds, Videos, News"));
    }
    // Added after the optional community row, which is why the alerts row moves between index 5
    // and 6.
    section3Items_.push_back(fnd::localized("Alerts"));
    section4Items_ = {fnd::localized("Setup & Help")};
    if (community) {
        section4Items_.push_back(fnd::localized("Kite Schools"));
    }
}

// The numbers in the list names do not follow the section order, so lookups go through here. The
// pointer is to a member that the rebuild overwrites, so callers use it at once and do not keep
// it. For an unknown section it is null, which they treat as no rows or an empty title.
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
    // Only a string of at least 11 characters starts a session check; one of 10 is passed over.
    if (token && token->is_string() && token->get<std::string>().size() > 10) {
        if (const auto app = AppDelegate::sharedDelegate()) {
            KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
        }
    }
    // The lists change at once, but the table is redrawn only when the posted task runs.
    buildMainAndSetupLists();
    // The task may run after the menu is gone, so it holds a weak pointer. The cast only restores
    // the type, because weak_from_this() is inherited from a base class.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    fnd::MainLoop::main().post([weakSelf] {
        if (const auto self = std::static_pointer_cast<SideMenuViewController>(weakSelf.lock())) {
            if (self->isViewLoaded()) {
                self->tableView()->reloadData();
            }
        }
    });
}

// Before viewDidLoad() has made the badge the count is dropped. The profile row does not depend on
// it, as it works out its own count when its cell is built.
void SideMenuViewController::updateContainerCountBadge(std::int64_t count) {
    if (containerCount_) {
        sideMenuStyleBadge(*containerCount_);
        showProfileEntryCount(*containerCount_, count, false);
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
    // The order of these steps matters. The badge and the lists should be there before the table
    // asks for rows, header_ has to be built before its view becomes the title view, and
    // updateUserInfo() comes last because it does nothing without a header.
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
    buildFooterView();

    buildHeaderView();
    navigationItem()->setTitleView(header_->view());
    updateUserInfo();
}

void SideMenuViewController::buildFooterView() {
    const auto table = tableView();
    auto footer = fnd::make<ui::Label>(gfx::Rect{0, 0, table->bounds().width(), 20});
    // Version 1.2 with build 34 reads "v1.2 (34)" and two spaces, which hold the right-aligned
    // text off the edge.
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
}

void SideMenuViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // Picks up a profile name or activity that changed while the menu was out of sight.
    reloadMenuData();
}

std::shared_ptr<kit::SideMenuContainer> SideMenuViewController::menuContainerViewController() const {
    return kit::SideMenuContainer::containerOf(*this);
}

// ---- table ------------------------------------------------------------------------------

long SideMenuViewController::numberOfSectionsInTableView([[maybe_unused]] ui::TableView& tableView) {
    // Has to agree with the cases of itemsOfSection() and with the number of section titles.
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
    // Cells are reused, so what one row sets another must reset: the text, line count, accessory
    // and image are all written again below.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSideMenuCellId);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kSideMenuCellId);
    }
    // A list may have become shorter since the table last counted its rows, because the redraw
    // follows the rebuild later. The bound check gives such a row an empty title instead of
    // reading past the end.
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
    // An id without an entry in the table leaves the image cleared, as set just above.
    for (const auto& [id, icon] : kSideMenuIcons) {
        if (id == menuId) {
            cell->imageView()->setImage(gfx::Image::named(icon));
        }
    }

    // One badge serves the whole menu, so it is attached to the profile row alone. Its count is
    // worked out at this point, which makes a table reload enough to refresh it.
    if (menuId == kMenuProfile && containerCount_) {
        showProfileEntryCount(*containerCount_, profileEntryCount(), true);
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
    return KRRowStyle::makeMenuSectionHeader(
        tableViewTitleForHeaderInSection(tableView, section).value_or(""), tableView.bounds().width(),
        kHeaderHeight);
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
    // The mark is not kept in the cell but derived from the active id at each display, so storing
    // a new id and reloading the table is all it takes to move it.
    const bool active = getMenuIdByIndexPath(indexPath) == SideMenuNavigator::activeMenuId();
    if (const auto pattern = gfx::Image::named(active ? "navSelectedGradient" : "navGradient")) {
        cell.setBackgroundColor(gfx::Color::withPatternImage(pattern));
    }
    const auto label = cell.textLabel();
    // Inactive titles are grey at 180/255, about 0.71 of full white.
    label->setTextColor(active ? gfx::Color::whiteColor() : gfx::Color::withWhite(180.0 / 255.0, 1));
    KRRowStyle::styleMenuRowTitle(*label, gfx::Font::named(kSideMenuFont, 16));
}

void SideMenuViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    tableView.reloadData();
    if (searchBar_ && searchBar_->isEditing()) {
        searchBar_->resignFirstResponder();
    }
    // Leaving a customised map is held back until the user has answered. A tap on the first setup
    // row, for example, stores its path and brings up the prompt; the answer sends the same path
    // through this method again, and this time it goes on to kMenuSettings.
    if (customizeChanged_ && indexPath.section != kMainSection) {
        fnd::Log::info("LEAVING CUSTOMIZE!");
        // Cleared before the prompt appears, because the replayed tap comes through here too: with
        // the flag still set it would prompt again and not reach its screen.
        customizeChanged_ = false;
        pendingIndexPath_ = indexPath;
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        // Posted so that the alert comes up after this table callback has returned.
        fnd::MainLoop::main().post([weakSelf] {
            if (const auto self = std::static_pointer_cast<SideMenuViewController>(weakSelf.lock())) {
                self->showSavePrompt();
            }
        });
        return;
    }
    pendingIndexPath_ = indexPath;
    const std::int64_t menuId = getMenuIdByIndexPath(indexPath);
    // A main-section tap arrives here with the flag possibly still set; the change is then
    // forgotten without a prompt.
    customizeChanged_ = false;
    if (menuId == kNoMenuId) {
        return;
    }
    // Tapping the row already marked just closes the menu. The profile row is exempt and runs its
    // action again.
    if (menuId == SideMenuNavigator::activeMenuId() && menuId != kMenuProfile) {
        navigator().closeMenu();
        return;
    }
    // When the navigator reports false, the stored id and the marked row stay as they were.
    if (!navigator().performRowAction(menuId)) {
        return;
    }
    // Stored before the reload, since the rows are compared with this id as they are displayed.
    navigator().storeActiveMenuId(menuId);
    tableView.reloadData();
    kit::Analytics::shared().dispatch();
}

// What the profile menu lists: the signed-in user's stored count (two when
// none is stored), else the guest's saved maps and two fixed entries.
std::int64_t SideMenuViewController::profileEntryCount() const {
    if (AppDelegate::userIsSignedIn()) {
        const std::int64_t count = ProfileSavedItems::storedMenuEntryCount();
        return count == 0 ? ProfileSavedItems::kFixedMenuEntries : count;
    }
    const auto app = AppDelegate::sharedDelegate();
    // Without a delegate the number of local maps is taken as 0.
    return ProfileSavedItems::menuEntryCount(app ? app->localContainers().size() : 0);
}

// ---- navigation -------------------------------------------------------------------------

void SideMenuViewController::navigateToObservationsMapWithOptions(double latitude, double longitude,
                                                                  std::int64_t zoomLevel, bool keepCustom) {
    navigator().navigateToObservationsMapWithOptions(latitude, longitude, zoomLevel, keepCustom);
}

void SideMenuViewController::navigateToForecastMapWithOptions(double latitude, double longitude,
                                                              std::int64_t zoomLevel, bool keepCustom) {
    navigator().navigateToForecastMapWithOptions(latitude, longitude, zoomLevel, keepCustom);
    // Redraws the rows against the current active id. When the customised layers are kept, or the
    // view has not been loaded, the table is left as it is.
    if (!keepCustom && isViewLoaded()) {
        tableView()->reloadData();
    }
}

void SideMenuViewController::navigateToOnsiteReportMapWithOptions(double latitude, double longitude,
                                                                  std::int64_t zoomLevel, bool keepCustom) {
    navigator().navigateToOnsiteReportMapWithOptions(latitude, longitude, zoomLevel, keepCustom);
}

void SideMenuViewController::markPlaceOfShownMap() {
    navigator().markPlaceOfShownMap();
}

void SideMenuViewController::navigateToCustomize() {
    navigator().navigateToCustomize();
}

void SideMenuViewController::navigateToNowcast() {
    navigator().navigateToNowcast();
}

void SideMenuViewController::navigateToOperationalForecast(const std::string& forecastID,
                                                           const std::string& forecastName) {
    navigator().navigateToOperationalForecast(forecastID, forecastName);
}

void SideMenuViewController::navigateToTheLead(const std::optional<std::string>& searchTerm) {
    navigator().navigateToTheLead(searchTerm);
}

void SideMenuViewController::navigateToSettings() {
    navigator().navigateToSettings();
}

// ---- save prompt -------------------------------------------------------------------------

void SideMenuViewController::showSavePrompt() {
    // Made once and kept in a member, because the alert refers to its delegate only weakly and a
    // local prompt would be gone before the answer came. The callback in turn holds the menu
    // weakly: the menu owns the prompt, and a strong pointer back would keep both alive for good.
    if (!savePrompt_) {
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        savePrompt_ = SideMenuSavePrompt::make([weakSelf] {
            if (const auto self = std::static_pointer_cast<SideMenuViewController>(weakSelf.lock())) {
                self->selectPendingRow();
            }
        });
    }
    savePrompt_->show();
}

// Replays the held-back tap after either answer. The path is stored in viewless terms of section
// and row, so it is resolved to a menu id again at that moment.
void SideMenuViewController::selectPendingRow() {
    if (pendingIndexPath_ && isViewLoaded()) {
        // Copied because the method called next assigns pendingIndexPath_ while still reading its
        // argument, which should not refer to that same member.
        const auto indexPath = *pendingIndexPath_;
        tableViewDidSelectRowAtIndexPath(*tableView(), indexPath);
    }
}

// ---- search bar -----------------------------------------------------------------------

void SideMenuViewController::setSearchBar(std::shared_ptr<ui::SearchBar> searchBar) {
    // The former bar is detached so that it no longer calls this menu. Setting the same bar again
    // skips this step, and passing null detaches without a successor.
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
    // The block captures locals by reference, so it has to run before this function returns.
    // Forcing the layout inside it lets the bar's new size animate together with the menu's width.
    ui::View::animate(kSearchWidthAnimationSeconds, [&] {
        if (container) {
            container->setMenuWidth(kSearchingMenuWidth, false);
        }
        searchBar.setNeedsLayout();
        searchBar.layoutIfNeeded();
    });
    searchBar.setShowsCancelButton(true, true);
    // Panning stays off for as long as the editing lasts. searchBarTextDidEndEditing() turns it
    // back on, so a change made here needs its counterpart there.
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
    // Giving up first responder ends the editing, and the end callback then restores the width,
    // cancel button and pan mode. The cancel button and a tap on a row take the same way.
    searchBar.resignFirstResponder();
}

void SideMenuViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    searchBar.resignFirstResponder();
}

// ---- header ------------------------------------------------------------------------------

void SideMenuViewController::buildHeaderView() {
    // The header is owned by the menu and keeps these actions, so they reach back through a weak
    // pointer; a strong one would form a cycle. Once the menu is gone, an action does nothing.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    const auto self = [weakSelf] {
        return std::static_pointer_cast<SideMenuViewController>(weakSelf.lock());
    };
    SideMenuHeader::Actions actions;
    actions.settings = [self] {
        if (const auto menu = self()) {
            menu->gearAction();
        }
    };
    actions.signIn = [self] {
        if (const auto menu = self()) {
            menu->signInAction();
        }
    };
    header_ = std::make_unique<SideMenuHeader>(tableView()->bounds().width(), actions);
}

void SideMenuViewController::updateUserInfo() {
    // Calls that come before the view has loaded are ignored; viewDidLoad() asks again once the
    // header exists.
    if (header_) {
        header_->updateUserInfo();
    }
}

void SideMenuViewController::gearAction() {
    navigateToSettings();
}

void SideMenuViewController::signInAction() {
    // Without a delegate the tap has no effect.
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->showSignInView();
    }
}

std::string SideMenuViewController::md5(const std::string& text) {
    return SideMenuHeader::md5(text);
}

// This and the accessors below return null until viewDidLoad() has built the header, so callers
// must check the result.
std::shared_ptr<ui::View> SideMenuViewController::headerView() const {
    return header_ ? header_->view() : nullptr;
}

std::shared_ptr<ui::ImageView> SideMenuViewController::userImage() const {
    return header_ ? header_->userImage() : nullptr;
}

std::shared_ptr<ui::Label> SideMenuViewController::userName() const {
    return header_ ? header_->userName() : nullptr;
}

std::shared_ptr<ui::Button> SideMenuViewController::signInButton() const {
    return header_ ? header_->signInButton() : nullptr;
}

std::shared_ptr<ui::Button> SideMenuViewController::signUpButton() const {
    return header_ ? header_->signUpButton() : nullptr;
}

std::shared_ptr<ui::Button> SideMenuViewController::gearButton() const {
    return header_ ? header_->gearButton() : nullptr;
}
