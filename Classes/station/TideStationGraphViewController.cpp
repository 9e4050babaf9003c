/*
 * Shows one tide station's page: a table of events grouped by day and a wide curve that scrolls
 * sideways. viewDidLoad builds both and starts two separate loads. The events come back through
 * the connection methods, readTideReply files them into sections_, and a reload shows them; the
 * curve loads in its own image view. The frames derive from the page size and the banner height,
 * and adjustControlPlacement applies them again after layout, appearance and rotation. The
 * station's id and name must be set before the view loads.
 */
#include "Classes/station/TideStationGraphViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <nlohmann/json.hpp>

#include "Classes/controls/AsyncImageView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/TaggedURLConnection.h"
#include "Classes/server/Utils.h"
#include "Classes/station/TideObject.h"
#include "Classes/station/TideObsTableCell.h"
#include "Classes/station/TideScreensHost.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Font.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace {

// The length of "yyyy-MM-dd". The same ten characters serve as the key in sections_ and as the
// text format_ parses for the header.
constexpr std::size_t kTideDayKeyLength = 10;
// The day, one separator: a shorter text has no day to file the event under.
constexpr std::size_t kTideShortestDateTime = kTideDayKeyLength + 1;
constexpr const char* kTideConnectionTag = "tideEvents";

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass a
// plain comparison with 0x80. Empty data passes too and is left for the JSON parser to refuse.
bool isAsciiText(const std::string& data) {
    return std::all_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A missing key, a null and a value without a text form all come out empty. An event without
// dateTime is therefore skipped for its length, while a missing name or value only leaves its
// label blank.
std::string tideTextField(const fnd::Value& event, const char* key) {
    const auto found = event.find(key);
    if (found == event.end() || found->is_null()) {
        return {};
    }
    return fnd::textValue(*found).value_or(std::string());
}

} // namespace

// Days written as "yyyy-MM-dd" sort by date when compared as text, because the largest unit comes
// first and the numbers are zero-padded.
bool TideStationGraphViewController::DayKeyLess::operator()(const std::string& a,
                                                            const std::string& b) const {
    return fnd::TextCase::lessIgnoringCase(a, b);
}

TideStationGraphViewController::TideStationGraphViewController(fnd::Passkey key) : ui::ViewController(key) {}

// A request may still be running when the page goes away. After a finished or failed load
// connection_ is already null.
TideStationGraphViewController::~TideStationGraphViewController() {
    if (connection_) {
        connection_->cancel();
    }
}

std::shared_ptr<TideStationGraphViewController>
TideStationGraphViewController::initWithNibName(std::string nibName) {
    auto controller = fnd::make<TideStationGraphViewController>();
    controller->setInterfaceFileName(std::move(nibName));
    return controller;
}

std::string TideStationGraphViewController::className() const {
    return "TideStationGraphViewController";
}

// ---- addresses --------------------------------------------------------------------

std::string TideStationGraphViewController::webHostAddress(std::string_view path,
                                                           const fnd::UrlEscape::Pairs& values) {
    // Host and path are joined as they are, and the paths passed in have no leading slash, so the
    // configured host has to end in one.
    std::string address = fnd::AppConfig::webHost();
    address += path;
    if (!values.empty()) {
        address += '?';
        address += fnd::UrlEscape::buildQuery(values);
    }
    return address;
}

std::string TideStationGraphViewController::tideEventsAddress(std::int64_t stationId) {
    return webHostAddress("cgi-bin/tideJSON", {{"location_id", std::to_string(stationId)}});
}

std::string TideStationGraphViewController::tideGraphAddress(std::int64_t stationId, int width, int height,
                                                             double now) {
    // The time goes in with six decimals, so 12.5 becomes "12.500000". Each load thus gets an
    // address of its own, and a cached older curve does not match it.
    char cacheBuster[64];
    std::snprintf(cacheBuster, sizeof cacheBuster, "%f", now);
    return webHostAddress("cgi-bin/tide.png", {{"station_id", std::to_string(stationId)},
                                               {"width", std::to_string(width)},
                                               {"height", std::to_string(height)},
                                               {"cache-buster", cacheBuster}});
}

// ---- layout -----------------------------------------------------------------------

float TideStationGraphViewController::tideGraphHeight() {
    return fnd::Device::isTablet() ? 360.0f : 200.0f;
}

double TideStationGraphViewController::navigationHeight() const {
    const auto navigation = navigationController();
    if (!navigation || !navigation->navigationBar()) {
        return 0;
    }
    // In screen terms: the bar sits below the status bar, which the screen
    // bounds that the layout starts from include.
    const auto& bar = navigation->navigationBar();
    // A bar 44 high that starts 20 below the top of the screen gives 64.
    const gfx::Rect onScreen = bar->convertRectToView(bar->bounds(), nullptr);
    return onScreen.origin.y + onScreen.size.height;
}

double TideStationGraphViewController::bannerAdHeight() const {
    // A tablet held sideways gives up no height to the banner, even when one is loaded. In other
    // positions the height is 0 until there is a banner view.
    if (fnd::Device::isTablet() && fnd::Device::isLandscape(fnd::Device::statusBarOrientation())) {
        return 0;
    }
    const auto banner = TideScreensHost::current()->dfpAdBanner();
    return banner ? banner->frame().size.height : 0;
}

double TideStationGraphViewController::navAndAdHeight() const {
    return navigationHeight() + bannerAdHeight();
}

gfx::Rect TideStationGraphViewController::pageBounds() const {
    // Asks only for a view that already exists. Before that the size is estimated from the screen:
    // 568 high with a navigation height of 64 leaves 504.
    if (const auto root = viewIfLoaded()) {
        return root->bounds();
    }
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    return {0, 0, screen.size.width, std::max(0.0, screen.size.height - navigationHeight())};
}

double TideStationGraphViewController::pageWidth() const {
    return AdvertisingColumn::widthBeside(pageBounds().size.width);
}

// Above the banner, the page's height less the banner's.
double TideStationGraphViewController::roomAboveBanner() const {
    return std::max(0.0, pageBounds().size.height - bannerAdHeight());
}

// A phone held sideways has no room for the table below the curve: the two
// stand side by side, the table at the left, so that both show whole.
bool TideStationGraphViewController::graphBesideTable() const {
    // With 256 points above the banner, a phone's table would get 256 - 200 = 56 below the limit
    // line of the curve; the two go side by side once that remainder is less than
    // kLeastTableHeight.
    return !fnd::Device::isTablet() && roomAboveBanner() - tideGraphHeight() < kLeastTableHeight;
}

double TideStationGraphViewController::rowWidth() const {
    // Rounding down puts the split on a whole point: a page 667 wide gives the table 333, and
    // tideGraphFrame gives the curve the remaining 334, so no gap opens between them.
    return graphBesideTable() ? std::floor(pageWidth() / 2) : pageWidth();
}

gfx::Rect TideStationGraphViewController::tideGraphFrame() const {
    const double graphHeight = tideGraphHeight();
    const double width = pageWidth();
    const double room = roomAboveBanner();
    if (fnd::Device::isTablet()) {
        return {0, 0, width, graphHeight};
    }
    if (graphBesideTable()) {
        const double left = rowWidth();
        // The curve stands at the bottom of its half: a room of 256 puts its top at 56. The lower
        // bound of 0 keeps the top on the page when the room is less than the curve's height.
        return {left, std::max(0.0, room - graphHeight), width - left, graphHeight};
    }
    return {0, room - graphHeight, width, graphHeight};
}

gfx::Rect TideStationGraphViewController::tableViewFrame() const {
    const double graphHeight = tideGraphHeight();
    const double room = roomAboveBanner();
    if (graphBesideTable()) {
        return {0, 0, rowWidth(), room};
    }
    // On a tablet the table starts under the curve, on a phone it ends where the curve begins. Its
    // width is the page's times kGraphScreens, not the visible width, which is why rows and
    // headers take their widths from rowWidth.
    return {0, fnd::Device::isTablet() ? graphHeight : 0, pageBounds().size.width * kGraphScreens,
            std::max(0.0, room - graphHeight)};
}

// Either view may still be null, since the layout callback is in place before viewDidLoad has made
// them.
void TideStationGraphViewController::adjustControlPlacement() {
    if (graphView_) {
        graphView_->setFrame(tideGraphFrame());
    }
    if (tableView_) {
        // Comparing widths keeps a layout pass that changes only the height, or nothing, from
        // reloading the rows.
        const double before = tableView_->frame().size.width;
        tableView_->setFrame(tableViewFrame());
        // The rows lay their labels out in the width the table shows.
        if (tableView_->frame().size.width != before) {
            tableView_->reloadData();
        }
    }
}

// ---- lifecycle --------------------------------------------------------------------

void TideStationGraphViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    setTitle(stationName_);

    // format_ reads the day key and format1_ writes it out in full, so both must be set before the
    // table asks for its first header.
    format_ = fnd::DateFormatter("yyyy-MM-dd");
    format1_ = fnd::DateFormatter();
    format1_.setDateStyle(fnd::DateFormatter::Style::Full);

    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView("/velmora/nearby_tide_detail");
    }

    // The table and the layout callback get only weak pointers made from this one, so neither
    // keeps the page alive.
    const auto protector = std::static_pointer_cast<TideStationGraphViewController>(shared_from_this());
    // The table and the curve take their places from the page's size each
    // time it changes: shown, turned, or beside a banner.
    std::weak_ptr<TideStationGraphViewController> weakSelf = protector;
    // The page's view owns this host and the host owns the callback; a strong capture would close
    // a cycle and the page would never be released.
    auto layoutHost = fnd::make<ui::ContainerView>(view()->bounds(), [weakSelf](ui::ContainerView&) {
        if (const auto self = weakSelf.lock()) {
            self->adjustControlPlacement();
        }
    });
    layoutHost->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                    ui::AutoresizingMask::FlexibleHeight);
    view()->addSubview(layoutHost);

    tableView_ = fnd::make<ui::TableView>(tableViewFrame());
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(protector));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(protector));
    KRRowStyle::removeSeparatorInsets(*tableView_);
    layoutHost->addSubview(tableView_);

    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    graphView_ = fnd::make<ui::ScrollView>(tideGraphFrame());
    // Exactly as high as the view: it scrolls only sideways.
    graphView_->setContentSize({screen.size.width * kGraphScreens, tideGraphHeight()});
    graphView_->setTag(kGraphViewTag);
    graphView_->setShowsHorizontalScrollIndicator(false);
    graphView_->setShowsVerticalScrollIndicator(false);
    layoutHost->addSubview(graphView_);

    // Each way a load can end has to take this overlay down: success, failure, or leaving the page
    // while the request runs.
    kit::ProgressHUD::showWithStatus(fnd::LocalizedStrings::localizedString("Loading"));

    // readTideReply appends to these lists, so they must be empty before the request goes out.
    sections_.clear();
    tidesArray_.clear();
    responseData_.clear();
    startTideRequest();
    // Needs graphView_, which it adds the picture to.
    loadGraph();
}

void TideStationGraphViewController::startTideRequest() {
    baseURL_ = tideEventsAddress(stationId_);
    fnd::Log::info("tide events: " + baseURL_);
    const auto protector = std::static_pointer_cast<TideStationGraphViewController>(shared_from_this());
    // The connection gets the page as a weak delegate, so a pending reply does not hold the page.
    // Keeping it in connection_ lets the destructor cancel it and viewWillDisappear see whether it
    // still runs.
    connection_ = TaggedURLConnection::initWithRequest(net::HttpRequest::make(baseURL_),
                                                       std::weak_ptr<TaggedURLConnectionDelegate>(protector),
                                                       true, kTideConnectionTag);
}

void TideStationGraphViewController::loadGraph() {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    // The same width as the scroll view's content, apart from a dropped fraction, so the picture
    // fills the whole scrolling range.
    const int width = static_cast<int>(screen.size.width * kGraphScreens);
    graphImageView_ = AsyncImageView::initWithFrame({0, 0, static_cast<double>(width), tideGraphHeight()});
    graphImageView_->setTag(kGraphImageTag);
    const std::string address = tideGraphAddress(
        stationId_, width, static_cast<int>(graphImageView_->frame().size.height), fnd::Clock::now());
    fnd::Log::info("tide graph: " + address);
    graphImageView_->loadImageFromURL(address);
    graphView_->addSubview(graphImageView_);
}

void TideStationGraphViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    const auto host = TideScreensHost::current();
    // The zero asks for a new banner at once, so it has to be set before the banner is requested.
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, shared_from_this(), true);
    // The banner's height decides the room left for the table and the curve, so the frames are
    // worked out after the banner call.
    adjustControlPlacement();
}

void TideStationGraphViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Left while loading: the reply may never come to take the overlay away.
    if (connection_ && connection_->isRunning()) {
        kit::ProgressHUD::dismiss();
    }
}

void TideStationGraphViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // Row and header widths are fixed when they are built, and turning the device changes
    // rowWidth.
    if (tableView_) {
        tableView_->reloadData();
    }
    const auto host = TideScreensHost::current();
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, shared_from_this(), true);
    adjustControlPlacement();
}

// ---- the tide reply ---------------------------------------------------------------

void TideStationGraphViewController::connectionDidFinishLoading(TaggedURLConnection& connection) {
    const auto& request = connection.request();
    // After a redirect this is the address that really answered; if none is reported, the
    // requested one stays.
    if (!request->finalUrl().empty()) {
        baseURL_ = request->finalUrl();
    }
    // Copied before connection_ is reset, because the reset may destroy the connection and the
    // request with it. Neither may be used after that line.
    responseData_ = request->responseData();
    connection_.reset();
    // Fills sections_ before the reload reads it. A refused reply adds nothing, yet the overlay
    // still goes away and the table reloads empty.
    readTideReply(responseData_);
    kit::ProgressHUD::dismiss();
    if (tableView_) {
        tableView_->reloadData();
    }
}

// sections_ has not changed, so the table needs no reload here.
void TideStationGraphViewController::connectionDidFailWithError(TaggedURLConnection&, const net::HttpError&) {
    fnd::Log::warning("connection failed with error");
    connection_.reset();
    // Nothing else would take the overlay away.
    kit::ProgressHUD::dismiss();
}

// Files the reply's events under their days. A reply that is unusable as a whole returns before
// the lists are touched, while a single bad event is skipped and the rest are kept. Both lists
// must be empty on entry: the last loop goes over all of tidesArray_ and would file older events a
// second time.
void TideStationGraphViewController::readTideReply(const std::string& data) {
    if (!isAsciiText(data)) {
        fnd::Log::warning("tide reply is not ASCII text");
        return;
    }
    fnd::Log::info(data);
    std::string problem;
    const auto reply = fnd::parseJson(data, &problem);
    if (!reply || !reply->is_object()) {
        fnd::Log::warning("tide reply is not JSON: " + problem);
        return;
    }
    const auto events = reply->find("tideEvents");
    if (events == reply->end() || !events->is_array()) {
        fnd::Log::warning("tide reply without \"tideEvents\"");
        return;
    }
    for (const auto& event : *events) {
        if (!event.is_object()) {
            fnd::Log::warning("tide event is not a dictionary: skipped");
            continue;
        }
        std::string dateTime = tideTextField(event, "dateTime");
        // Eleven characters are enough and give an event with an empty time; ten or fewer are
        // skipped. The check also ensures that the day key below is a full ten characters.
        if (dateTime.size() < kTideShortestDateTime) {
            fnd::Log::warning("tide event with a short date and time \"" + dateTime + "\": skipped");
            continue;
        }
        auto tide = std::make_shared<TideObject>();
        tide->setEventName(tideTextField(event, "eventName"));
        tide->setEventValue(tideTextField(event, "eventValue"));
        // The key has to be cut out before the next line moves the text away.
        tide->setDate(dateTime.substr(0, kTideDayKeyLength));
        tide->setDateTime(std::move(dateTime));
        tidesArray_.push_back(std::move(tide));
    }
    for (const auto& tide : tidesArray_) {
        sections_.try_emplace(tide->date());
    }
    // Appending in list order keeps each day's rows in the order of the reply; only the days are
    // sorted.
    for (const auto& tide : tidesArray_) {
        sections_[tide->date()].push_back(tide);
    }
}

// ---- the table --------------------------------------------------------------------

const TideStationGraphViewController::TideList*
TideStationGraphViewController::eventsOfSection(long section) const {
    // Stepping an iterator past the end of the map is undefined, so the range is checked first.
    // Section 0 is the day with the smallest key, and null tells the callers there is no such day.
    if (section < 0 || section >= static_cast<long>(sections_.size())) {
        return nullptr;
    }
    return &std::next(sections_.begin(), section)->second;
}

long TideStationGraphViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(sections_.size());
}

long TideStationGraphViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    const TideList* events = eventsOfSection(section);
    return events ? static_cast<long>(events->size()) : 0;
}

double TideStationGraphViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath&) {
    return kRowHeight;
}

double TideStationGraphViewController::tableViewHeightForHeaderInSection(ui::TableView&, long) {
    return kHeaderHeight;
}

std::optional<std::string> TideStationGraphViewController::tableViewTitleForHeaderInSection(ui::TableView&,
                                                                                            long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) {
        return std::nullopt;
    }
    const std::string& day = std::next(sections_.begin(), section)->first;
    const auto moment = format_.parse(day);
    // A key that is not a valid day is shown as it stands, so its events still get a heading.
    return moment ? format1_.format(*moment) : day;
}

std::shared_ptr<ui::View>
TideStationGraphViewController::tableViewViewForHeaderInSection(ui::TableView& tableView, long section) {
    const double width = rowWidth();
    auto header = fnd::make<ui::View>(gfx::Rect{10, 0, width, kHeaderHeight});
    header->setBackgroundColor(gfx::Color::blackColor());
    // The label starts at 11 and ends 10 short of the right edge: a width of 320 gives 299, ending
    // at 310. The lower bound stops a very narrow page from making the width negative.
    auto label = fnd::make<ui::Label>(gfx::Rect{11, 1, std::max(0.0, width - 21), kHeaderHeight});
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setOpaque(false);
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::named("ProximaNova-Bold", 14));
    label->setShadowColor(gfx::Color::withWhite(0, 0.5));
    label->setShadowOffset({0, 1});
    label->setTextAlignment(gfx::TextAlignment::Left);
    // Taking the text from the title method keeps the day's wording and the range check in one
    // place; a section out of range gives an empty label.
    label->setText(tableViewTitleForHeaderInSection(tableView, section).value_or(std::string()));
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell>
TideStationGraphViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
    // another type; either way a new cell is made.
    auto cell = std::dynamic_pointer_cast<TideObsTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = TideObsTableCell::initWithStyle(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    const TideList* events = eventsOfSection(indexPath.section);
    if (!events || indexPath.row < 0 || indexPath.row >= static_cast<long>(events->size())) {
        return cell;
    }
    const TideObject& tide = *(*events)[static_cast<std::size_t>(indexPath.row)];
    // The heights stand at the right edge of the part of the row the table
    // shows, beside the advertising column while it shows.
    const double width = rowWidth();
    const double height = pageBounds().size.height;
    // Phone rows are laid out 50 points narrower: a row width of 320 gives 270, so the value ends
    // at 260 and the time centres on 135. The lower bound covers rows less than 50 wide.
    const gfx::Rect rect = fnd::Device::isTablet() ? gfx::Rect{0, 0, width, height}
                                                   : gfx::Rect{0, 0, std::max(0.0, width - 50), height};
    cell->setTableCell(tide.eventName(), tide.eventValue(), tide.dateTime(), rect);
    return cell;
}

void TideStationGraphViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    // A tap opens nothing; lifting the selection keeps the row from staying highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
