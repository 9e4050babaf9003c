/*
 * Requests the forecasts available within a latitude and longitude box and lists them in three
 * sections: one fixed row about forecast tables, daily forecasts and extended ones. viewDidLoad
 * settles the limits and sends the request; the success callback splits the reply into parallel
 * name and id vectors and reloads the table, while failures put up a notice with a retry. Tapping
 * a forecast reads both vectors at the same row and pushes its page. The first section's alert
 * leads to the map instead, by replacing the centre screens of the side menu container.
 */
#include "Classes/station/OperationalForecastTableViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableOperationalForecasts.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/station/OperationalForecastViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kForecastListExtendedType = "extended";
constexpr const char* kForecastListSearchTitle = "Search";
constexpr double kForecastListTabletInset = 160;
constexpr double kForecastListPhoneInset = 100;

// Runs when the list appears and after each turn. Without an app delegate the time stamp is left
// alone but the banner is still requested.
void forecastListRequestBanner() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    KRApplicationServices::current()->dfpGetAdBanner();
}

} // namespace

OperationalForecastTableViewController::OperationalForecastTableViewController(fnd::Passkey key,
                                                                               ui::TableViewStyle style)
    : ui::TableViewController(key, style) {}

OperationalForecastTableViewController::~OperationalForecastTableViewController() {
    // The request queue may still hold the operation when the list goes away, so its callbacks are
    // detached here. There is none before the first request.
    if (operation_) {
        operation_->clearDelegate();
    }
}

std::shared_ptr<OperationalForecastTableViewController> OperationalForecastTableViewController::init() {
    return initWithStyle(ui::TableViewStyle::Plain);
}

std::shared_ptr<OperationalForecastTableViewController>
OperationalForecastTableViewController::initWithStyle(ui::TableViewStyle style) {
    return fnd::make<OperationalForecastTableViewController>(style);
}

std::string OperationalForecastTableViewController::className() const {
    return "OperationalForecastTableViewController";
}

std::shared_ptr<OperationalForecastTableViewController> OperationalForecastTableViewController::self() {
    return std::static_pointer_cast<OperationalForecastTableViewController>(shared_from_this());
}

// ---- container and presentation ---------------------------------------------------------

std::shared_ptr<kit::SideMenuContainer>
OperationalForecastTableViewController::menuContainerViewController() const {
    // Null when the list is not inside a side menu container, for instance when presented on its
    // own; callers check.
    return kit::SideMenuContainer::containerOf(*this);
}

void OperationalForecastTableViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu([] {});
    }
}

void OperationalForecastTableViewController::done() {
    if (const auto navigation = navigationController()) {
        navigation->dismissViewController(true);
    }
}

// ---- lifecycle ---------------------------------------------------------------------------

void OperationalForecastTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    OptionsMenuBuilder::installNoOptionsMenu();
    const auto navigation = navigationController();
    if (navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }

    // The handler is held by bar buttons that outlast this call, so it keeps a weak reference and
    // does nothing once the list is gone.
    std::weak_ptr<OperationalForecastTableViewController> weakSelf = self();
    auto doneAction = [weakSelf](ui::BarButtonItem&) {
        if (const auto list = weakSelf.lock()) {
            list->done();
        }
    };
    // A presented list closes with Done; one inside the side menu has nothing to close and gets
    // the menu button instead.
    if (isModal()) {
        navigationItem()->setLeftBarButtonItem(
            ui::BarButtonItem::withTitle(fnd::localized("Done"), ui::BarButtonItemStyle::Plain, doneAction));
    } else {
        std::weak_ptr<OperationalForecastTableViewController> weakList = self();
        navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(MenuButton::make([weakList] {
            if (const auto list = weakList.lock()) {
                list->showMenu();
            }
        })));
    }

    kit::ProgressHUD::showWithStatus(fnd::localized("Obtaining Pro Forecasts"));

    const auto table = tableView();
    table->setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame(table->bounds()));
    table->setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    table->setSeparatorColor(gfx::Color::withWhite(41.0 / 255.0, 1));
    KRRowStyle::removeSeparatorInsets(*table);
    table->setContentInset(
        {0, 0, fnd::Device::isTablet() ? kForecastListTabletInset : kForecastListPhoneInset, 0});

    setTitle(fnd::localized("Pro Forecasts"));
    // Set first and taken away again below when no area was given, so the right-hand Done stays
    // for a list opened with an area.
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, doneAction));

    // An unset minLat_ stands for no area at all: the four limits become the whole globe, -90 to
    // 90 and -180 to 180, replacing the others even if they were set. A caller with an area
    // therefore has to set minLat_ before the view loads.
    if (!minLat_) {
        navigationItem()->setRightBarButtonItem(nullptr, false);
        minLat_ = -90.0f;
        maxLat_ = 90.0f;
        minLon_ = -180.0f;
        maxLon_ = 180.0f;
    }
    requestForecasts();
}

void OperationalForecastTableViewController::requestForecasts() {
    // Each try makes a new operation, so a retry does not reuse one that has already run. Delegate
    // and limits are set before enqueueing, since the request may start from then on.
    operation_ = KRAPIGetAvailableOperationalForecasts::initWithToken();
    operation_->setDelegate(self(),
                            &OperationalForecastTableViewController::availableOperationalForecastsSucceeded,
                            &OperationalForecastTableViewController::availableOperationalForecastFailed);
    operation_->setManualRequest(true);
    operation_->setMinLat(minLat_);
    operation_->setMaxLat(maxLat_);
    operation_->setMinLon(minLon_);
    operation_->setMaxLon(maxLon_);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(operation_);
}

void OperationalForecastTableViewController::showLoadFailure() {
    if (!isViewLoaded()) {
        return;
    }
    std::weak_ptr<OperationalForecastTableViewController> weakSelf = self();
    // loadFailureView_ is handed over so that the notice shown here is the one the success
    // callback later removes. The retry repeats the progress overlay and the request with the same
    // limits.
    KRLoadFailureView::showAboveRows(
        loadFailureView_, *tableView(), fnd::localized("The forecasts could not be loaded."), [weakSelf] {
            if (const auto list = weakSelf.lock()) {
                kit::ProgressHUD::showWithStatus(fnd::localized("Obtaining Pro Forecasts"));
                list->requestForecasts();
            }
        });
}

void OperationalForecastTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    if (const auto container = menuContainerViewController()) {
        // openForecast switches panning off for the pushed page; this turns it back on when the
        // list returns.
        container->setPanMode(kit::SideMenuPanMode::Default);
    }
    shrinkTableViewForAd();
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/operational_forecast_list", "velmora"));
    }
    forecastListRequestBanner();
}

void OperationalForecastTableViewController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    // The overlay is not part of this screen's view, so it would stay over the next screen if a
    // request were still running.
    kit::ProgressHUD::dismiss();
}

void OperationalForecastTableViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // The turn changes the room beside the advertising column, so the banner is requested again
    // and the table is fitted anew.
    forecastListRequestBanner();
    shrinkTableViewForAd();
}

bool OperationalForecastTableViewController::shouldAutorotateToInterfaceOrientation(
    fnd::InterfaceOrientation) const {
    return true;
}

ui::InterfaceOrientationMask OperationalForecastTableViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

void OperationalForecastTableViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

// ---- the list request --------------------------------------------------------------------

void OperationalForecastTableViewController::availableOperationalForecastsSucceeded(
    KRAPIGetAvailableOperationalForecasts& request) {
    // A reply that could not be read, or a server error, is not an area
    // without forecasts: say that the request failed.
    if (request.isFailedReply()) {
        // This branch returns before the lists are cleared, so rows already loaded stay as they
        // were.
        fnd::Log::warning(
            fnd::format("availableOperationalForecasts: the reply has status %@", request.statusCode()));
        kit::ProgressHUD::showErrorWithStatus(fnd::localized("Request Failed"));
        showLoadFailure();
        return;
    }
    // Set with each successful reply, so this row is there even when the area has no forecasts.
    computerForecasts_ = {fnd::localized("Find Nearby Forecasts")};
    availableForecast_.clear();
    availableForecastIds_.clear();
    availableExtendedForecast_.clear();
    availableExtendedForecastIds_.clear();
    for (const auto& [id, name, type] : request.forecastsArray().value_or(
             std::vector<KRAPIGetAvailableOperationalForecasts::ForecastEntry>{})) {
        // Name and id are pushed in pairs, so a row number means the same forecast in both
        // vectors. Entries (7, A, extended) and (8, B, daily) give A with 7 in the extended lists
        // and B with 8 in the daily ones, which also take types not known here.
        if (type == kForecastListExtendedType) {
            availableExtendedForecast_.push_back(name);
            availableExtendedForecastIds_.push_back(id);
        } else {
            availableForecast_.push_back(name);
            availableForecastIds_.push_back(id);
        }
    }
    if (isViewLoaded()) {
        KRLoadFailureView::removeFromTable(loadFailureView_, *tableView());
        tableView()->reloadData();
    }
    if (availableForecastIds_.empty()) {
        kit::ProgressHUD::showErrorWithStatus(fnd::localized("Not Available for this Area"));
    } else {
        kit::ProgressHUD::dismiss();
    }
}

// Comes when the request itself fails, whereas a reply with a bad status goes through the success
// callback; both end in the same message and notice.
void OperationalForecastTableViewController::availableOperationalForecastFailed(
    KRAPIGetAvailableOperationalForecasts&) {
    fnd::Log::info("availableOperationalForecastFailed");
    kit::ProgressHUD::showErrorWithStatus(fnd::localized("Request Failed"));
    showLoadFailure();
}

// ---- the table ---------------------------------------------------------------------------

const std::vector<std::string>* OperationalForecastTableViewController::rowsOf(long section) const {
    // One mapping from section to list serves the row count and the cell text, so the two agree.
    // An unknown section gives null, which the callers treat as no rows.
    switch (section) {
    case kComputerForecastSection:
        return &computerForecasts_;
    case kDailyForecastSection:
        return &availableForecast_;
    case kExtendedForecastSection:
        return &availableExtendedForecast_;
    default:
        return nullptr;
    }
}

long OperationalForecastTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    // A new section needs this number raised together with the cases in rowsOf and in the header
    // titles.
    return 3;
}

long OperationalForecastTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    const auto* rows = rowsOf(section);
    return rows ? static_cast<long>(rows->size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
OperationalForecastTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    // A reused cell still carries its previous row, so its look and text are set again on both
    // paths.
    cell->textLabel()->setTextColor(gfx::Color::whiteColor());
    cell->textLabel()->setBackgroundColor(gfx::Color::clearColor());
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    cell->setBackgroundColor(gfx::Color::clearColor());
    auto indicator = fnd::make<ui::ImageView>(gfx::Image::named("table_indicator_standard"));
    indicator->setFrame({0, 0, 10, 15});
    cell->setAccessoryView(indicator);
    const auto* rows = rowsOf(indexPath.section);
    // A row outside the list gets an empty text. The sign is tested before the cast to size_t
    // below, which would turn -1 into a huge index.
    const bool inside = rows && indexPath.row >= 0 && indexPath.row < static_cast<long>(rows->size());
    cell->textLabel()->setText(inside ? (*rows)[static_cast<std::size_t>(indexPath.row)] : std::string());
    return cell;
}

std::optional<std::string>
OperationalForecastTableViewController::tableViewTitleForHeaderInSection(ui::TableView&, long section) {
    switch (section) {
    case kComputerForecastSection:
        return fnd::localized("Computer Forecast Tables");
    case kDailyForecastSection:
        return fnd::localized("Professional Meteorologist Forecasts");
    case kExtendedForecastSection:
        return fnd::localized("Pro Meteorologist Forecasts - Extended");
    default:
        return std::string();
    }
}

std::shared_ptr<ui::View>
OperationalForecastTableViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                        long section) {
    // A table 320 wide gives a title of 300 starting at x 10; a width under 20 gives 0 instead of
    // a negative one.
    const double width = tableView.bounds().size.width;
    auto header = fnd::make<ui::View>(gfx::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(gfx::Color::blackColor());
    // The table gives the header its width at every layout, a turned one's
    // too: the title keeps a margin at each end within it.
    auto label = fnd::make<ui::Label>(gfx::Rect{10, 3, std::max(0.0, width - 20), 30});
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    label->setText(tableViewTitleForHeaderInSection(tableView, section).value_or(std::string()));
    label->setFont(gfx::Font::boldSystemFont(16));
    // A long section title takes a smaller size rather than losing its end.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextColor(gfx::Color::withWhite(1, 0.75));
    label->setBackgroundColor(gfx::Color::clearColor());
    header->addSubview(label);
    return header;
}

double OperationalForecastTableViewController::tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                                                                 long section) {
    // Derived from the title so that a section without one, or with an empty one, takes no space.
    const auto title = tableViewTitleForHeaderInSection(tableView, section);
    return title && !title->empty() ? kHeaderHeight : 0;
}

void OperationalForecastTableViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == kComputerForecastSection) {
        // Search takes the place of the cancel button, which has index 0, the index
        // alertViewClickedButtonAtIndex acts on; Cancel is an ordinary extra button.
        auto alert = fnd::make<ui::AlertView>(
            fnd::localized("Forecast Tables"),
            fnd::localized("To view a forecast, simply tap on any weather station or virtual station.  Tap "
                           "search to find spots near you."),
            self(), fnd::localized(kForecastListSearchTitle),
            std::vector<std::string>{fnd::localized("Cancel")});
        alert->show();
    } else {
        openForecast(indexPath.section, indexPath.row);
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void OperationalForecastTableViewController::openForecast(long section, long row) {
    // For an unknown section these name the extended lists, but the check below returns before an
    // element is read. The row is tested against both vectors because both are indexed with it.
    const auto& names = section == kDailyForecastSection ? availableForecast_ : availableExtendedForecast_;
    const auto& ids =
        section == kDailyForecastSection ? availableForecastIds_ : availableExtendedForecastIds_;
    if ((section != kDailyForecastSection && section != kExtendedForecastSection) || row < 0 ||
        row >= static_cast<long>(ids.size()) || row >= static_cast<long>(names.size())) {
        return;
    }
    // Panning is off while the page is up so that sideways drags there do not pull out the menu;
    // viewDidAppear restores it.
    if (const auto container = menuContainerViewController()) {
        container->setPanMode(kit::SideMenuPanMode::None);
    }
    auto page = OperationalForecastViewController::init();
    // The back button of a pushed page comes from the item of the controller beneath it, so it is
    // set here and before the push.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::withTitle(fnd::localized("Back"), ui::BarButtonItemStyle::Plain, {}));
    page->setForecastID(ids[static_cast<std::size_t>(row)]);
    page->setForecastName(names[static_cast<std::size_t>(row)]);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(page, true);
    }
}

// ---- the forecast tables alert -----------------------------------------------------------

void OperationalForecastTableViewController::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    if (buttonIndex == 0) {
        showMapScreen();
    }
}

void OperationalForecastTableViewController::showMapScreen() {
    const auto app = AppDelegate::sharedDelegate();
    std::shared_ptr<kit::SideMenuContainer> container = menuContainerViewController();
    // A list presented over the app has no container of its own around it, so the app's is used.
    if (!container && app) {
        container = app->containerViewController();
    }
    const auto map =
        app && app->mapSearchViewController() ? app->mapSearchViewController()->viewController() : nullptr;
    // The map becomes the sole screen of the centre stack, so there is no way back from it to the
    // list. A map at hand implies that app is set, which is why app is used here without another
    // check.
    if (container && container->centerViewController() && map) {
        container->centerViewController()->setViewControllers({map});
        if (const auto& menu = app->leftSideMenuController()) {
            menu->markPlaceOfShownMap();
        }
    }
    // Both positions go to 0 even if the screens could not be swapped above, and so does the
    // "map_list" setting below.
    if (const auto defaults = KRApplicationServices::current()->userDefaults()) {
        defaults->setObject("activeIndex", fnd::Value(0));
        defaults->setObject("activeSection", fnd::Value(0));
        defaults->synchronize();
    }
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(0), "map_list");
}
