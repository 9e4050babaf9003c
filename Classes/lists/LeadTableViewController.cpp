/*
 * Shows the wind list: entry rows, pages of stations, a tip and a link, held as sections in
 * tvDataSource_, from which the table's callbacks read. A search runs from doNewSearch through
 * doSearch to pages_, whose answer comes back to pageLoaded and either changes the sections or
 * raises an alert that offers Retry. Displaying the last station row asks for the next page, while
 * scrolling and coming back refresh pages in place. searchTerm_ is the term being asked for and
 * pagesTerm_ the one whose stations are shown; giving up on a failed search puts pagesTerm_ back.
 */
#include "Classes/lists/LeadTableViewController.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/lists/LeadRowCells.h"
#include "Classes/lists/SpotTableViewCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/BrowserViewController.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/shell/SideMenuViewController.h"
#include "Classes/station/SharedStationPage.h"
#include "Classes/station/TideStationViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/LocationManager.h"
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

constexpr const char* kLeadCommunityPath = "/en-us/mc-comm-links/index-v-1.aspx";
constexpr const char* kLeadHelpArticlePath = "/hc/en-us/articles/207913328";
// At most this many graphs load side by side; further ones wait in graphLoadingQueue_.
constexpr std::size_t kLeadGraphLoadsAtOnce = 4;
// The settings behind the onsite report's texts, which onsiteReportAction blanks before it opens
// the form.
constexpr const std::array<const char*, 6> kLeadOnsiteDraftKeys{
    "tempOnSiteReportAvgString",         "tempOnSiteReportGustString", "tempOnSiteReportDirectionString",
    "tempOnSiteReportTemperatureString", "tempOnSiteReportSkyString",  "tempOnSiteReportDescriptionString"};

} // namespace

// The callback holds a bare `this`, so pages_ must not call it once the list is gone. self() takes
// a strong hold for the length of the call; it can't be used in the constructor itself, where no
// shared pointer owns the list yet.
LeadTableViewController::LeadTableViewController(fnd::Passkey key)
    : PullRefreshTableViewController(key, ui::TableViewStyle::Plain),
      pages_([this](const LeadPageLoader::Page& page, LeadPageLoader::Outcome outcome,
                    const std::shared_ptr<SpotSet>& reply) { self()->pageLoaded(page, outcome, reply); }) {}

LeadTableViewController::~LeadTableViewController() {
    if (timestampTimer_) {
        timestampTimer_->invalidate();
    }
    // The queue is made in viewDidLoad, so a list whose view never loaded has none.
    if (graphLoadingQueue_) {
        graphLoadingQueue_->cancelAllOperations();
    }
}

std::shared_ptr<LeadTableViewController> LeadTableViewController::init() {
    return fnd::make<LeadTableViewController>();
}

std::shared_ptr<LeadTableViewController>
LeadTableViewController::initWithSearchTerm(const std::optional<std::string>& term) {
    auto list = init();
    // Nothing is searched here: viewDidAppear starts the search, and without a term seedSearchTerm
    // falls back on the saved one.
    if (term) {
        list->setSearchTerm(*term);
    }
    return list;
}

std::string LeadTableViewController::className() const {
    return "LeadTableViewController";
}

std::shared_ptr<LeadTableViewController> LeadTableViewController::self() {
    // Needs the list to be owned by a shared pointer, which init sees to; otherwise
    // shared_from_this throws.
    return std::static_pointer_cast<LeadTableViewController>(shared_from_this());
}

LeadSearch& LeadTableViewController::search() {
    // Made on first use. The list owns search_, so the hooks hold the list weakly; a strong
    // pointer would make a cycle and neither would be freed.
    if (!search_) {
        search_ = fnd::make<LeadSearch>();
        std::weak_ptr<LeadTableViewController> weakSelf = self();
        search_->setOnTermTyped([weakSelf](const std::string& term) {
            if (const auto screen = weakSelf.lock()) {
                screen->doNewSearch(term);
            }
        });
        // One position search at a time: a fix that comes while the list
        // is loading is left.
        search_->setOnPositionFound([weakSelf](const std::string& term) {
            if (const auto screen = weakSelf.lock(); screen && !screen->isSearching_) {
                screen->isSearching_ = true;
                screen->doNewSearch(term);
            }
        });
    }
    return *search_;
}

const std::shared_ptr<ui::AlertView>& LeadTableViewController::searchDialog() const {
    // The getter returns a reference, so the empty case needs an object that outlives the call.
    // Asking doesn't create search_.
    static const std::shared_ptr<ui::AlertView> none;
    return search_ ? search_->searchDialog() : none;
}

const std::shared_ptr<maps::LocationManager>& LeadTableViewController::locationManager() const {
    static const std::shared_ptr<maps::LocationManager> none;
    return search_ ? search_->locationManager() : none;
}

std::shared_ptr<kit::SideMenuContainer> LeadTableViewController::menuContainerViewController() const {
    return MenuButton::containerFor(*this);
}

// ---- set-up ---------------------------------------------------------------------------------

void LeadTableViewController::viewDidLoad() {
    PullRefreshTableViewController::viewDidLoad();
    setHeader();
    // The order of the pushes fixes the section numbers: 0 the entries, 1 the first page, still
    // empty, 2 the tip, 3 the link. Later pages go in from 3 on and move the link down.
    tvDataSource_.clear();
    std::vector<Row> entries;
    for (auto& item : getOtherSectionItems()) {
        entries.emplace_back(std::move(item));
    }
    tvDataSource_.push_back(std::move(entries));
    tvDataSource_.emplace_back();
    tvDataSource_.push_back({Row(fnd::localized("Tap Station, then * to Favorite"))});
    tvDataSource_.push_back({Row(fnd::localized("Know a weather station we should add?"))});
    // Times are kept by section number, so they mean nothing once the sections are built anew.
    refreshTimestamps_.clear();

    const auto table = tableView();
    table->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(gfx::Color::withWhite(1, 0.2));
    KRRowStyle::removeSeparatorInsets(*table);
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    createTableViewHeader();
    graphLoadingQueue_ = std::make_shared<fnd::OperationQueue>("wind list graphs", kLeadGraphLoadsAtOnce);
}

void LeadTableViewController::setHeader() {
    setTitle(fnd::localized("Wind List"));
    // The buttons belong to the navigation item, which the screen holds, so their actions hold the
    // screen weakly.
    std::weak_ptr<LeadTableViewController> weakSelf = self();
    const auto item = navigationItem();
    item->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(MenuButton::make([weakSelf] {
        if (const auto screen = weakSelf.lock()) {
            screen->showMenu();
        }
    })));
    // Turns a method of the list into a button action that does nothing once the list has gone.
    const auto act = [weakSelf](void (LeadTableViewController::*action)()) {
        return [weakSelf, action](ui::BarButtonItem&) {
            if (const auto screen = weakSelf.lock()) {
                ((*screen).*action)();
            }
        };
    };
    auto search = ui::BarButtonItem::withImage(gfx::Image::named("magnify"), ui::BarButtonItemStyle::Plain,
                                               act(&LeadTableViewController::showSearch));
    auto onsite = ui::BarButtonItem::withImage(gfx::Image::named("chat"), ui::BarButtonItemStyle::Plain,
                                               act(&LeadTableViewController::onsiteReportAction));
    // Picture buttons go by their picture's name for scripts and assistive tools.
    search->setAccessibilityLabel("magnify");
    onsite->setAccessibilityLabel("chat");
    item->setRightBarButtonItems({search, onsite});
}

void LeadTableViewController::createTableViewHeader() {
    const auto table = tableView();
    const double width = table->bounds().width();
    auto header = fnd::make<ui::View>(gfx::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("headerGradient")));
    // Starts 15 points in and leaves 25 at the right: a table 320 wide gives a line of 280. The
    // max keeps the width from going negative in a table narrower than 40.
    tvHeaderLabel_ = fnd::make<ui::Label>(gfx::Rect{15, 1, std::max(0.0, width - 40), 20});
    // The header follows the list's width (beside the advertising column,
    // after a turn), and the line with it; a long search runs out in an
    // ellipsis there.
    tvHeaderLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    tvHeaderLabel_->setTruncatesByDesign(true);
    tvHeaderLabel_->setText("");
    tvHeaderLabel_->setTextColor(gfx::Color::whiteColor());
    tvHeaderLabel_->setFont(gfx::Font::named("ProximaNova-Extrabld", 12));
    tvHeaderLabel_->setShadowColor(gfx::Color::withRGB255(20, 104, 179));
    tvHeaderLabel_->setShadowOffset({0, 1});
    tvHeaderLabel_->setBackgroundColor(gfx::Color::clearColor());
    header->addSubview(tvHeaderLabel_);
    table->setTableHeaderView(header);
}

void LeadTableViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    const auto app = AppDelegate::sharedDelegate();
    const auto banner = app ? app->dfpAdBanner() : nullptr;
    const auto orientation = fnd::Device::statusBarOrientation();
    const bool landscape = orientation == fnd::InterfaceOrientation::LandscapeLeft ||
                           orientation == fnd::InterfaceOrientation::LandscapeRight;
    // On a tablet on its side the banner takes its room from the table's width: a screen of 1024
    // with a banner of 160 leaves 864. Otherwise the table keeps its frame, and a bottom inset of
    // the banner's height lets the last rows scroll clear of it. Without a banner nothing is given
    // up.
    if (fnd::Device::isTablet() && landscape) {
        const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
        gfx::Rect frame = table->frame();
        frame.size.width = screen.width() - (banner ? banner->frame().width() : 0);
        table->setFrame(frame);
        table->setContentInset({});
        return;
    }
    gfx::EdgeInsets insets = table->contentInset();
    insets.bottom = banner ? banner->frame().height() : 0;
    table->setContentInset(insets);
}

// ---- appearing --------------------------------------------------------------------------------

void LeadTableViewController::viewWillAppear(bool animated) {
    PullRefreshTableViewController::viewWillAppear(animated);
    if (const auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
}

void LeadTableViewController::viewDidAppear(bool animated) {
    PullRefreshTableViewController::viewDidAppear(animated);
    // Set when a row is tapped, so coming back from the screen it opened reloads the visible pages
    // where they are. A first appearance starts a new search, which drops later pages and scrolls
    // to the top.
    if (isRefresh_) {
        refreshSpots(true);
    } else {
        doNewSearch(searchTerm_);
    }
    refreshOtherSection();
    startTimestampTimer();
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    KRApplicationServices::current()->dfpGetAdBanner();
    // Runs after the banner has been asked for, as it measures the one the app holds.
    shrinkTableViewForAd();
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/wind_list", "velmora"));
    }
}

void LeadTableViewController::viewWillDisappear(bool animated) {
    PullRefreshTableViewController::viewWillDisappear(animated);
    graphLoadingQueue_->cancelAllOperations();
    // A search may still be under way, and its progress display would otherwise stay up over the
    // next screen.
    kit::ProgressHUD::dismiss();
    stopLoading();
}

void LeadTableViewController::viewDidDisappear(bool animated) {
    PullRefreshTableViewController::viewDidDisappear(animated);
    stopTimestampTimer();
}

void LeadTableViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    PullRefreshTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    KRApplicationServices::current()->dfpGetAdBanner();
    shrinkTableViewForAd();
}

void LeadTableViewController::startTimestampTimer() {
    // Stopped first, so that two starts in a row leave one timer running, not two.
    stopTimestampTimer();
    std::weak_ptr<LeadTableViewController> weakSelf = self();
    timestampTimer_ = fnd::MainLoop::main().scheduleRepeating(1.0, [weakSelf] {
        if (const auto screen = weakSelf.lock()) {
            screen->updateTimestamps();
        }
    });
}

void LeadTableViewController::stopTimestampTimer() {
    if (timestampTimer_) {
        timestampTimer_->invalidate();
        timestampTimer_.reset();
    }
}

// ---- search term and header ---------------------------------------------------------------------

void LeadTableViewController::seedSearchTerm() {
    // A term in memory wins over the saved one, and an empty one counts as none. With neither to
    // be had, the user is asked by doSearch, which finds searchTerm_ unset.
    if (!searchTerm_ || searchTerm_->empty()) {
        searchTerm_ = LeadSearch::getSavedSearchTerm();
    }
    displaySearchTerm(searchTerm_);
}

void LeadTableViewController::displaySearchTerm(const std::optional<std::string>& term) {
    // No term leaves the old header text standing. The label is made as the view loads, so before
    // that there is nothing to write to.
    if (term && !term->empty() && tvHeaderLabel_) {
        tvHeaderLabel_->setText(headerTextForTerm(*term));
    }
}

SpotQueryUnits LeadTableViewController::getUnits() {
    return SpotQueryUnits::fromSettings(*KRAPI::sharedKRAPI());
}

void LeadTableViewController::updateMapRegion(double latitude, double longitude) {
    const auto app = AppDelegate::sharedDelegate();
    if (!app) {
        return;
    }
    app->manuallySaveMapRegionToDisk(static_cast<float>(latitude), static_cast<float>(longitude),
                                     kMapZoomLevel);
    // Zero asks the map to show the stored region when it next refreshes.
    if (const auto& map = app->mapSearchViewController()) {
        map->setLatitude(0);
        map->setLongitude(0);
        map->setZoomLevel(0);
    }
}

// ---- sections ---------------------------------------------------------------------------------

std::vector<std::string> LeadTableViewController::getOtherSectionItems() const {
    // These texts serve as keys too: openEntry compares the tapped text with the same localized
    // strings. An entry added here without a branch there would open the wind map.
    std::vector<std::string> items{fnd::localized("Pro Forecasts"), fnd::localized("Tides")};
    if (SideMenuViewController::hasCommunityMenuItem()) {
        items.push_back(fnd::localized("Kite Classifieds, Videos, News"));
    }
    items.push_back(fnd::localized("Wind Map"));
    return items;
}

void LeadTableViewController::refreshOtherSection() {
    if (tvDataSource_.empty()) {
        return;
    }
    std::vector<Row> entries;
    for (auto& item : getOtherSectionItems()) {
        entries.emplace_back(std::move(item));
    }
    // The entries differ in one optional row, so the count tells of a change: 3 without the
    // community row, 4 with it. The rows are replaced before the reload, which reads them back.
    const bool changed = entries.size() != tvDataSource_[kEntriesSection].size();
    tvDataSource_[kEntriesSection] = std::move(entries);
    if (changed) {
        tableView()->reloadSections({kEntriesSection}, ui::TableViewRowAnimation::None);
    }
}

bool LeadTableViewController::isInfiniteScrollSection(long section) const {
    // Holds for no section while the link stands at 3, that is, while there are no later pages.
    return section >= 3 && section < linkSection();
}

bool LeadTableViewController::isPageSection(long section) const {
    return section == kFirstPageSection || isInfiniteScrollSection(section);
}

void LeadTableViewController::removeInfiniteScrollSections() {
    // Taken before the erase, which moves it. With two later pages the link is at 5: sections 3
    // and 4 go, and the link is back at 3.
    const long link = linkSection();
    if (link <= 3) {
        return;
    }
    std::vector<long> removed;
    for (long section = 3; section < link; ++section) {
        removed.push_back(section);
        refreshTimestamps_.erase(section);
    }
    // The rows go before the table is told, since the table counts its sections from
    // tvDataSource_.
    tvDataSource_.erase(tvDataSource_.begin() + 3, tvDataSource_.begin() + link);
    if (isViewLoaded()) {
        tableView()->deleteSections(removed, ui::TableViewRowAnimation::None);
    }
}

// ---- loading ----------------------------------------------------------------------------------

void LeadTableViewController::refresh() {
    doRefresh();
}

void LeadTableViewController::doRefresh() {
    doNewSearch(searchTerm_);
}

void LeadTableViewController::doNewSearch(const std::optional<std::string>& term) {
    searchTerm_ = term;
    pages_.renew();
    // Both flags must be set before doSearch. isNewSearch_ makes doSearch show the progress
    // display and showPage save the term and move the map; scrollToTop_ makes showPage go to the
    // top.
    isNewSearch_ = true;
    scrollToTop_ = true;
    displaySearchTerm(term);
    // Later pages belong to the old term and go at once. The first page stays until showPage
    // replaces it, so a failed search still has stations to show.
    removeInfiniteScrollSections();
    doSearch(kFirstPageSection, false);
}

void LeadTableViewController::doSearch(long section, bool replace) {
    seedSearchTerm();
    // There is no term in memory or in the settings, so nothing can be loaded until the user gives
    // one.
    if (!searchTerm_) {
        showSearchDialog();
        return;
    }
    // A page becomes a new section only when paging on. The first page has had its section since
    // viewDidLoad and a refresh keeps the section it is given, so both of these replace rows.
    const LeadPageLoader::Page page{section, pageNumberOfSection(section), !replace && section != kFirstPageSection};
    if (!pages_.load(page, *searchTerm_, getUnits())) {
        // Its last row showed again before the first load came back.
        return;
    }
    if (isNewSearch_) {
        kit::ProgressHUD::showWithStatus(fnd::localized("Searching"));
    }
}

void LeadTableViewController::pageLoaded(const LeadPageLoader::Page& page, LeadPageLoader::Outcome outcome,
                                         const std::shared_ptr<SpotSet>& reply) {
    using Outcome = LeadPageLoader::Outcome;
    // NoMoreStations ends paging quietly, whereas NoResults tells the user. A failed load goes on
    // to an alert that can repeat it; an inserting page is passed on as not replacing, so that the
    // retry inserts it again.
    switch (outcome) {
    case Outcome::Stations:
        showPage(page, *reply);
        return;
    case Outcome::NoMoreStations:
        allStationsShown_ = true;
        isSearching_ = false;
        endLoadingDisplay();
        return;
    case Outcome::NoResults:
        pageFailed();
        return;
    case Outcome::CouldNotLoad:
        break;
    }
    pageCouldNotLoad(page.section, !page.inserting);
}

void LeadTableViewController::showPage(const LeadPageLoader::Page& page, const SpotSet& reply) {
    const long section = page.section;
    // The centre of the answer is kept for the screens opened from here: the tides, the wind map
    // and the onsite report.
    searchLat_ = reply.search_lat();
    searchLon_ = reply.search_lon();
    const auto& spots = reply.spots();
    // A page short of kStationsPerPage, by the reply's own count or by the stations it holds, is
    // taken as the last. loadNextPageAfter reads this and stops asking.
    allStationsShown_ =
        reply.spot_count() < kStationsPerPage || static_cast<long>(spots.size()) < kStationsPerPage;
    if (isNewSearch_) {
        // A new search moves the map to its centre; a refresh or a later page leaves the map where
        // it is.
        updateMapRegion(*searchLat_, *searchLon_);
    }
    std::vector<Row> rows(spots.begin(), spots.end());
    const auto table = isViewLoaded() ? tableView() : nullptr;
    if (!page.inserting) {
        // Sections may have gone while the page was loading, so the number is checked before it
        // serves as an index. This also keeps stations from overwriting the entries, the tip or
        // the link.
        if (!isPageSection(section) || section >= static_cast<long>(tvDataSource_.size())) {
            fnd::Log::error(fnd::format("Wind list: section %ld no longer holds a page", section));
            return;
        }
        tvDataSource_[section] = std::move(rows);
        if (table) {
            table->reloadSections({section}, ui::TableViewRowAnimation::None);
        }
    } else {
        // A new page goes in where the link is and pushes the link down by one. Any other place
        // would put the pages out of order.
        if (section != linkSection()) {
            fnd::Log::error(fnd::format("Wind list: page %ld does not follow the last page", page.number));
            return;
        }
        tvDataSource_.insert(tvDataSource_.begin() + section, std::move(rows));
        if (table) {
            table->insertSections({section}, ui::TableViewRowAnimation::None);
        }
    }
    // The page's age counts from its arrival here; isSectionDataIsOld compares it with
    // kPageMaximumAge.
    refreshTimestamps_[section] = fnd::Clock::now();
    isSearching_ = false;
    if (scrollToTop_ && table) {
        // The top of the content lies at minus the top inset: an inset of 20 needs an offset of
        // -20, as 0 would leave the list scrolled 20 points down. Without a view the flag stays
        // set for a later page.
        table->setContentOffset({0, -table->contentInset().top});
        scrollToTop_ = false;
    }
    if (isNewSearch_) {
        // Saved once stations have come, so a term that found nothing does not replace the saved
        // one.
        LeadSearch::saveSearchTerm(searchTerm_);
        isNewSearch_ = false;
    }
    if (section == kFirstPageSection) {
        // Later pages continue the first one's term, so the first page alone sets pagesTerm_.
        pagesTerm_ = searchTerm_;
    }
    endLoadingDisplay();
}

void LeadTableViewController::pageFailed() {
    // searchTerm_ still holds the term that found nothing; keepShownSearch puts the shown one back
    // when the alert has gone.
    isNewSearch_ = false;
    isSearching_ = false;
    endLoadingDisplay();
    showInvalidSearch();
}

// Unlike an answer without stations, this search may well succeed when
// repeated: Retry repeats it rather than asking for a new one.
void LeadTableViewController::pageCouldNotLoad(long section, bool replace) {
    // isNewSearch_ is remembered before it is cleared, so that repeating a new search again saves
    // its term and moves the map.
    failedPage_ = FailedPage{section, replace, isNewSearch_};
    isNewSearch_ = false;
    isSearching_ = false;
    endLoadingDisplay();
    auto alert = fnd::make<ui::AlertView>(
        fnd::localized("Search Failed"), fnd::localized("The stations could not be loaded."),
        std::weak_ptr<ui::AlertViewDelegate>(self()), fnd::localized("Cancel"),
        std::vector<std::string>{fnd::localized("Retry")});
    alert->setTag(kLoadFailedTag);
    alert->show();
}

void LeadTableViewController::retryFailedPage() {
    if (!failedPage_) {
        return;
    }
    // Copied and cleared before doSearch, as a repeat that fails fills failedPage_ again.
    const FailedPage page = *failedPage_;
    failedPage_.reset();
    isNewSearch_ = page.newSearch;
    doSearch(page.section, page.replace);
}

// Once the alert of a new search that failed has gone, the stations shown
// are again those of the search before: the header, pull-to-refresh, paging
// and the entry rows go on with it. With no stations shown the failed term
// stays, as there is no other.
void LeadTableViewController::keepShownSearch() {
    if (!pagesTerm_) {
        return;
    }
    searchTerm_ = pagesTerm_;
    displaySearchTerm(pagesTerm_);
}

void LeadTableViewController::endLoadingDisplay() {
    // One finished load uses up the flag, so the next appearance searches anew unless a row was
    // tapped in between.
    isRefresh_ = false;
    kit::ProgressHUD::dismiss();
    stopLoading();
}

bool LeadTableViewController::isSectionDataIsOld(long section) const {
    const auto found = refreshTimestamps_.find(section);
    // A section with no recorded time counts as not old, so scrolling does not reload it.
    return found != refreshTimestamps_.end() && fnd::Clock::now() - found->second > kPageMaximumAge;
}

void LeadTableViewController::refreshSpots(bool force) {
    if (!isViewLoaded()) {
        return;
    }
    // Several visible rows share a page, and each page is asked for once: rows 0 to 5 of section 1
    // and 0 to 2 of section 3 give one load for 1 and one for 3.
    std::set<long> seen;
    for (const auto& path : tableView()->indexPathsForVisibleRows()) {
        if (!isPageSection(path.section) || !seen.insert(path.section).second) {
            continue;
        }
        if (force || isSectionDataIsOld(path.section)) {
            doSearch(path.section, true);
        }
    }
}

void LeadTableViewController::updateTimestamps() {
    const auto display = KRAPI::sharedKRAPI()->settingsValueForKey("time_display");
    // A time_display other than 0 leaves the rows' times as they are; a missing setting counts as
    // 0.
    if ((display && fnd::integerValue(*display, 0) != 0) || !isViewLoaded()) {
        return;
    }
    const auto table = tableView();
    for (const auto& path : table->indexPathsForVisibleRows()) {
        const auto spot = isPageSection(path.section) ? rowStation(path.section, path.row) : nullptr;
        const auto cell = std::dynamic_pointer_cast<SpotTableViewCell>(table->cellForRowAtIndexPath(path));
        // Either can be missing: a row outside the pages has no station, and the cast gives null
        // for another kind of cell or for none.
        if (spot && cell) {
            cell->updateTimestamp(*spot);
        }
    }
}

// ---- table ------------------------------------------------------------------------------------

long LeadTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(tvDataSource_.size());
}

long LeadTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    return section >= 0 && section < static_cast<long>(tvDataSource_.size())
               ? static_cast<long>(tvDataSource_[section].size())
               : 0;
}

double LeadTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                 const ui::IndexPath& indexPath) {
    return isPageSection(indexPath.section) ? kStationRowHeight : kRowHeight;
}

double LeadTableViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section) {
    return section == kFirstPageSection ? kHeaderHeight : 0;
}

std::shared_ptr<ui::View> LeadTableViewController::tableViewViewForHeaderInSection(ui::TableView& table,
                                                                                   long section) {
    return section == kFirstPageSection ? LeadRowCells::firstPageHeader(table.bounds().width(), kHeaderHeight) : nullptr;
}

const LeadTableViewController::Row* LeadTableViewController::rowAt(long section, long row) const {
    // Gives a pointer into tvDataSource_, good until the sections or rows change, and null for a
    // place out of range. rowText and rowStation copy from it, so what they return outlives such a
    // change.
    if (section < 0 || section >= static_cast<long>(tvDataSource_.size())) {
        return nullptr;
    }
    const auto& rows = tvDataSource_[section];
    return row >= 0 && row < static_cast<long>(rows.size()) ? &rows[row] : nullptr;
}

std::string LeadTableViewController::rowText(long section, long row) const {
    const Row* found = rowAt(section, row);
    // A row holds either a text or a station; get_if gives null for the other kind, which ends
    // here as an empty string.
    const auto* text = found ? std::get_if<std::string>(found) : nullptr;
    return text ? *text : std::string();
}

std::shared_ptr<Spot> LeadTableViewController::rowStation(long section, long row) const {
    const Row* found = rowAt(section, row);
    const auto* spot = found ? std::get_if<std::shared_ptr<Spot>>(found) : nullptr;
    return spot ? *spot : nullptr;
}

std::shared_ptr<ui::TableViewCell>
LeadTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                        const ui::IndexPath& indexPath) {
    if (indexPath.section == kEntriesSection) {
        return LeadRowCells::entryCell(table, rowText(kEntriesSection, indexPath.row));
    }
    if (indexPath.section == kTipSection) {
        return LeadRowCells::tipCell(table, rowText(kTipSection, 0));
    }
    if (isPageSection(indexPath.section)) {
        return stationCell(table, indexPath);
    }
    // What is left is the link. Its place moves as pages come, so it is found through linkSection
    // rather than by a fixed number.
    return LeadRowCells::linkCell(table, rowText(linkSection(), 0));
}

std::shared_ptr<ui::TableViewCell> LeadTableViewController::stationCell(ui::TableView& table,
                                                                        const ui::IndexPath& indexPath) {
    const auto spot = rowStation(indexPath.section, indexPath.row);
    // The row's picture goes to whichever cell shows this record at this
    // place when it arrives: none after a new search, a refresh that
    // replaced the record or a scroll that took the row off screen.
    std::weak_ptr<LeadTableViewController> weakSelf = self();
    // The lookup runs later, so it keeps the path by value and the list and record weakly: a
    // waiting load keeps neither of them alive.
    std::weak_ptr<Spot> weakSpot = spot;
    const ui::IndexPath path = indexPath;
    auto lookup = [weakSelf, weakSpot, path]() -> std::shared_ptr<SpotTableViewCell> {
        const auto screen = weakSelf.lock();
        const auto record = weakSpot.lock();
        if (!screen || !record || !screen->isViewLoaded() || screen->rowStation(path.section, path.row) != record) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<SpotTableViewCell>(screen->tableView()->cellForRowAtIndexPath(path));
    };
    return LeadRowCells::stationCell(table, spot.get(), std::move(lookup), *graphLoadingQueue_);
}

void LeadTableViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& table,
                                                                        ui::TableViewCell& cell,
                                                                        const ui::IndexPath& indexPath) {
    using Kind = LeadRowCells::Kind;
    const long section = indexPath.section;
    LeadRowCells::styleForDisplay(cell, section == kEntriesSection ? Kind::Entry
                                        : section == kTipSection   ? Kind::Tip
                                        : isPageSection(section)   ? Kind::Station
                                                                   : Kind::Link);
    loadNextPageAfter(table, indexPath);
}

// Infinite scroll: the last row of the last page asks for the next page.
void LeadTableViewController::loadNextPageAfter(ui::TableView& table, const ui::IndexPath& shown) {
    // The next page continues the stations shown; a page of a new search
    // that failed would follow another search's stations.
    if (allStationsShown_ || pagesTerm_ != searchTerm_) {
        return;
    }
    // With 4 sections there is just the first page, and 4 - 2 would give the tip, hence the
    // special case. With 6 the link is section 5 and the last page section 4.
    const long sections = static_cast<long>(tvDataSource_.size());
    const long last = sections == 4 ? kFirstPageSection : sections - 2;
    const long rows = table.numberOfRowsInSection(last);
    // A last page of 25 rows asks when row 24 is displayed; an empty one does not ask. The new
    // page is meant for the section the link holds now.
    if (shown.section == last && rows > 0 && shown.row == rows - 1) {
        isSearching_ = true;
        doSearch(linkSection(), false);
    }
}

void LeadTableViewController::tableViewDidEndDisplayingCellForRowAtIndexPath(ui::TableView&,
                                                                             ui::TableViewCell& cell,
                                                                             const ui::IndexPath&) {
    // The row has left the screen, so its graph is no longer needed. Cells of other kinds have
    // none, and the cast passes them by.
    if (auto* station = dynamic_cast<SpotTableViewCell*>(&cell)) {
        station->cancelGraphLoad();
    }
}

void LeadTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                               const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Makes the next viewDidAppear refresh in place, so the user comes back to the same rows
    // instead of the top of a new search.
    isRefresh_ = true;
    if (!rowAt(indexPath.section, indexPath.row)) {
        return;
    }
    if (indexPath.section == kEntriesSection) {
        openEntry(rowText(kEntriesSection, indexPath.row));
        return;
    }
    if (isPageSection(indexPath.section)) {
        if (const auto spot = rowStation(indexPath.section, indexPath.row)) {
            openStation(*spot);
        }
        return;
    }
    // A tap on the tip also gets this far, and does no more than lose its highlight.
    if (indexPath.section == linkSection()) {
        presentBrowser(fnd::AppConfig::hostOrWebHost("help_center_host") + kLeadHelpArticlePath);
    }
}

void LeadTableViewController::openEntry(const std::string& item) {
    if (item == fnd::localized("Pro Forecasts")) {
        // With no factory set in screens_, a placeholder screen of the same title is shown.
        const auto& factory = screens_.operationalForecasts;
        presentModally(factory ? factory() : PlaceholderScreen::make(fnd::localized("Pro Forecasts")), true,
                       false);
    } else if (item == fnd::localized("Tides")) {
        auto tides = TideStationViewController::init();
        // Until a first answer has come there is no centre, and the tides screen is given no
        // position.
        if (searchLat_ && searchLon_) {
            tides->setLatitude(*searchLat_);
            tides->setLongitude(*searchLon_);
        }
        presentModally(tides, true, false);
    } else if (item == fnd::localized("Kite Classifieds, Videos, News")) {
        // A missing token, or one that gives no text, is passed on as an empty string.
        const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
        presentModally(BrowserViewController::initWithPage(
                           fnd::AppConfig::hostOrWebHost("community_host") + kLeadCommunityPath,
                           token ? fnd::textValue(*token).value_or("") : std::string()),
                       false, false);
    } else {
        navigateToWindMap();
    }
}

void LeadTableViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    PullRefreshTableViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
    // If the list is still rolling, scrollViewDidEndDecelerating does this once it rests, so the
    // pages checked are those finally in view.
    if (!willDecelerate) {
        refreshSpots(false);
        updateTimestamps();
    }
}

void LeadTableViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    PullRefreshTableViewController::scrollViewDidEndDecelerating(scrollView);
    refreshSpots(false);
    updateTimestamps();
}

// ---- navigation -------------------------------------------------------------------------------

std::shared_ptr<KRSpot> LeadTableViewController::convertSpotSet(const Spot& spot) {
    fnd::Value data = fnd::Value::object();
    // A text the station lacks is left out of the record altogether, rather than stored as an
    // empty one.
    const auto text = [&data](const char* key, const std::optional<std::string>& value) {
        if (value) {
            data[key] = *value;
        }
    };
    data["atemp"] = spot.atemp();
    data["avg"] = spot.avg();
    data["dir"] = spot.dir();
    text("dir_text", spot.dir_text());
    data["distance"] = spot.distance();
    data["fav_sort_order"] = spot.fav_sort_order();
    data["fav_spot_id"] = spot.fav_spot_id();
    data["is_favorite"] = spot.is_favorite();
    data["lat"] = spot.lat();
    data["lon"] = spot.lon();
    text("name", spot.name());
    data["provider"] = spot.provider();
    data["spot_id"] = spot.spot_id();
    text("spot_message", spot.spot_message());
    // Some keys differ from the station's own names: rank goes in as spot_rank, and the status
    // object is flattened into spot_status and status_message, both left out when there is no
    // status.
    data["spot_rank"] = spot.rank();
    if (spot.status()) {
        data["spot_status"] = spot.status()->statusCode();
        text("status_message", spot.status()->statusMessage());
    }
    text("source_message", spot.source_message());
    text("timestamp", spot.timestamp());
    data["type"] = spot.type();
    text("wind_desc", spot.wind_desc());
    return KRSpot::initWithSpotData(data);
}

void LeadTableViewController::openStation(const Spot& spot) {
    if (const auto app = AppDelegate::sharedDelegate()) {
        // Set before the page is taken and pushed, so the chosen station is already in place when
        // the page shows.
        app->setCurrentSpot(convertSpotSet(spot));
    }
    const auto station = SharedStationPage::takeForShowing();
    if (const auto navigation = navigationController(); navigation && station) {
        navigation->pushViewController(station, true);
    }
}

void LeadTableViewController::presentModally(const std::shared_ptr<ui::ViewController>& screen, bool rotating,
                                             bool formSheet) {
    if (!screen) {
        return;
    }
    std::shared_ptr<ui::NavigationController> holder;
    if (rotating) {
        holder = RotatingNavigationController::initWithRootViewController(screen);
    } else {
        holder = fnd::make<ui::NavigationController>(screen);
    }
    // On a phone formSheet has no effect, and the screen keeps its usual presentation.
    if (formSheet && fnd::Device::isTablet()) {
        holder->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    }
    if (rotating) {
        // A rotating screen is presented from the navigation controller when there is one;
        // otherwise the list presents it itself, as it does the others.
        if (const auto navigation = navigationController()) {
            navigation->presentViewController(holder, true);
            return;
        }
    }
    presentViewController(holder, true);
}

void LeadTableViewController::presentBrowser(const std::string& url) {
    presentModally(BrowserViewController::initWithUrls(url), false, false);
}

void LeadTableViewController::navigateToWindMap() {
    const auto app = AppDelegate::sharedDelegate();
    if (app && app->leftSideMenuController()) {
        // Before any search has answered, 0 and 0 are passed as the centre.
        app->leftSideMenuController()->navigateToObservationsMapWithOptions(
            static_cast<float>(searchLat_.value_or(0)), static_cast<float>(searchLon_.value_or(0)),
            kMapZoomLevel, false);
    }
}

void LeadTableViewController::onsiteReportAction() {
    const auto settings = KRAPI::userDefaults();
    for (const char* key : kLeadOnsiteDraftKeys) {
        // Blanked and flushed before the form is made, so that it does not start from the texts of
        // an earlier report. The search centre handed to the factory may be unset.
        settings->setObject(key, std::string());
    }
    settings->synchronize();
    const auto& factory = screens_.onsiteReport;
    presentModally(factory ? factory(searchLat_, searchLon_)
                           : PlaceholderScreen::make(fnd::localized("Onsite Report")),
                   true, true);
}

void LeadTableViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu();
    }
}

// ---- dialogs ----------------------------------------------------------------------------------

void LeadTableViewController::showSearch() {
    showSearchDialog();
}

void LeadTableViewController::showSearchDialog() {
    search().showSearchDialog();
}

void LeadTableViewController::cancelSearchDialog() {
    // Looks at search_ directly, as search() would create one merely to find no dialog to cancel.
    if (search_) {
        search_->cancelSearchDialog();
    }
}

void LeadTableViewController::showInvalidSearch() {
    auto alert =
        fnd::make<ui::AlertView>(fnd::localized("Invalid Search"), fnd::localized("No results for search"),
                                 std::weak_ptr<ui::AlertViewDelegate>(self()), fnd::localized("Cancel"),
                                 std::vector<std::string>{fnd::localized("Retry")});
    // Both failure alerts report to the same delegate method, which tells them apart by this tag.
    alert->setTag(kInvalidSearchTag);
    alert->show();
}

void LeadTableViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long buttonIndex) {
    if (alert.tag() == kInvalidSearchTag) {
        // The shown term comes back before the dialog opens, so cancelling that dialog leaves the
        // header in step with the rows.
        keepShownSearch();
        if (buttonIndex == 1) {
            showSearchDialog();
        }
    } else if (alert.tag() == kLoadFailedTag) {
        // Retry, at index 1, must keep the failed term, since doSearch reads searchTerm_. Say a
        // search for Maui fails over a list for Hood River: Retry asks for Maui again, while
        // Cancel puts Hood River back in the header.
        if (buttonIndex == 1) {
            retryFailedPage();
        } else {
            failedPage_.reset();
            keepShownSearch();
        }
    }
}
