/*
 * Loads the user's alerts and shows them in one of two layouts chosen by allAlertsMode_: a row per
 * spot with a closing stat row, or a section per spot with its alerts as rows. Each appearance
 * starts a chain of requests: the alert device if it is not known, then either the spots with
 * active alerts, or the alert list followed by the spots it names. The request under way is held
 * in a member, and success callbacks ignore a request that is not the one held. answer_ records
 * how the chain stands and decides what an empty table says.
 */
#include "Classes/alerts/KRActiveAlertsViewController.h"

#include <algorithm>
#include <any>
#include <exception>

#include <nlohmann/json.hpp>

#include "Classes/alerts/KRAlertStatCell.h"
#include "Classes/alerts/KRAlertTableCell.h"
#include "Classes/alerts/KRAlertViewController.h"
#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/lists/compareSpotsBySortOrder.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotGetSpotSetByActiveAlertsRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

// alertListRequestSucceeded() stores the alerts under this key in the spot request's user info,
// and spotSetRequestSucceeded() takes them out again. Both sides must use the same vector type,
// because the value travels as std::any.
constexpr const char* kAlertListAlertsKey = "alerts";
constexpr const char* kAlertListSpotCellIdentifier = "spotTableViewCell";
constexpr const char* kAlertListAlertCellIdentifier = "alertTableViewCell";
constexpr const char* kAlertListStatCellIdentifier = "alertStatTableViewCell";

// Goes through the app delegate when there is one, and otherwise sets the icon's number directly.
void alertListClearBadge() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setAlertBadge(0);
    } else {
        ui::Application::shared().setApplicationIconBadgeNumber(0);
    }
}

} // namespace

KRActiveAlertsViewController::KRActiveAlertsViewController(fnd::Passkey key) : KRTableViewController(key) {}

// A request may still be under way when the list goes, in whichever of the three members the chain
// has reached, so each one held is told to forget its delegate first.
KRActiveAlertsViewController::~KRActiveAlertsViewController() {
    if (devicesRequest_) {
        devicesRequest_->clearDelegate();
    }
    if (alertRequest_) {
        alertRequest_->clearDelegate();
    }
    if (spotRequest_) {
        spotRequest_->clearDelegate();
    }
}

std::shared_ptr<KRActiveAlertsViewController> KRActiveAlertsViewController::init() {
    return fnd::make<KRActiveAlertsViewController>();
}

std::string KRActiveAlertsViewController::className() const {
    return "KRActiveAlertsViewController";
}

// weak_from_this().lock() gives null where shared_from_this() would throw, namely when no shared
// pointer owns the object. The cast is needed because the shared base is declared on a parent
// type.
std::shared_ptr<KRActiveAlertsViewController> KRActiveAlertsViewController::self() {
    return std::dynamic_pointer_cast<KRActiveAlertsViewController>(weak_from_this().lock());
}

// ---- view ------------------------------------------------------------------------------

void KRActiveAlertsViewController::loadView() {
    KRTableViewController::loadView();
    // Where the menu button does not belong, the left item is left untouched. The handler holds
    // the list weakly, since the list owns its navigation item and through it the button.
    if (MenuButton::belongsOn(*this)) {
        std::weak_ptr<KRActiveAlertsViewController> weakSelf = self();
        navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(MenuButton::make([weakSelf] {
            if (const auto list = weakSelf.lock()) {
                list->showMenu();
            }
        })));
    }
    // A first title only; showTitle() replaces it according to the mode as soon as loading starts.
    setTitle(fnd::localized("Active Alerts"));
    // The stat row has one cell, kept here and not taken from the table's reuse queue. It is the
    // last row of the active list.
    alertStatCell_ =
        KRAlertStatCell::initWithStyle(ui::TableViewCellStyle::Default, kAlertListStatCellIdentifier);
    tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                     ui::AutoresizingMask::FlexibleHeight);
    // Made with an empty frame, so correctLayout() has to run after this to give it a place.
    loadFailureView_ = KRLoadFailureView::initWithFrame({});
    view()->addSubview(loadFailureView_);
    correctLayout();
}

void KRActiveAlertsViewController::viewDidLoad() {
    OptionsMenuBuilder::installNoOptionsMenu();
    KRTableViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        const auto& bar = navigation->navigationBar();
        bar->setTintColor(fnd::Device::systemMajorVersion() >= 7 ? gfx::Color::whiteColor()
                                                                 : gfx::Color::blackColor());
        bar->setBarStyle(ui::BarStyle::Black);
    }
    // Scroll room below the last row: 160 on a tablet, 100 otherwise.
    tableView()->setContentInset({0, 0, fnd::Device::isTablet() ? 160.0 : 100.0, 0});
}

void KRActiveAlertsViewController::viewWillAppear(bool animated) {
    KRTableViewController::viewWillAppear(animated);
}

void KRActiveAlertsViewController::viewDidAppear(bool animated) {
    KRTableViewController::viewDidAppear(animated);
    shrinkTableViewForAd();
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
        app->dfpGetAdBanner(false, self(), true);
    }
    // Loading starts here rather than in viewDidLoad, so coming back from the alert editor or a
    // station page fetches the list again and shows what was changed there.
    reloadSpotData();
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        // The same path is reported in both modes.
        tracker->sendView(fnd::format("/%@/alerts", std::string("velmora")));
    }
    // Opening the screen clears the badge in either mode, without waiting for the answer.
    alertListClearBadge();
}

bool KRActiveAlertsViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRActiveAlertsViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    KRTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // The frames are computed from the screen bounds of the current orientation, so they are stale
    // after a turn until this has run.
    correctLayout();
    shrinkTableViewForAd();
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
        app->dfpGetAdBanner();
    }
}

std::shared_ptr<kit::SideMenuContainer> KRActiveAlertsViewController::menuContainerViewController() const {
    const auto navigation = navigationController();
    return navigation ? std::dynamic_pointer_cast<kit::SideMenuContainer>(navigation->parentViewController())
                      : nullptr;
}

void KRActiveAlertsViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu([] {});
    }
}

// Keeps a margin of 44 on both sides: a screen 320 wide leaves 320 - 88 = 232 for the text. The
// failure view starts 40 lower and is 160 high, so both end at 200. The failure view and the stat
// cell are skipped while they do not exist.
void KRActiveAlertsViewController::correctLayout() {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    activityText()->setFrame({44, 0, screen.width() - 88, 200});
    if (loadFailureView_) {
        loadFailureView_->setFrame({44, 40, screen.width() - 88, 160});
    }
    if (alertStatCell_) {
        alertStatCell_->updateFrame();
    }
}

void KRActiveAlertsViewController::shrinkTableViewForAd() {
    AdvertisingColumn::fitBeside(*tableView(), view().get());
}

// ---- data ---------------------------------------------------------------------------------

void KRActiveAlertsViewController::showTitle() {
    setTitle(fnd::localized(allAlertsMode_ ? "Edit My Alerts" : "Active Alerts"));
}

// Detaches and then releases whatever is under way. With the member empty, a late success callback
// also fails the identity check and changes nothing.
void KRActiveAlertsViewController::dropRequests() {
    if (devicesRequest_) {
        devicesRequest_->clearDelegate();
        devicesRequest_.reset();
    }
    if (alertRequest_) {
        alertRequest_->clearDelegate();
        alertRequest_.reset();
    }
    if (spotRequest_) {
        spotRequest_->clearDelegate();
        spotRequest_.reset();
    }
}

// Starts the whole chain afresh, on appearing and from the failure view's retry. The earlier
// requests are dropped first, so an old answer cannot overwrite the new one.
void KRActiveAlertsViewController::reloadSpotData() {
    correctLayout();
    dropRequests();
    showTitle();
    if (KRAPI::sharedKRAPI()->accessLevel() == 0) {
        // Alerts belong to an account: a guest has none to ask for.
        answer_ = Answer::NoAlertsForAGuest;
        // answer_ is neither awaited nor failed here, so the empty list tells a guest that there
        // are no alerts instead of offering a retry.
        showEmptyList();
        return;
    }
    // What the list said after an earlier answer or failure holds no more.
    answer_ = Answer::Awaited;
    // Rows from an earlier answer are not removed here, just sorted again; they stay until the new
    // answer or a failure replaces them.
    updateView();
    kit::ProgressHUD::showWithStatus(
        fnd::localized(allAlertsMode_ ? "Updating Alerts..." : "Updating Active Alerts..."));
    // The device is asked for just when none is known. The chain then pauses, and
    // alertDevicesRequestSucceeded() goes on with requestAlerts().
    if (!KRAPI::sharedKRAPI()->iphoneAlertDevice()) {
        devicesRequest_ = KRAPIAlertGetAlertDevicesRequest::requestWithDelegate(self());
        return;
    }
    requestAlerts();
}

// The active list needs one request, as its answer holds the spots themselves. The edit list needs
// two, because the alerts name their spots by id. Both ways end in spotSetRequestSucceeded().
void KRActiveAlertsViewController::requestAlerts() {
    if (allAlertsMode_) {
        alertRequest_ = KRAPIAlertGetAlertsRequest::requestWithDelegate(self());
    } else {
        spotRequest_ = KRAPISpotGetSpotSetByActiveAlertsRequest::requestWithDelegate(self());
    }
}

void KRActiveAlertsViewController::alertDevicesRequestSucceeded(KRAPIAlertGetAlertDevicesRequest& request) {
    // Compared by address: a request replaced by a later reload is no longer the one held, and its
    // answer is ignored.
    if (&request != devicesRequest_.get()) {
        return;
    }
    // A request can be answered and still carry a failed reply, which takes the same way as a
    // request that failed outright.
    if (request.isFailedReply()) {
        alertDevicesRequestFailed();
        return;
    }
    devicesRequest_.reset();
    // Without this phone's device, its alerts reach no device, which the
    // answers below show.
    if (request.storeReceivedDevice()) {
        // The sent-alerts row tells the counts of the moment it is made.
        alertStatCell_ =
            KRAlertStatCell::initWithStyle(ui::TableViewCellStyle::Default, kAlertListStatCellIdentifier);
    }
    // The chain goes on whether or not a device was stored; a missing device is no reason to hide
    // the alerts.
    requestAlerts();
}

// Ends the chain: no alerts are requested, and the user sees the same failure text as for the
// later steps.
void KRActiveAlertsViewController::alertDevicesRequestFailed() {
    devicesRequest_.reset();
    spotSetRequestFailed();
}

// Collects the ids of the spots to ask for, each once and in the order first met: alerts of spots
// 7, 9, 7 ask for 7 and 9. Several alerts of one spot would otherwise request it repeatedly.
void KRActiveAlertsViewController::alertListRequestSucceeded(KRAPIAlertGetAlertsRequest& request) {
    if (&request != alertRequest_.get()) {
        return;
    }
    if (request.isFailedReply()) {
        alertListRequestFailed();
        return;
    }
    alertRequest_.reset();
    KRAPISpotGetSpotSetByListRequest::SpotListEntries ids;
    std::vector<std::uint64_t> seen;
    for (const auto& alert : request.receivedAlerts()) {
        if (std::find(seen.begin(), seen.end(), alert->spotID()) == seen.end()) {
            seen.push_back(alert->spotID());
            ids.emplace_back(static_cast<std::int64_t>(alert->spotID()));
        }
    }
    // The alerts travel with the spot request, because they are needed again when its answer
    // arrives and are not kept in a member.
    KRUserInfo userInfo{{kAlertListAlertsKey, request.receivedAlerts()}};
    spotRequest_ =
        KRAPISpotGetSpotSetByListRequest::requestWithSpotList(std::move(ids), std::move(userInfo), self());
}

void KRActiveAlertsViewController::alertListRequestFailed() {
    alertRequest_.reset();
    spotSetRequestFailed();
}

// Last step of both modes. In the edit list it joins the two answers by spot id before anything is
// shown.
void KRActiveAlertsViewController::spotSetRequestSucceeded(KRAPISpotRequest& request) {
    if (&request != spotRequest_.get()) {
        return;
    }
    if (request.isFailedReply()) {
        spotSetRequestFailed();
        return;
    }
    spotRequest_.reset();
    const auto& spots = request.receivedSpots();
    if (allAlertsMode_) {
        std::vector<std::shared_ptr<KRAlert>> alerts;
        if (const auto found = request.userInfo().find(kAlertListAlertsKey);
            found != request.userInfo().end()) {
            // The pointer form of any_cast gives null for another type instead of throwing, and
            // the alerts then stay empty.
            if (const auto* held = std::any_cast<std::vector<std::shared_ptr<KRAlert>>>(&found->second)) {
                alerts = *held;
            }
        }
        // Each spot receives the alerts with its id: two alerts of spot 7 become two rows in its
        // section. An alert whose spot is not in the answer is not shown.
        for (const auto& spot : spots) {
            for (const auto& alert : alerts) {
                if (alert->spotID() == spot->spotID()) {
                    spot->addAlert(alert);
                }
            }
        }
    } else {
        alertListClearBadge();
    }
    std::vector<std::shared_ptr<KRContainer>> items(spots.begin(), spots.end());
    setTableItems(std::move(items));
    // Set before updateView(), which may read it: an answer without spots must say that there are
    // no alerts, not stay silent as if still waiting.
    answer_ = Answer::Given;
    kit::ProgressHUD::dismiss();
    updateView();
}

// Failures of all three steps arrive here. answer_ is set first, because showEmptyList() ends in
// the update that reads it.
void KRActiveAlertsViewController::spotSetRequestFailed() {
    answer_ = Answer::Failed;
    showEmptyList();
}

// Shared by failures and the guest case; the caller sets answer_ beforehand, as it selects the
// message. Old rows are removed, so a failure does not leave an outdated list on screen. The edit
// list leaves the badge alone.
void KRActiveAlertsViewController::showEmptyList() {
    spotRequest_.reset();
    if (!allAlertsMode_) {
        alertListClearBadge();
    }
    tableView()->setContentOffset({0, 0}, false);
    setTableItems({});
    kit::ProgressHUD::dismiss();
    updateView();
}

// Sorts the items before the base class shows them, so the stored order and the row order agree
// and spotAt() finds the spot of a row. The active list follows the user's sort setting; the edit
// list uses a fixed order. Items that are not spots drop out on the way.
void KRActiveAlertsViewController::updateView() {
    if (!tableItems().empty()) {
        std::vector<std::shared_ptr<KRSpot>> sorted = spots();
        if (allAlertsMode_) {
            sortSpotsBySortOrder(sorted, fnd::Value(0));
        } else {
            sortSpotsBySortOrder(sorted, KRAPI::sharedKRAPI()->settingsValueForKey("sort_alert"));
        }
        setTableItems(std::vector<std::shared_ptr<KRContainer>>(sorted.begin(), sorted.end()));
    }
    KRTableViewController::updateView();
}

void KRActiveAlertsViewController::updateViewWithItems() {
    correctLayout();
    activityText()->setHidden(true);
    if (loadFailureView_) {
        loadFailureView_->hide();
    }
}

// Chooses between showing nothing, the failure view with its retry, and the plain text, according
// to answer_. The text is for a given answer without spots and for a guest.
void KRActiveAlertsViewController::updateViewWithNoItems() {
    correctLayout();
    if (answer_ == Answer::Awaited) {
        // The overlay says the alerts are on their way; no rows yet is no
        // answer that there are none.
        activityText()->setHidden(true);
        if (loadFailureView_) {
            loadFailureView_->hide();
        }
        return;
    }
    if (answer_ == Answer::Failed && loadFailureView_) {
        activityText()->setHidden(true);
        // This list owns the failure view, which keeps the retry handler, so a strong reference
        // here would form a cycle.
        std::weak_ptr<KRActiveAlertsViewController> weakSelf = self();
        loadFailureView_->showWithText(fnd::localized("Your alerts could not be loaded."), [weakSelf] {
            if (const auto list = weakSelf.lock()) {
                list->reloadSpotData();
            }
        });
        return;
    }
    activityText()->setText(fnd::localized(allAlertsMode_ ? "You have no alerts currently."
                                                          : "You have no active alerts currently."));
    activityText()->setHidden(false);
}

std::vector<std::shared_ptr<KRSpot>> KRActiveAlertsViewController::spots() const {
    std::vector<std::shared_ptr<KRSpot>> result;
    for (const auto& item : tableItems()) {
        if (auto spot = std::dynamic_pointer_cast<KRSpot>(item)) {
            result.push_back(std::move(spot));
        }
    }
    return result;
}

// The index is a row in the active list and a section in the edit list. Out of range gives null,
// which also covers the stat row, one past the last spot.
std::shared_ptr<KRSpot> KRActiveAlertsViewController::spotAt(long index) const {
    const auto& items = tableItems();
    if (index < 0 || index >= static_cast<long>(items.size())) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<KRSpot>(items[static_cast<std::size_t>(index)]);
}

// ---- opening ------------------------------------------------------------------------------

void KRActiveAlertsViewController::setSpotInDetailsView(const std::shared_ptr<KRSpot>& spot) {
    if (!spot) {
        return;
    }
    // The page is handed no spot below, so the app delegate's current spot is set before the page
    // is made and pushed.
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setCurrentSpot(spot);
        app->setCurrentSpotId(static_cast<std::int64_t>(spot->spotID()));
    }
    auto page = StationDetailViewController::initWithNibName(StationDetailViewController::kInterfaceFileName);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(page, true);
    }
}

void KRActiveAlertsViewController::openAlertInDetailsView(const std::shared_ptr<KRAlert>& alert,
                                                          const std::shared_ptr<KRSpot>& spot) {
    const auto navigation = navigationController();
    // One editor is made on first use and reused, so it may already be on the navigation stack,
    // for instance when a second tap comes during the push. Pushing it twice is refused. The cast
    // gives std::find the pointer type the stack holds.
    const bool editorShown =
        alertViewController_ && navigation &&
        std::find(navigation->viewControllers().begin(), navigation->viewControllers().end(),
                  std::static_pointer_cast<ui::ViewController>(alertViewController_)) !=
            navigation->viewControllers().end();
    if (!alert || !spot || editorShown) {
        KR_REPORT_ASSERT("The alert editor cannot open: alert, spot or a shown editor.");
        return;
    }
    if (!alertViewController_) {
        alertViewController_ = KRAlertViewController::init();
    }
    // The reused editor still holds the alert of its last opening, so the new one is set before it
    // is shown.
    alertViewController_->setAlert(alert, spot);
    if (navigation) {
        navigation->pushViewController(alertViewController_, true);
    }
}

// ---- table ---------------------------------------------------------------------------------

long KRActiveAlertsViewController::numberOfSectionsInTableView(ui::TableView&) {
    // With three spots the edit list has three sections, while the active list has one section of
    // four rows, row 3 being the stat row.
    return allAlertsMode_ ? static_cast<long>(tableItems().size()) : 1;
}

long KRActiveAlertsViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (!allAlertsMode_) {
        return static_cast<long>(tableItems().size()) + 1;
    }
    const auto spot = spotAt(section);
    // A spot may have no alert list at all, which counts as a section without rows.
    const auto alerts = spot ? spot->alerts() : std::nullopt;
    return alerts ? static_cast<long>(alerts->size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
KRActiveAlertsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) {
    std::scoped_lock guard(lock_);
    if (!allAlertsMode_) {
        if (indexPath.row == static_cast<long>(tableItems().size())) {
            return alertStatCell_;
        }
        auto cell = std::dynamic_pointer_cast<KRSpotTableCell>(
            tableView.dequeueReusableCellWithIdentifier(kAlertListSpotCellIdentifier));
        const gfx::Rect frame{0, 0, tableView.bounds().width(), 50};
        if (!cell) {
            cell = KRSpotTableCell::initWithDataManager(KRAPI::sharedKRAPI(), kAlertListSpotCellIdentifier,
                                                        frame);
        }
        // Set on reused cells too, as the table's width may have changed since they were made, for
        // example by a rotation.
        cell->setFrame(frame);
        cell->setContentMode(ui::ContentMode::Redraw);
        // The spot row draws its white texts over the lists' dark row colour.
        cell->setBackgroundColor(gfx::Color::withWhite(41 / 255.0));
        // A spot that cannot be drawn costs just its own row: the exception is logged and the cell
        // returned, so the rest of the table still shows.
        try {
            cell->updateSpot(spotAt(indexPath.row), false, !tableView.isHidden());
        } catch (const std::exception& exception) {
            fnd::Log::warning(
                fnd::format("active alerts: spot row failed: %@", std::string(exception.what())));
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<KRAlertTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kAlertListAlertCellIdentifier));
    if (!cell) {
        cell = KRAlertTableCell::initWithDataManager(KRAPI::sharedKRAPI(), kAlertListAlertCellIdentifier);
    }
    const auto spot = spotAt(indexPath.section);
    const auto alerts = spot ? spot->alerts() : std::nullopt;
    // Covers a missing spot, a spot without alerts and a row past the end; a cell is still
    // returned, without an alert set here.
    if (!alerts || indexPath.row < 0 || indexPath.row >= static_cast<long>(alerts->size())) {
        KR_REPORT_ASSERT("Alert row %ld beyond the spot's alerts.", indexPath.row);
        return cell;
    }
    try {
        cell->updateAlert((*alerts)[static_cast<std::size_t>(indexPath.row)]);
    } catch (const std::exception& exception) {
        KR_REPORT_ERROR("Exception on alert cell visualization. Caught %@: %@",
                        KRException::nameOf(exception), std::string(exception.what()));
    }
    return cell;
}

double KRActiveAlertsViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& indexPath) {
    // Must use the same test as the cell callback, or the stat cell would get a spot row's height.
    if (!allAlertsMode_ && indexPath.row == static_cast<long>(tableItems().size())) {
        return KRAlertStatCell::kRowHeight;
    }
    return kRowHeight;
}

double KRActiveAlertsViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section) {
    return !allAlertsMode_ && section == 0 ? 0 : kSectionHeaderHeight;
}

std::shared_ptr<ui::View> KRActiveAlertsViewController::tableViewViewForHeaderInSection(ui::TableView&,
                                                                                        long section) {
    std::string text;
    if (allAlertsMode_) {
        const auto spot = spotAt(section);
        if (!spot) {
            KR_REPORT_ASSERT("Alert section %ld beyond the spots.", section);
            return nullptr;
        }
        // The leading blanks indent the name, as the label's text starts at its edge. A spot
        // without a name gives a blank header.
        text = fnd::format("   %@", spot->name().value_or(std::string()));
    } else if (!fnd::Device::isTablet()) {
        return nullptr;
    }
    auto label = fnd::make<ui::Label>(gfx::Rect());
    label->setOpaque(true);
    label->setBackgroundColor(gfx::Color::withWhite(30 / 255.0));
    label->setFont(gfx::Font::boldSystemFont(14));
    label->setTextColor(gfx::Color::withWhite(193 / 255.0));
    label->setText(text);
    return label;
}

void KRActiveAlertsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    if (!allAlertsMode_) {
        if (indexPath.row < static_cast<long>(tableItems().size())) {
            auto cell =
                std::dynamic_pointer_cast<KRSpotTableCell>(tableView.cellForRowAtIndexPath(indexPath));
            // Prefers the spot the tapped cell shows; the list's own item is used when the table
            // has no cell for the row or the cell has no spot.
            setSpotInDetailsView(cell && cell->spot() ? cell->spot() : spotAt(indexPath.row));
        }
    } else {
        auto cell = std::dynamic_pointer_cast<KRAlertTableCell>(tableView.cellForRowAtIndexPath(indexPath));
        const auto spot = spotAt(indexPath.section);
        // Without a cell there is no alert, and openAlertInDetailsView() then reports that and
        // opens nothing.
        const auto alert = cell ? cell->alert() : nullptr;
        // A mismatch is reported but does not stop the opening.
        if (alert && spot && alert->spotID() != spot->spotID()) {
            KR_REPORT_ASSERT("Alert of spot %lu listed under spot %lu.",
                             static_cast<unsigned long>(alert->spotID()),
                             static_cast<unsigned long>(spot->spotID()));
        }
        openAlertInDetailsView(alert, spot);
    }
    // Runs for taps on the stat row as well, which open nothing but must not stay highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
