/*
 * Shows the tide stations near a coordinate and opens the tide page of the one tapped. viewDidLoad
 * starts the search, and the request answers through searchRequestSucceeded or
 * searchRequestFailed, which record the outcome in loadState_. The stations themselves sit in
 * TideScreensHost, so the row count, the cells and the tap handlers read that shared list afresh
 * and check the row number against it. A failed search leaves the list as it was and puts a notice
 * with a retry above the rows.
 */
#include "Classes/station/TideStationViewController.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/lists/compareSpotsBySortOrder.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotGetNearbyTidesRequest.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/TideScreensHost.h"
#include "Classes/station/TideStationGraphViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr std::int64_t kTideSortByDistance = 1;

bool tideListIsLandscape() {
    return fnd::Device::isLandscape(fnd::Device::statusBarOrientation());
}

} // namespace

TideStationViewController::TideStationViewController(fnd::Passkey key, ui::TableViewStyle style)
    : ui::TableViewController(key, style) {}

std::shared_ptr<TideStationViewController> TideStationViewController::init() {
    return initWithStyle(ui::TableViewStyle::Plain);
}

std::shared_ptr<TideStationViewController>
TideStationViewController::initWithStyle(ui::TableViewStyle style) {
    return fnd::make<TideStationViewController>(style);
}

std::string TideStationViewController::className() const {
    return "TideStationViewController";
}

std::shared_ptr<ui::NavigationController>
TideStationViewController::presentNearbyTides(ui::ViewController& presenter, double latitude,
                                              double longitude, bool overSideMenu) {
    // The position has to be in place before the list is presented: viewDidLoad searches with
    // whatever latitude and longitude hold by then, and both start at 0.
    auto list = init();
    list->setLatitude(latitude);
    list->setLongitude(longitude);
    std::shared_ptr<ui::NavigationController> navigation;
    if (overSideMenu) {
        navigation = RotatingNavigationController::initWithRootViewController(list);
    } else {
        navigation = fnd::make<ui::NavigationController>(list);
    }
    presenter.presentViewController(navigation, true);
    return navigation;
}

// Converts the station's kilometres to the unit of the settings and prints it without decimals, so
// a converted 9.7 reads "10" and 0.4 reads "0". A conversion that gives no value also shows as 0.
std::string TideStationViewController::distanceText(const KRSpot& spot) {
    const auto api = KRAPI::sharedKRAPI();
    const float distance = api->copyConvertFromKMToSettingsDistanceValue(spot.distanceInKM()).value_or(0.0f);
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", static_cast<double>(distance));
    return fnd::LocalizedStrings::localizedString("Distance") + ": " + number + " " +
           api->distanceUnitAbbreviationOf(api->unitSettingIndex("units_distance"));
}

// ---- lifecycle --------------------------------------------------------------------

void TideStationViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    // The handler holds the controller weakly, because the button hangs from the controller's own
    // navigation item and a strong capture could keep both alive after the list is dismissed.
    std::weak_ptr<TideStationViewController> weakSelf =
        std::static_pointer_cast<TideStationViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("Done", ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
            if (const auto self = weakSelf.lock()) {
                self->done();
            }
        }));
    setTitle("Nearby Tides");

    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView("/velmora/nearby_tide_list");
    }

    const auto table = tableView();
    table->setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame(table->bounds()));
    table->setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    // A dark grey: level 41 of 255 is about 0.16 of full white, drawn opaque.
    table->setSeparatorColor(gfx::Color::withWhite(41.0 / 255.0, 1));
    KRRowStyle::removeSeparatorInsets(*table);

    // Room to spare for degrees: 20 characters of text, at most 10 for the latitude, 2 for the
    // separator and 11 for the longitude make 43 and the terminator. snprintf cuts off anything
    // longer than the buffer.
    char position[96];
    std::snprintf(position, sizeof position, "nearby tides around %f, %f", latitude_, longitude_);
    fnd::Log::info(position);
    // The overlay goes up before the request starts, so that an answer finds it there however soon
    // it comes. Success dismisses it and failure replaces it.
    kit::ProgressHUD::showWithStatus(fnd::LocalizedStrings::localizedString("Searching"));
    getTideSpots();
}

void TideStationViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    shrinkTableViewForAd();
    const auto host = TideScreensHost::current();
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, shared_from_this(), true);
    adjustTableViewContentInset();
}

// Repeats the steps of viewDidAppear for the new orientation, since the bottom inset on a tablet
// depends on it; adjustControlPlacement leads to the same inset method.
void TideStationViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    shrinkTableViewForAd();
    const auto host = TideScreensHost::current();
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, shared_from_this(), true);
    adjustControlPlacement();
}

void TideStationViewController::viewDidUnload() {
    TideScreensHost::current()->setTidesArray({});
}

void TideStationViewController::done() {
    dismissViewController(true);
}

// ---- search -----------------------------------------------------------------------

void TideStationViewController::getTideSpots() {
    // Set before the request, so that the placeholder row stays blank instead of claiming there
    // are no stations. This also runs on a retry, which is why the notice of the previous failure
    // is taken down here.
    loadState_ = LoadState::Loading;
    hideLoadFailure();
    // The casts are required, as braces do not accept a narrowing from double to float. Little is
    // lost: near 150 degrees neighbouring floats lie about 0.000015 degrees apart, less than two
    // metres on the ground.
    const maps::Coordinate coordinate{static_cast<float>(latitude_), static_cast<float>(longitude_)};
    KRAPISpotGetNearbyTidesRequest::requestWithByLatLon(
        coordinate, std::static_pointer_cast<TideStationViewController>(shared_from_this()));
}

void TideStationViewController::searchRequestSucceeded(KRAPISpotSearchRequest& request) {
    // A request can finish and still carry a failed reply. Sending it down the failure path keeps
    // the stored stations from being overwritten with its contents.
    if (request.isFailedReply()) {
        searchRequestFailed();
        return;
    }
    // The state changes before setSpotSet, because that reloads the table and the placeholder row
    // reads loadState_. In the other order an empty answer could leave the row blank.
    loadState_ = LoadState::Loaded;
    setSpotSet(request.receivedSpots());
    kit::ProgressHUD::dismiss();
}

// Reached from the request itself and from searchRequestSucceeded for a failed reply. The table
// needs no reload: stored stations stay as they are, and the placeholder is blank while loading
// and after a failure alike.
void TideStationViewController::searchRequestFailed() {
    fnd::Log::warning("spotSetRequestFailed");
    loadState_ = LoadState::Failed;
    // The failure replaces the "Searching" overlay, which would otherwise stay.
    kit::ProgressHUD::showErrorWithStatus(fnd::LocalizedStrings::localizedString("Search failed"));
    showLoadFailure();
}

// Above the rows, which keep the stations of the last search that worked.
void TideStationViewController::showLoadFailure() {
    // With no view loaded there is no table to place the notice in, so the failure is then kept
    // only in loadState_.
    if (!isViewLoaded()) {
        return;
    }
    // Weak again, since this controller keeps the notice in loadFailureView_ and the notice is
    // given the handler.
    std::weak_ptr<TideStationViewController> weakSelf =
        std::static_pointer_cast<TideStationViewController>(shared_from_this());
    KRLoadFailureView::showAboveRows(
        loadFailureView_, *tableView(),
        fnd::LocalizedStrings::localizedString("Tide stations could not be loaded."), [weakSelf] {
            if (const auto screen = weakSelf.lock()) {
                // getTideSpots does not show the overlay itself, so a retry has to put it back,
                // just as viewDidLoad does for the first search.
                kit::ProgressHUD::showWithStatus(fnd::LocalizedStrings::localizedString("Searching"));
                screen->getTideSpots();
            }
        });
}

void TideStationViewController::hideLoadFailure() {
    if (isViewLoaded()) {
        KRLoadFailureView::removeFromTable(loadFailureView_, *tableView());
    }
}

void TideStationViewController::setSpotSet(std::vector<std::shared_ptr<KRSpot>> spots) {
    // Null entries go first, because the cells and the tap handler dereference the stored pointers
    // without a check.
    std::erase(spots, nullptr);
    // Nearest first; equal distances by name, case ignored.
    sortSpotsBySortOrder(spots, fnd::Value(kTideSortByDistance));
    // Stored before the reload, as the table's row methods read the list from the host. Without a
    // loaded view the stations are still kept for when the table first asks.
    TideScreensHost::current()->setTidesArray(std::move(spots));
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// ---- layout -----------------------------------------------------------------------

void TideStationViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

// Leaves room for the last row to scroll clear of the banner: none on a tablet in landscape, 100
// points on an upright tablet, and 50 on other devices whichever way they are held.
void TideStationViewController::adjustTableViewContentInset() {
    const auto table = tableView();
    if (fnd::Device::isTablet()) {
        table->setContentInset(tideListIsLandscape() ? gfx::EdgeInsets{} : gfx::EdgeInsets{0, 0, 100, 0});
    } else {
        table->setContentInset({0, 0, 50, 0});
    }
}

void TideStationViewController::adjustControlPlacement() {
    adjustTableViewContentInset();
}

// ---- the table --------------------------------------------------------------------

long TideStationViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    const auto count = static_cast<long>(TideScreensHost::current()->tidesArray().size());
    // An empty list still gets one row, which carries the placeholder text: 0 stations give 1 row,
    // 5 give 5.
    return std::max(count, 1L);
}

double TideStationViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
TideStationViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                          const ui::IndexPath& indexPath) {
    const auto tides = TideScreensHost::current()->tidesArray();
    if (tides.empty() || indexPath.row < 0 || indexPath.row >= static_cast<long>(tides.size())) {
        // Made without a reuse identifier, so this cell is not handed back by the dequeue below
        // and no station row inherits its disabled selection.
        auto cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default);
        // Only an answer says there are none; a load under way or failed
        // says nothing here.
        cell->textLabel()->setText(loadState_ == LoadState::Loaded
                                       ? fnd::LocalizedStrings::localizedString("No nearby tide stations.")
                                       : std::string());
        cell->textLabel()->setTextColor(gfx::Color::whiteColor());
        cell->textLabel()->setFont(gfx::Font::named("ProximaNova-Bold", 14));
        cell->setBackgroundColor(gfx::Color::clearColor());
        // It leads nowhere.
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    // A recycled cell still shows its former station, so the text, distance and accessory are set
    // again on each pass. The subtitle style supplies the second label that the distance goes
    // into.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    }
    const KRSpot& spot = *tides[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(spot.name().value_or(std::string()));
    cell->textLabel()->setTextColor(gfx::Color::whiteColor());
    cell->textLabel()->setFont(gfx::Font::named("ProximaNova-Bold", 14));
    cell->textLabel()->setNumberOfLines(2);
    cell->detailTextLabel()->setText(distanceText(spot));
    cell->detailTextLabel()->setTextColor(gfx::Color::whiteColor());
    cell->detailTextLabel()->setFont(gfx::Font::named("ProximaNova-Light", 12));
    cell->setBackgroundColor(gfx::Color::clearColor());
    // Each cell gets an indicator of its own, because a view can have only one parent. The member
    // ends up with the one made last.
    tableIndicator_ = KRRowStyle::makeTableIndicator(0, 0);
    cell->setAccessoryView(tableIndicator_);
    return cell;
}

std::optional<ui::IndexPath>
TideStationViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Uses the true count, not the minimum of one that the row count reports. With no stations,
    // row 0 fails the test as 0 >= 0, and returning nothing stops the placeholder from being
    // selected.
    const auto count = static_cast<long>(TideScreensHost::current()->tidesArray().size());
    if (indexPath.row < 0 || indexPath.row >= count) {
        return std::nullopt;
    }
    return indexPath;
}

void TideStationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    // A local copy of the list, which keeps the chosen station alive while its name and number are
    // read, even if the shared list is replaced meanwhile.
    const auto tides = TideScreensHost::current()->tidesArray();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(tides.size())) {
        return;
    }
    const KRSpot& spot = *tides[static_cast<std::size_t>(indexPath.row)];
    auto page =
        TideStationGraphViewController::initWithNibName(TideStationGraphViewController::kInterfaceFileName);
    // Name and number must be set before the push, because the page starts its requests as its
    // view loads.
    page->setStationName(spot.name().value_or(std::string()));
    page->setStationId(static_cast<std::int64_t>(spot.spotID()));
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(page, true);
    }
    // Clears the highlight whether or not there was a navigation controller to push onto, so that
    // the row is not still marked when the user comes back.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
