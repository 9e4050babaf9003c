/*
 * Shows one weather spot as a fixed table: a top row with its latest reading and rows leading to
 * other screens, or on tablets a dashboard with a graph and a forecast table. refresh() chooses
 * the spot and asks the server for it; the answer replaces spot_, and the table, title and star
 * button are redrawn from that. Appearing starts two timers, the observers and the dashboard's
 * forecast load; disappearing stops them. A page with overrideActiveSpot_ set keeps the point it
 * was given and sends no spot request. Opening rows and the alert form is left to
 * StationPageActions.
 */
#include "Classes/station/StationDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "Classes/alerts/KRAlertViewController.h"
#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/SpotSaveReport.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"
#include "Classes/server/KRAPIGetModelDataBySpot.h"
#include "Classes/server/KRAPIProfileAddSpotToProfileRequest.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRModelData.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/SaveInFlight.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/KRUtility.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/station/KRGraphLegendViewController.h"
#include "Classes/station/ModelDataInfoTableCell.h"
#include "Classes/station/SharedStationPage.h"
#include "Classes/station/SpotForecastRequests.h"
#include "Classes/station/StationCellSupport.h"
#include "Classes/station/StationForecastTableCell.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "Classes/station/StationGeneralInfoGraphTableCell.h"
#include "Classes/station/StationGeneralInfoTableCell.h"
#include "Classes/station/StationPageActions.h"
#include "Classes/station/TideScreensHost.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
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

// Anyone posting this name makes the page ask the server again. It is heard from viewWillAppear()
// until stopObserving() runs.
constexpr const char* kStationRefreshNotification = "UpdateStationDetailIfApplicable";
constexpr const char* kSpotNotFoundTitle = "Spot not found";
constexpr const char* kSpotLoadFailedText = "The station could not be loaded.";
constexpr const char* kSpotLoadingTitle = "Loading...";

bool stationPageIsLandscape() {
    return fnd::Device::isLandscape(fnd::Device::statusBarOrientation());
}

// A page presented over the side-menu container has the banner laid out
// over itself, loaded anew each time.
void askForOwnBanner(const std::shared_ptr<ui::ViewController>& page) {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
        app->dfpGetAdBanner(false, page, true);
    }
}

// The type compared as the 32-bit value the map writes for a forecast-map point.
bool stationIsForecastMapPoint(const KRSpot& spot) {
    return static_cast<std::int32_t>(spot.type()) == StationDetailViewController::kForecastMapPointType;
}

// Nowcast points and user-defined spots count as virtual. offersNowcast() uses this to decide
// whether the top row leads to the nowcast map.
bool stationIsVirtual(const KRSpot& spot) {
    return spot.type() == KRSpot::NowcastPoint || spot.type() == KRSpot::UserDefinedSpot;
}

// Turns a stored setting into text whatever its type: an absent or JSON null value gives an empty
// string, a value fnd::textValue can read is returned as that text, and whatever it declines is
// written out as JSON. Callers can therefore compare or escape the result without testing for a
// missing setting first.
std::string stationSettingText(std::string_view key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    if (!value || value->is_null()) {
        return {};
    }
    if (const auto text = fnd::textValue(*value)) {
        return *text;
    }
    return value->dump();
}

} // namespace

StationDetailViewController::StationDetailViewController(fnd::Passkey key, ui::TableViewStyle style)
    : PullRefreshTableViewController(key, style) {}

// Covers a page that is destroyed without having disappeared first: the timers and observers end
// here as well. A request still under way is told to forget its delegate, so its answer does not
// go looking for this page.
StationDetailViewController::~StationDetailViewController() {
    stopTimers();
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    if (spotRequest_) {
        spotRequest_->clearDelegate();
    }
}

std::shared_ptr<StationDetailViewController>
StationDetailViewController::initWithNibName(std::string nibName) {
    auto page = fnd::make<StationDetailViewController>(ui::TableViewStyle::Plain);
    page->setInterfaceFileName(std::move(nibName));
    return page;
}

std::shared_ptr<StationDetailViewController>
StationDetailViewController::initWithStyle(ui::TableViewStyle style) {
    auto page = fnd::make<StationDetailViewController>(style);
    page->view()->setBackgroundColor(gfx::Color::clearColor());
    return page;
}

std::string StationDetailViewController::className() const {
    return "StationDetailViewController";
}

// Gives null without an application delegate, and also when the shared page is of another class,
// because the cast then fails. Callers have to test the result.
std::shared_ptr<StationDetailViewController> StationDetailViewController::sharedStationPage() {
    if (!AppDelegate::sharedDelegate()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<StationDetailViewController>(SharedStationPage::page());
}

// Needs the page to be owned by a shared_ptr already, so it cannot be used in the constructor or
// the destructor. Callbacks in this class take a weak pointer made from it and lock that when they
// run, which keeps them from prolonging the page's life.
std::shared_ptr<StationDetailViewController> StationDetailViewController::self() {
    return std::static_pointer_cast<StationDetailViewController>(shared_from_this());
}

std::shared_ptr<KRSpot> StationDetailViewController::applicationCurrentSpot() {
    const auto app = AppDelegate::sharedDelegate();
    return app ? app->currentSpot() : nullptr;
}

ui::InterfaceOrientationMask StationDetailViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

// ---- life cycle -----------------------------------------------------------------------

void StationDetailViewController::viewDidLoad() {
    PullRefreshTableViewController::viewDidLoad();
    // The map's Customize form has nothing to act on while the page shows.
    OptionsMenuBuilder::installNoOptionsMenu();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    const auto table = tableView();
    table->setBackgroundColor(KRRowStyle::backgroundTile());
    table->setSeparatorColor(gfx::Color::withWhite(26 / 255.0, 1));
    KRRowStyle::removeSeparatorInsets(*table);
    graphLegendText_ = KRGraphLegendViewController::legendText(true);

    // A forecast-map point keeps the point the map handed over; every other
    // page shows the application's current spot.
    if (!overrideActiveSpot_) {
        if (auto current = applicationCurrentSpot()) {
            spot_ = std::move(current);
        } else {
            fnd::Log::warning("Exception: no current spot to show");
        }
    }
    showSpotTitle();

    // The button is made even for a spot without a server id. The appearance update returns early
    // without a button, and viewDidAppear() may still put this one into the navigation bar once
    // the page has a spot with an id.
    addToProfileAndAlertsButton_ = fnd::make<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 0, 44, 44));
    addToProfileAndAlertsButton_->setBackgroundColor(gfx::Color::clearColor());
    if (spotHasServerId()) {
        installStarButton();
    }
    if (isModal()) {
        // The page owns its navigation item, which owns the button and this handler. A strong
        // pointer captured here would close that ring and keep the page alive after it is
        // dismissed.
        std::weak_ptr<StationDetailViewController> weakSelf = self();
        navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle(
            "Done", ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
                if (const auto page = weakSelf.lock()) {
                    page->done();
                }
            }));
    }
    updateAddToProfileAndAlertsButtonAppearance(false);
    // Leaves 100 points below the last row so that it can be scrolled clear of the bottom edge.
    // menuStateEventOccurred() sets the same value again in portrait and a larger one in
    // landscape.
    table->setContentInset({0, 0, 100, 0});
}

void StationDetailViewController::viewWillAppear(bool animated) {
    // Has to come before viewDidAppear(), whose refresh() reads the application's current spot.
    // Otherwise a page coming back from under another screen would load that screen's spot instead
    // of its own.
    takeBackOwnSpot();
    PullRefreshTableViewController::viewWillAppear(animated);
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<StationDetailViewController> weakSelf = self();
    center.addObserver(this, kStationRefreshNotification, [weakSelf](const fnd::Notification& notification) {
        if (const auto page = weakSelf.lock()) {
            page->receiveRefreshNotification(notification);
        }
    });
    // The forecast requests ask for the page's model settings through this notification. The
    // values are read when it arrives, not when the observer is added, and a page without a spot
    // answers with spot id 0.
    center.addObserver(this, SpotForecastRequests::kDetailPageNotification,
                       [weakSelf](const fnd::Notification& notification) {
                           if (const auto page = weakSelf.lock()) {
                               SpotForecastRequests::pushSettingsWhenAsked(
                                   notification, *page, page->selectedModelID(), page->availableModelIds(),
                                   page->availableModels(), page->spot_ ? page->spot_->spotID() : 0);
                           }
                       });
}

void StationDetailViewController::viewDidAppear(bool animated) {
    PullRefreshTableViewController::viewDidAppear(animated);
    // Ends timers left from an earlier appearance before new ones are stored. Assigning over a
    // running timer would lose the handle needed to invalidate it, and it would go on firing
    // beside the new one.
    stopTimers();
    std::weak_ptr<StationDetailViewController> weakSelf = self();
    auto& loop = fnd::MainLoop::main();
    // Once a second the top row is brought up to date from the spot already held, so that the age
    // of the reading moves on between server answers. Nothing is requested here; that is the
    // second timer's work.
    timer_ = loop.scheduleRepeating(1, [weakSelf] {
        if (const auto page = weakSelf.lock()) {
            page->refreshTopRow();
        }
    });
    // A stored lifetime outside the known ones gives 0, which would fire
    // the timer without pause.
    const std::int64_t lifetime = KRAPI::sharedKRAPI()->secondsToCache();
    // The cache lifetime sets the pace of the server refreshes: a lifetime of 300 refreshes every
    // 300 seconds, while 0 or a negative number takes the minimum interval.
    const double interval = lifetime > 0 ? static_cast<double>(lifetime) : kMinimumRefreshInterval;
    timer1_ = loop.scheduleRepeating(interval, [weakSelf] {
        if (const auto page = weakSelf.lock()) {
            page->refreshDataViaTimer();
        }
    });
    shrinkTableViewForAd();
    if (showsDashboard()) {
        requestDashboardModels();
    }
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/spot_details", std::string("velmora")));
    }
    // Asks on each appearance and not just the first, since the application's current spot may
    // have changed while the page was off screen.
    refresh();
    askForBanner();
    fnd::NotificationCenter::defaultCenter().addObserver(this, kit::SideMenuContainer::kStateNotification,
                                                         [weakSelf](const fnd::Notification& notification) {
                                                             if (const auto page = weakSelf.lock()) {
                                                                 page->menuStateEventOccurred(notification);
                                                             }
                                                         });
    fnd::NotificationCenter::defaultCenter().addObserver(this, AdvertisingColumn::kChangedNotification,
                                                         [weakSelf](const fnd::Notification&) {
                                                             if (const auto page = weakSelf.lock()) {
                                                                 page->shrinkTableViewForAd();
                                                             }
                                                         });
    // Allows one tracking event per appearance. The first opening of the side menu sets the flag,
    // and later openings send nothing until the page appears again.
    eventLogged_ = false;
    if (spotHasServerId()) {
        installStarButton();
    }
}

void StationDetailViewController::viewWillDisappear(bool animated) {
    // Recorded now for takeBackOwnSpot(), because by the time the page returns the covering screen
    // may be gone and the difference from a plain pop can no longer be seen.
    returnsFromUnderPresentation_ = isCoveredByPresentation();
    PullRefreshTableViewController::viewWillDisappear(animated);
    stopTimers();
    stopObserving();
    dropDashboardRequests();
}

void StationDetailViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    // The cells are laid out for the view's width when they are filled, so after a rotation the
    // table is refitted first and then reloaded. The banner is asked for again as well.
    PullRefreshTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    shrinkTableViewForAd();
    askForBanner();
    tableView()->reloadData();
    adjustControlPlacement();
}

// A screen presented over the whole hierarchy the page stands in, rather
// than a pop or an opener taking the page elsewhere.
bool StationDetailViewController::isCoveredByPresentation() const {
    // Climbs to the outermost parent and asks that one, since a screen covering the whole
    // hierarchy is presented from there. A page without a parent asks itself. A presented screen
    // that is already being dismissed does not count as covering.
    std::shared_ptr<ui::ViewController> top;
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        top = parent;
    }
    const auto presented = top ? top->presentedViewController() : presentedViewController();
    return presented && !presented->isBeingDismissed();
}

// Openers make their spot the current spot before they show the page; a
// screen presented over it (another spot's page from an address, say) may
// have made another spot current meanwhile. Uncovered, the page shows its
// own spot again, and that is the current spot once more, for whatever it
// opens from there.
void StationDetailViewController::takeBackOwnSpot() {
    // The exchange stands first in the condition so that the flag is cleared even when a later
    // test returns early; each covering is thus answered at most once. A forecast-map point is
    // left out because it was handed to the page and is not taken from the application's current
    // spot.
    if (!std::exchange(returnsFromUnderPresentation_, false) || overrideActiveSpot_ || !spot_) {
        return;
    }
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setCurrentSpot(spot_);
        app->setCurrentSpotId(static_cast<std::int64_t>(spot_->spotID()));
    }
}

// May be called any number of times: a timer that was stopped is also reset, so the next call
// finds nothing to invalidate. Appearing, disappearing and the destructor all rely on this.
void StationDetailViewController::stopTimers() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (timer1_) {
        timer1_->invalidate();
        timer1_.reset();
    }
}

// Removes everything registered under this page's pointer, both what viewWillAppear() added and
// what viewDidAppear() added. That is why each of them registers its observers anew every time.
void StationDetailViewController::stopObserving() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- refreshing -----------------------------------------------------------------------

void StationDetailViewController::showSpotTitle() {
    setTitle(spot_ ? spot_->name().value_or(std::string()) : std::string());
}

// Either id is enough: a spot with spot id 0 and favourite id 12 qualifies, one with both at 0
// does not. Forecast-map points are excluded whatever their ids. The star button is installed only
// for spots that pass this test.
bool StationDetailViewController::spotHasServerId() const {
    return spot_ && !stationIsForecastMapPoint(*spot_) && (spot_->spotID() != 0 || spot_->favSpotID() != 0);
}

// Takes one of three ways. A page with a handed-over point, or one whose current spot is a
// forecast-map point, is redrawn from what it holds and finishes at once. Any other spot is asked
// for from the server, and the pull-to-refresh indicator then stays until the answer or failure
// handler calls stopLoading(). Without any spot the refresh simply ends.
void StationDetailViewController::refresh() {
    // A forecast-map point stays the point the map handed over.
    if (overrideActiveSpot_) {
        showSpotTitle();
        if (isViewLoaded()) {
            tableView()->reloadData();
        }
        stopLoading();
        return;
    }
    auto current = applicationCurrentSpot();
    if (!current) {
        fnd::Log::warning("Exception: no current spot to show");
        // Without a current spot in the application the page refreshes the one it already shows,
        // so a timer refresh does not empty it.
        current = spot_;
    }
    if (current && stationIsForecastMapPoint(*current)) {
        spot_ = current;
        showSpotTitle();
        if (isViewLoaded()) {
            tableView()->reloadData();
        }
        stopLoading();
        adjustControlPlacement();
        return;
    }
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    if (spotRequest_) {
        // At most one spot request counts at a time. The older one is cut off from the page before
        // it is released, so a late answer does not replace what the newer one brings;
        // spotSetRequestSucceeded() compares the request once more for the same reason.
        spotRequest_->clearDelegate();
        spotRequest_.reset();
    }
    if (!current) {
        stopLoading();
        adjustControlPlacement();
        return;
    }
    KRAPISpotGetSpotSetByListRequest::SpotListEntries entries;
    // A spot with an id is sent as the spot itself. One with neither id can be named only by its
    // position, as latitude and longitude joined by a colon: 52.5 and 4.25 become
    // "52.500000:4.250000".
    if (current->spotID() != 0 || current->favSpotID() != 0) {
        entries.emplace_back(current);
    } else {
        const auto coordinate = current->coordinate();
        entries.emplace_back(fnd::format("%f:%f", coordinate.latitude, coordinate.longitude));
    }
    spotRequest_ = KRAPISpotGetSpotSetByListRequest::requestWithSpotList(std::move(entries), self());
    // True when the page already shows the requested spot by name, which needs both ids to match.
    // The title on screen is then right and stays, even if the application's copy of the spot has
    // no name yet.
    const bool showsAskedSpot = spot_ && spot_->name() && spot_->spotID() == current->spotID() &&
                                spot_->favSpotID() == current->favSpotID();
    if (!current->name() && !showsAskedSpot) {
        // Nothing of the spot asked for is known yet (an address from
        // another application names only its id): the page says it loads.
        setTitle(fnd::LocalizedStrings::localizedString(kSpotLoadingTitle));
    }
    adjustControlPlacement();
}

// Runs every second from the first timer, so it does as little as it can. The dashboard changes
// just the time label of its graph cell, because reloading that row would fill the whole graph
// cell again; the plain page reloads row 0 without animation.
void StationDetailViewController::refreshTopRow() {
    if (!isViewLoaded()) {
        return;
    }
    const auto table = tableView();
    if (isDashboard_) {
        // The cast gives null both before the graph row has been built and for a cell of another
        // class, so a tick that comes early does nothing.
        if (auto cell = std::dynamic_pointer_cast<StationGeneralInfoGraphTableCell>(dashboardGraphCell_)) {
            cell->updateTimeLabel(spot_);
        }
        return;
    }
    if (table->numberOfRowsInSection(0) > 0) {
        table->reloadRowsAtIndexPaths({ui::IndexPath::forRow(0, 0)}, ui::TableViewRowAnimation::None);
    }
}

void StationDetailViewController::refreshDataViaTimer() {
    refresh();
}

void StationDetailViewController::receiveRefreshNotification(const fnd::Notification&) {
    refresh();
}

void StationDetailViewController::menuStateEventOccurred(const fnd::Notification& notification) {
    // The key is looked for before it is read, because reading a missing key from a constant JSON
    // object is undefined. A notification without a usable event type counts as -1.
    const std::int64_t eventType =
        notification.userInfo.is_object() &&
                notification.userInfo.contains(kit::SideMenuContainer::kEventTypeKey)
            ? fnd::integerValue(notification.userInfo[kit::SideMenuContainer::kEventTypeKey], -1)
            : -1;
    if (isViewLoaded()) {
        tableView()->setContentInset({0, 0, stationPageIsLandscape() ? 350.0 : 100.0, 0});
    }
    if (eventType == static_cast<std::int64_t>(kit::SideMenuEvent::MenuDidOpen) && !eventLogged_) {
        eventLogged_ = true;
        // The spot is taken here, on the main thread; the worker only sends.
        if (const auto spot = spot_) {
            // The send waits for the server's answer, so it runs on a worker to keep the main
            // thread free. The captured shared pointer keeps this spot alive even if an answer
            // replaces spot_ in the meantime.
            fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default).async([spot] {
                sendTrackingEvent(*spot);
            });
        }
    }
    if (eventType == static_cast<std::int64_t>(kit::SideMenuEvent::MenuWillOpen) && overrideActiveSpot_) {
        showSpotTitle();
        if (isViewLoaded()) {
            tableView()->reloadData();
        }
    }
}

// Handles the answer to the request refresh() sent last. An unreadable reply leaves the old spot
// and rows in place under a message; a readable one replaces spot_, and everything shown is then
// rebuilt from it, including the case of no spot at all.
void StationDetailViewController::spotSetRequestSucceeded(KRAPISpotRequest& request) {
    if (&request != spotRequest_.get()) {
        // An earlier refresh, possibly of another spot.
        return;
    }
    // Dropping the pointer marks the page as having no request under way. The reply is still read
    // through the reference below, so whoever calls this must keep the request alive until the
    // method returns.
    spotRequest_.reset();
    if (request.isFailedReply()) {
        // A reply that could not be read says nothing about the spot: keep it.
        showLoadFailure(fnd::format("unusable spot reply, status %ld", request.statusCode()));
        stopLoading();
        return;
    }
    hideLoadFailure();
    askForBanner();
    const auto& spots = request.receivedSpots();
    // One entry was asked for, so the first spot of the reply is taken. An empty list sets spot_
    // to null, which the code below has to allow for.
    spot_ = spots.empty() ? nullptr : spots.front();
    // The dashboard keeps pointers to its two special cells, and what they hold belongs to the
    // previous answer. They are emptied before the reload fills the rows again from the new spot.
    if (isDashboard_) {
        if (auto cell = std::dynamic_pointer_cast<StationGeneralInfoGraphTableCell>(dashboardGraphCell_)) {
            cell->releaseOldImages();
        }
        if (dashboardForecastCell_) {
            dashboardForecastCell_->cleanupForecastTableCell();
        }
    }
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
    stopLoading();
    // Comes before the not-found title because it sets an empty title when there is no spot; in
    // the other order it would wipe that message.
    showSpotTitle();
    if (!spot_) {
        // An address from another application may name a spot the server
        // does not know: say so rather than show an empty page.
        setTitle(fnd::LocalizedStrings::localizedString(kSpotNotFoundTitle));
    }
    updateAddToProfileAndAlertsButtonAppearance(false);
    adjustControlPlacement();
}

void StationDetailViewController::spotSetRequestFailed() {
    spotRequest_.reset();
    showLoadFailure("spot request failed");
    stopLoading();
}

// The rows stay as they were, usable, under the message.
void StationDetailViewController::showLoadFailure(const std::string& why) {
    fnd::Log::warning("spot page: " + why);
    if (!isViewLoaded()) {
        return;
    }
    // refresh() may have put the loading text in the title. Since no answer will replace it now,
    // the name of the spot still held is put back.
    showSpotTitle();
    std::weak_ptr<StationDetailViewController> weakSelf = self();
    // Retry takes the message away before it asks again, so a second failure shows it afresh.
    // loadFailureView_ is shared with hideLoadFailure(), which uses it to find the view to remove.
    KRLoadFailureView::showAboveRows(loadFailureView_, *tableView(),
                                     fnd::LocalizedStrings::localizedString(kSpotLoadFailedText), [weakSelf] {
                                         if (const auto page = weakSelf.lock()) {
                                             page->hideLoadFailure();
                                             page->refresh();
                                         }
                                     });
}

void StationDetailViewController::hideLoadFailure() {
    if (isViewLoaded()) {
        KRLoadFailureView::removeFromTable(loadFailureView_, *tableView());
    }
}

// Redraws from the spot already held, without asking the server for it; refresh() is the one that
// fetches. The cleared cache means that later requests start afresh.
void StationDetailViewController::refreshData() {
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    tableView()->reloadData();
    adjustControlPlacement();
}

// ---- star and alert button --------------------------------------------------------------

void StationDetailViewController::installStarButton() {
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(addToProfileAndAlertsButton_));
}

// Gives the one button its current role: adding the spot to the favourites, or adding an alert
// once it is a favourite. The picture, the spoken label and the action are changed together so
// that they agree.
void StationDetailViewController::updateAddToProfileAndAlertsButtonAppearance(bool animated) {
    if (!addToProfileAndAlertsButton_) {
        return;
    }
    // Read once: for a guest it decodes the device's stored list.
    const bool favorite = spotIsFavorite();
    const auto change = [this, favorite] {
        const auto& button = addToProfileAndAlertsButton_;
        // The same button is used again for both roles. Without removing the old targets a tap
        // would run the earlier action as well as the new one, and each update would add another.
        button->removeAllTargets();
        std::weak_ptr<StationDetailViewController> weakSelf = self();
        if (favorite) {
            button->addTarget(
                [weakSelf](ui::Control&) {
                    if (const auto page = weakSelf.lock()) {
                        page->showAddAlert();
                    }
                },
                ui::ControlEvent::TouchUpInside);
            button->setImage(gfx::Image::named("nav_button_alert_add.png"));
            button->setAccessibilityLabel("Add Alert");
        } else {
            button->addTarget(
                [weakSelf](ui::Control&) {
                    if (const auto page = weakSelf.lock()) {
                        page->addSpotToActiveProfile();
                    }
                },
                ui::ControlEvent::TouchUpInside);
            button->setImage(gfx::Image::named("nav_button_favorite_add.png"));
            button->setAccessibilityLabel("Add to Favorites");
        }
    };
    if (!animated) {
        change();
        return;
    }
    ui::AnimationOptions options;
    options.curve = ui::AnimationCurve::EaseOut;
    options.label = favorite ? "flipFromRight" : "flipFromLeft";
    ui::Animator::shared().animate(1.0, options, change, {});
}

// A spot is a favourite when the server marked it so or, at access level 0, when the list stored
// on the device contains it. Signed-in users are judged by the server's mark alone.
bool StationDetailViewController::spotIsFavorite() const {
    if (!spot_) {
        return false;
    }
    return spot_->isFavorite() ||
           (KRAPI::sharedKRAPI()->accessLevel() == 0 && KRAPIProfileLocalSpots::contains(*spot_));
}

void StationDetailViewController::addSpotToActiveProfile() {
    // The star stays until the refresh after the answer: a second tap
    // before the answer would add the spot again.
    const auto save =
        spot_ && !spotIsFavorite() ? SaveInFlight::begin(SaveInFlight::spotKey(*spot_)) : nullptr;
    // Without a save to go on with, because there is no spot, it is a favourite already or
    // SaveInFlight gives none, nothing is sent and just the button is redrawn.
    if (save) {
        const auto request = KRAPIProfileAddSpotToProfileRequest::requestWithSpot(
            spot_, KRAPI::sharedKRAPI()->activeProfile());
        // The refresh must not overtake the add on the facade's queue, or it
        // shows the spot not yet a favourite.
        std::weak_ptr<StationDetailViewController> weakSelf = self();
        // Serves success and failure alike. The save is ended before anything else, so the spot
        // can be tried again whatever the reply was, and both outcomes finish with a refresh. The
        // refusal message does not depend on the page, which may have gone by then.
        const auto refreshAfterAdd = [weakSelf, save](net::HttpRequest& answered) {
            save->end();
            // A refusal leaves the star as it was, and the rider is told so
            // as the map's Save Spot tells it.
            auto* reply = dynamic_cast<KRAPIJSONRequest*>(&answered);
            // An answered request is not yet an accepted one: the reply carries its own status.
            // That is why it is tested here, even when this runs as the success handler, and a
            // reply of another class counts as refused.
            if (!reply || reply->statusCode() != KRAPIJSONRequest::kStatusSuccess) {
                SpotSaveReport::show(false);
            }
            if (const auto page = weakSelf.lock()) {
                KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
                page->refresh();
            }
        };
        if (request) {
            request->setOnSuccess(refreshAfterAdd);
            request->setOnFailure(refreshAfterAdd);
        } else {
            KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
            refresh();
        }
    }
    updateAddToProfileAndAlertsButtonAppearance(true);
}

// Opens the alert form when the access level is not 0 and the stored user name is not "Guest".
// Failing either test brings up the sign-in prompt instead.
void StationDetailViewController::showAddAlert() {
    const auto api = KRAPI::sharedKRAPI();
    if (api->accessLevel() != 0 && stationSettingText("credentials_username") != "Guest") {
        StationPageActions::current()->showAddAlert(*this);
        return;
    }
    auto prompt = fnd::make<ui::AlertView>(
        "", fnd::LocalizedStrings::localizedString("Please sign in to use this feature."),
        std::weak_ptr<ui::AlertViewDelegate>(self()), fnd::LocalizedStrings::localizedString("Cancel"),
        std::vector<std::string>{fnd::LocalizedStrings::localizedString("Sign In")});
    // The page is the prompt's delegate, and the answer comes back through
    // alertViewClickedButtonAtIndex(). The tag tells that method which alert was answered.
    prompt->setTag(kSignInAlertTag);
    prompt->show();
}

void StationDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Index 1 is Sign In, the one button after Cancel. Alerts with another tag and any other
    // button are ignored.
    if (alertView.tag() != kSignInAlertTag || buttonIndex != 1) {
        return;
    }
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->showSignInView();
    }
}

// ---- dashboard's forecast table -----------------------------------------------------------

bool StationDetailViewController::showsDashboard() const {
    return isDashboard_ && fnd::Device::isTablet();
}

// Starts loading the dashboard's forecast. An earlier failure is cleared from the row first, so
// the message goes as soon as a new attempt begins. If the page holds no spot, the application's
// current one is used.
void StationDetailViewController::requestDashboardModels() {
    dashboardForecastFailed_ = false;
    showDashboardForecastState();
    const auto spot = spot_ ? spot_ : applicationCurrentSpot();
    if (!spot) {
        return;
    }
    // The hooks are set before the load starts, so an answer finds them in place: the first is
    // told of the models at the spot, the second receives the forecast steps and the third hears
    // of a failure.
    dashboardLoad_->setHooksOf(self(), &StationDetailViewController::showDashboardModelsAtSpot,
                               &StationDetailViewController::showDashboardSteps,
                               &StationDetailViewController::showDashboardForecastFailure);
    dashboardLoad_->start(spot, spot->type() == KRSpot::UserDefinedSpot);
}

void StationDetailViewController::dropDashboardRequests() {
    dashboardLoad_->cancel();
}

// As on the forecast table screen: no model listed takes the steps of an
// earlier answer away and says so; models listed keep the settings button
// working whatever becomes of their steps.
void StationDetailViewController::showDashboardModelsAtSpot() {
    using Models = StationForecastTableCell::ModelsAtSpot;
    modelsAtSpot_ = availableModelIds().empty() ? Models::NoneListed : Models::Listed;
    // Row 1 holds the forecast and exists only when the table has at least two rows. Reloading a
    // row the table does not have is an error, so this is tested before each reload of it.
    const bool rowShown = isViewLoaded() && tableView()->numberOfRowsInSection(0) > 1;
    // The steps and the row height are reset before the reload, because the table reads both while
    // it rebuilds the row. If no steps were held there is nothing to take away, and it is enough
    // to tell the cell below.
    if (modelsAtSpot_ == Models::NoneListed && !rawModelData_.empty()) {
        rawModelData_.clear();
        modelDataRowHeight_ = kDashboardForecastRowHeight;
        if (dashboardForecastCell_) {
            dashboardForecastCell_->cleanupForecastTableCell();
        }
        if (rowShown) {
            tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(1, 0)},
                                                ui::TableViewRowAnimation::Fade);
        }
        return;
    }
    if (dashboardForecastCell_) {
        dashboardForecastCell_->setModelsAtSpot(modelsAtSpot_);
    }
}

void StationDetailViewController::showDashboardSteps(KRAPIGetModelDataBySpot& request) {
    if (dashboardForecastCell_) {
        dashboardForecastCell_->cleanupForecastTableCell();
    }
    const auto defaults = KRAPI::userDefaults();
    const bool advanced = defaults && defaults->integerForKey("modelViewParams") == 1;
    if (const auto& steps = request.modelDataArray()) {
        rawModelData_ = *steps;
        // Each named step overwrites the setting, so the last one decides: steps named A, A and B
        // leave B as the current model. Steps without a name change nothing.
        for (const auto& step : rawModelData_) {
            if (step->modelName() && defaults) {
                defaults->setObject("currentModelName", *step->modelName());
            }
        }
        // The height has to be known before row 1 is reloaded, since
        // tableViewHeightForRowAtIndexPath() returns this stored value. It depends on the steps
        // and on whether the advanced view is chosen.
        modelDataRowHeight_ = SpotForecastRequests::rowHeight(rawModelData_, advanced);
        if (defaults) {
            defaults->synchronize();
        }
        if (isViewLoaded() && tableView()->numberOfRowsInSection(0) > 1) {
            tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(1, 0)},
                                                ui::TableViewRowAnimation::Fade);
        }
    }
    adjustControlPlacement();
}

// The dashboard's row has no room for the message beside a table: the
// message and Retry take the table's place.
void StationDetailViewController::showDashboardForecastFailure(
    [[maybe_unused]] SpotForecastLoad::Failure failure) {
    fnd::Log::warning("dashboard: the forecast could not be loaded");
    // Set before the row is reloaded: dashboardCell() calls showDashboardForecastState() while it
    // builds row 1, and that reads this flag to decide between table and message.
    dashboardForecastFailed_ = true;
    rawModelData_.clear();
    modelDataRowHeight_ = kDashboardForecastRowHeight;
    if (dashboardForecastCell_) {
        dashboardForecastCell_->cleanupForecastTableCell();
    }
    if (isViewLoaded() && tableView()->numberOfRowsInSection(0) > 1) {
        tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(1, 0)}, ui::TableViewRowAnimation::Fade);
    }
    adjustControlPlacement();
}

// Puts the stored failure state on the forecast cell. It runs when a load begins and whenever the
// row is built, so a cell that is filled again still shows the message and Retry. Without a cell
// it does nothing, and the state waits in the flag.
void StationDetailViewController::showDashboardForecastState() {
    if (!dashboardForecastCell_) {
        return;
    }
    if (!dashboardForecastFailed_) {
        dashboardForecastCell_->setLoadFailure(nullptr);
        return;
    }
    std::weak_ptr<StationDetailViewController> weakSelf = self();
    dashboardForecastCell_->setLoadFailure([weakSelf] {
        if (const auto page = weakSelf.lock()) {
            // A request that has run is not sent again.
            page->dropDashboardRequests();
            page->requestDashboardModels();
        }
    });
}

// ---- tracking ---------------------------------------------------------------------------

std::string StationDetailViewController::trackingEventAddress(const KRSpot& spot) {
    const auto coordinate = spot.coordinate();
    // Each value is escaped once: the stored token and activity may hold
    // characters that would otherwise end or add query fields.
    return fnd::AppConfig::serverBaseAddress() + "krengine/rest/common/addTrackingEvent?" +
           fnd::UrlEscape::buildQuery({{"tl_token", stationSettingText("tl_token")},
                                       {"event", "spotdetail"},
                                       {"activity", stationSettingText("primaryActivity")},
                                       {"spot_id", std::to_string(spot.spotID())},
                                       {"fav_spot_id", std::to_string(spot.favSpotID())},
                                       {"lat", fnd::format("%f", coordinate.latitude)},
                                       {"lon", fnd::format("%f", coordinate.longitude)}});
}

// Sends on the calling thread and waits for the answer, unlike the side-menu handler, which hands
// the same work to a worker. Without a spot nothing is sent and the result is empty.
std::string StationDetailViewController::trackSpotDetailEvent() {
    return spot_ ? sendTrackingEvent(*spot_) : std::string();
}

// Uses only the spot passed in and no member of the page, so it can run on a worker after the page
// has gone. The status is logged and not acted on; the address is returned whether or not the
// server accepted the event.
std::string StationDetailViewController::sendTrackingEvent(const KRSpot& spot) {
    const std::string address = trackingEventAddress(spot);
    // The console redacts the token.
    fnd::Log::info("spot detail tracking: " + address);
    const auto result = net::HttpClient::get(address);
    fnd::Log::info(fnd::format("spot detail tracking answered %d", result.statusCode));
    return address;
}

// ---- layout -----------------------------------------------------------------------------

// The page takes the width of where it is shown: the whole screen on its
// own, less the advertising column while that shows, or the map's
// right-hand panel, which the column leaves while the panel is open.
void StationDetailViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    const auto holder = table->superview();
    if (!showsInSidePanel() || !holder) {
        AdvertisingColumn::fitBeside(*table, holder.get());
        return;
    }
    // In the side panel the table keeps its origin and reaches to the holder's right-hand width
    // and bottom edge. With a holder 1004 points high and the table starting at 44, the height
    // becomes 960. The lower limit of 0 prevents a negative height when the table starts below the
    // holder.
    const gfx::Rect frame = table->frame();
    table->setFrame(
        {frame.origin, {holder->bounds().width(), std::max(0.0, holder->bounds().height() - frame.minY())}});
}

// The dashboard, or a page an address opened, is presented over the
// side-menu container: the container's banner would lie under it, and the
// column beside the page would stand empty.
void StationDetailViewController::askForBanner() {
    if (showsDashboard() || isModal()) {
        askForOwnBanner(self());
    } else {
        KRApplicationServices::current()->dfpGetAdBanner();
    }
}

// Walks up the parents while remembering the controller it came from. At the side-menu container
// that child is either the centre controller, which means the page is on its own, or a side panel.
// Without a container above it the page is not in a panel.
bool StationDetailViewController::showsInSidePanel() const {
    std::shared_ptr<const ui::ViewController> child = shared_from_this();
    for (auto parent = parentViewController(); parent;
         child = parent, parent = parent->parentViewController()) {
        if (const auto container = std::dynamic_pointer_cast<kit::SideMenuContainer>(parent)) {
            return container->centerViewController() != child;
        }
    }
    return false;
}

void StationDetailViewController::done() {
    dismissViewController(false);
}

// Measures the text as a bold 13-point label wrapped to the view's width. The limit of 10000
// points applies to the measuring and to the result, so very long text cannot give a larger
// height.
double StationDetailViewController::getLabelHeightForIndex(const std::string& text) {
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystemFont(13);
    style.numberOfLines = 0;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    const double height = gfx::TextLayout::measure(text, style, {view()->frame().size.width, 10000}).height;
    return std::min(height, 10000.0);
}

// Builds the spot's latest reading as text, one part per kind of value. Parts are prepared
// separately and stay empty when their value is missing; the final format joins them in a fixed
// order. Without an observation the whole text is empty.
std::string StationDetailViewController::generateStackedObsStringForSpot(const KRSpot& spot) {
    const auto& observation = spot.observation();
    if (!observation) {
        return {};
    }
    const auto api = KRAPI::sharedKRAPI();
    const auto unitIndex = [&api](std::string_view key) { return api->unitSettingIndex(key); };
    const std::string speedUnit = api->speedUnitAbbreviationOf(unitIndex("units_wind_speed"));
    const std::string temperatureUnit = api->temperatureUnitAbbreviationOf(unitIndex("units_temperature"));
    // Server numbers that no whole number holds read as missing ones.
    const auto whole = [](std::optional<double> value) {
        return value ? fnd::WholeNumber::towardZero(*value) : std::nullopt;
    };
    std::string wind;
    const auto averageInMPS = observation->averageInMPS();
    // The average is rounded while the direction is cut towards zero: an average of 7.5 at 271.9
    // degrees prints as 8 and 271. A missing average leaves out the whole line, whereas a missing
    // direction prints as 0.
    if (const auto average = averageInMPS ? StationCellSupport::roundHalfUp(*averageInMPS) : std::nullopt) {
        wind = fnd::format("%d %@ %@ (%d°)\r\n", *average, speedUnit,
                           observation->directionString().value_or(std::string()),
                           whole(observation->directionInDegree()).value_or(0));
    }
    const auto lull = whole(observation->lullInMPS());
    const auto gust = whole(observation->gustInMPS());
    // The heading appears when either value is there. A lull of 5.2 with a gust of 12.9 reads as 5
    // to 12, because both are cut towards zero and not rounded.
    const std::string gusting = lull || gust ? "Gusting:  " : "";
    const std::string lullText = lull ? fnd::format("%d ", *lull) : "";
    const std::string gustText = gust ? fnd::format("to %d %@\r\n", *gust, speedUnit) : "";
    std::string air;
    if (const auto value = observation->airTemperatureInC()) {
        air = fnd::format("%@:  %.0f%@\r\n", fnd::LocalizedStrings::localizedString("Air Temperature"),
                          *value, temperatureUnit);
    }
    std::string water;
    if (const auto value = observation->waterTemperatureInC()) {
        water = fnd::format("%@:  %.0f%@\r\n", fnd::LocalizedStrings::localizedString("Water Temperature"),
                            *value, temperatureUnit);
    }
    std::string pressure;
    // The conversion to the chosen unit takes single precision, hence asFloat() on the way in and
    // the cast back for printing. No value after the conversion means no pressure line.
    if (const auto value = api->copyConvertFromPaToSettingsPressureValue(
            StationCellSupport::asFloat(observation->pressureInPa()))) {
        pressure = fnd::format("%@:  %.0f%@\r\n", fnd::LocalizedStrings::localizedString("Air Pressure"),
                               static_cast<double>(*value),
                               api->pressureUnitAbbreviationOf(unitIndex("units_pressure")));
    }
    std::string waves;
    const auto height = api->copyConvertFromMToSettingsWaveHeightValue(
        StationCellSupport::asFloat(observation->waveHeightInM()));
    // The wave line depends on the height alone. A height of 1.5 without a period is still shown,
    // with the period printed as 0.
    if (height) {
        waves = fnd::format("%@:  %.1f%@ @ %.0f%@\r\n", fnd::LocalizedStrings::localizedString("Waves"),
                            static_cast<double>(*height),
                            api->waveHeightUnitAbbreviationOf(unitIndex("units_wave_height")),
                            observation->wavePeriodInS().value_or(0), std::string("s"));
    }
    // The time line is written even when the time is unknown, which leaves an empty first line.
    // Any other part left empty above drops out of the text.
    return fnd::format("%@\r\n%@%@%@%@%@%@%@%@", observation->timestampString().value_or(std::string()), wind,
                       gusting, lullText, gustText, air, water, pressure, waves);
}

// ---- table ------------------------------------------------------------------------------

bool StationDetailViewController::offersNowcast() const {
    // The top row leads to the nowcast map when the map is not in that mode already and the
    // application's current spot is virtual. Without a map the mode is empty, which counts as not
    // being in nowcast mode. The spot tested is the application's, not the page's own spot_.
    const auto app = AppDelegate::sharedDelegate();
    const auto map = app ? app->mapSearchViewController() : nullptr;
    const std::string mode = map ? map->mode() : std::string();
    const auto current = applicationCurrentSpot();
    return mode != "nowcast" && current && stationIsVirtual(*current);
}

// Phones have rows 0 to 4. Tablets add row 5, which opens the dashboard, and the dashboard itself
// has four: graph, forecast, tides and metadata. The cell, height and selection methods have to
// agree with these numbers.
long StationDetailViewController::numberOfRows() const {
    if (!fnd::Device::isTablet()) {
        return 5;
    }
    return isDashboard_ ? 4 : 6;
}

long StationDetailViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 1;
}

long StationDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return numberOfRows();
}

double StationDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                     const ui::IndexPath& indexPath) {
    if (isDashboard_ && fnd::Device::isTablet()) {
        switch (indexPath.row) {
        case 0:
            return kDashboardGraphRowHeight;
        case 1:
            // The one height that changes while the page is shown: it follows the forecast steps
            // last received and goes back to the default when they are cleared.
            return modelDataRowHeight_;
        default:
            return kNavigationRowHeight;
        }
    }
    if (indexPath.row == 0) {
        return kTopRowHeight;
    }
    return indexPath.row == 5 ? kDashboardRowHeight : kNavigationRowHeight;
}

std::shared_ptr<ui::TableViewCell> StationDetailViewController::topRowCell(ui::TableView& tableView) {
    const gfx::Rect frame = view()->frame();
    // A handed-over point has no station reading to show, so its top row is filled from the model
    // data that came with it. Each kind of cell has its own identifier, so the two are not mixed
    // up when cells are reused.
    if (overrideActiveSpot_) {
        auto cell = std::dynamic_pointer_cast<ModelDataInfoTableCell>(
            tableView.dequeueReusableCellWithIdentifier(kModelDataCellIdentifier));
        if (!cell) {
            cell = ModelDataInfoTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                         kModelDataCellIdentifier);
        }
        cell->setFrame({});
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->setTableCell(modelData_, modelName_, modelTimeZone_, frame);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<StationGeneralInfoTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kGenInfoCellIdentifier));
    if (!cell) {
        cell = StationGeneralInfoTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                          kGenInfoCellIdentifier);
    }
    cell->setFrame({});
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // The last argument tells the cell whether the nowcast map is on offer.
    // tableViewDidSelectRowAtIndexPath() applies the same test, so what the row shows and what a
    // tap does stay in step.
    cell->setTableCell(spot_, frame, offersNowcast() ? 1 : 0);
    return cell;
}

std::shared_ptr<ui::TableViewCell> StationDetailViewController::navigationCell(ui::TableView& tableView,
                                                                               const std::string& text,
                                                                               const std::string& detail,
                                                                               const char* imageName) {
    // The rows that open other screens share one identifier, so fonts, colours and the arrow are
    // set once, when a cell is made. Whatever differs between rows must be set below on every
    // call, or it would be left over from the cell's earlier row.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kNavigationCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kNavigationCellIdentifier);
        cell->setBackgroundColor(gfx::Color::withWhite(41 / 255.0, 1));
        cell->setOpaque(true);
        const auto style = [](ui::Label& label, const char* font, double size) {
            label.setNumberOfLines(0);
            label.setLineBreakMode(gfx::LineBreakMode::WordWrap);
            label.setTextAlignment(gfx::TextAlignment::Left);
            label.setTextColor(gfx::Color::whiteColor());
            label.setFont(gfx::Font::named(font, size));
            label.setBackgroundColor(gfx::Color::clearColor());
        };
        style(*cell->textLabel(), "ProximaNova-Bold", 16);
        style(*cell->detailTextLabel(), "ProximaNova-Light", 11);
        cell->setAccessoryView(KRRowStyle::makeTableIndicator(0, 0));
    }
    // Cleared first because a reused cell may still carry another row's icon, and the dashboard's
    // rows pass no image to replace it.
    cell->imageView()->setImage(nullptr);
    if (imageName) {
        cell->imageView()->setImage(gfx::Image::named(imageName));
    }
    // The title is translated here, so callers pass the untranslated key. The detail text is shown
    // exactly as it is passed.
    cell->textLabel()->setText(fnd::LocalizedStrings::localizedString(text));
    cell->detailTextLabel()->setText(detail);
    return cell;
}

std::shared_ptr<ui::TableViewCell> StationDetailViewController::dashboardCell(ui::TableView& tableView,
                                                                              long row) {
    switch (row) {
    case 0: {
        auto cell = std::dynamic_pointer_cast<StationGeneralInfoGraphTableCell>(
            tableView.dequeueReusableCellWithIdentifier(kGenInfoGraphCellIdentifier));
        if (!cell) {
            cell = StationGeneralInfoGraphTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                                   kGenInfoGraphCellIdentifier);
        }
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->setTableCell(spot_, view()->frame());
        // Kept so that the one-second timer and the answer handler can reach the graph cell
        // directly, without reloading its row.
        dashboardGraphCell_ = cell;
        return cell;
    }
    case 1: {
        auto cell = StationPageActions::current()->dashboardForecastCell(*this);
        // Applied after the cell has been fetched, so that a failure which came before the row was
        // built, or before it scrolled back into view, is shown on it.
        showDashboardForecastState();
        return cell;
    }
    case 2:
        return navigationCell(tableView, "Nearby Tide Spots", "", nullptr);
    default:
        return navigationCell(tableView, "View Metadata", "Station info", nullptr);
    }
}

std::shared_ptr<ui::TableViewCell>
StationDetailViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    if (isDashboard_ && fnd::Device::isTablet()) {
        return dashboardCell(tableView, indexPath.row);
    }
    // The positions carry meaning beyond this method: the selected row's number is passed on to
    // openRow(), so moving a row here means changing what is opened there too. The last case is
    // row 5, which exists on tablets only.
    switch (indexPath.row) {
    case 0:
        return topRowCell(tableView);
    case 1:
        return navigationCell(tableView, "Wind Graph", fnd::LocalizedStrings::localizedString("Today"),
                              "container_wind");
    case 2:
        return navigationCell(
            tableView, "Forecast Table",
            fnd::LocalizedStrings::localizedString("7 Day - Wind, Waves, Temps, Precip & More"),
            "container_fx");
    case 3:
        return navigationCell(tableView, "Nearby Tide Spots", "", "container_tides");
    case 4:
        return navigationCell(tableView, "Metadata", fnd::LocalizedStrings::localizedString("Station info"),
                              "container_metadata");
    default:
        return navigationCell(tableView, "Dashboard", "", "container_metadata");
    }
}

std::optional<ui::IndexPath>
StationDetailViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&,
                                                               const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= numberOfRows()) {
        return std::nullopt;
    }
    // The dashboard's graph and forecast rows show content and lead nowhere when tapped, so their
    // selection is refused; only the tide and metadata rows below them can be chosen.
    if (isDashboard_ && fnd::Device::isTablet() && indexPath.row < 2) {
        return std::nullopt;
    }
    return indexPath;
}

void StationDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (isDashboard_ && fnd::Device::isTablet()) {
        // The dashboard's rows 2 and 3 act as the page's tide and information rows.
        StationPageActions::current()->openRow(*this, indexPath.row + 1);
        return;
    }
    if (indexPath.row == 0) {
        // A row that offers no nowcast can still be tapped, so the tap is dropped here and does
        // not reach openRow().
        if (!offersNowcast()) {
            return;
        }
        const auto app = AppDelegate::sharedDelegate();
        if (const auto menu = app ? app->leftSideMenuController() : nullptr) {
            menu->navigateToNowcast();
        }
        // Posted after the menu has been sent to the nowcast, so that the map is asked to refresh
        // once the switch has been requested and not before. It goes out even when there is no
        // menu controller.
        fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "RefreshMap");
        return;
    }
    StationPageActions::current()->openRow(*this, indexPath.row);
}

double StationDetailViewController::tableViewHeightForFooterInSection(ui::TableView&, long) {
    // Together with the empty footer view below, this tiny height leaves no visible gap under the
    // rows.
    return 0.01;
}

std::shared_ptr<ui::View> StationDetailViewController::tableViewViewForFooterInSection(ui::TableView&, long) {
    return fnd::make<ui::View>();
}
