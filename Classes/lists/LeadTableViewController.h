#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Classes/controls/PullRefreshTableViewController.h"
#include "Classes/lists/LeadPageLoader.h"
#include "Classes/lists/LeadSearch.h"
#include "Classes/lists/SpotQueryUnits.h"
#include "platform/ui/AlertViewDelegate.h"

namespace fnd {
class OperationQueue;
class Timer;
} // namespace fnd
namespace kit {
class SideMenuContainer;
}
namespace maps {
class LocationManager;
}
namespace ui {
class AlertView;
class Label;
} // namespace ui
class KRSpot;
class Spot;
class SpotSet;

// "Wind List": the weather stations around a search term (a place, a post
// code or a "lat,lon" pair) as the server ranks them, 25 to a page, with
// further pages loaded as the user scrolls to the end. Above the stations
// stand the entry rows (meteorologists' forecasts, tides, the community page
// for kiters, the wind map); below them a tip row and a link for proposing a
// station. A station row opens its station page.
//
// Sections: 0 entries, 1 page 1, 2 the tip, 3 to n - 2 pages 2 and later,
// n - 1 the link.
//
// Without a term of its own the list searches the stored "leadSearchTerm",
// which it writes after each successful new search and the map writes with
// its centre, so that the list follows the map.
//
// The list holds the sections and wires three parts: `LeadPageLoader`
// brings the pages, `LeadSearch` keeps the term and asks the user for a new
// one, `LeadRowCells` makes the rows.
//
// Main thread. The rows' graphs load on the list's own operation queue.
class LeadTableViewController : public PullRefreshTableViewController, public ui::AlertViewDelegate {
public:
    // A row: an entry, tip or link text, or a station.
    using Row = std::variant<std::string, std::shared_ptr<Spot>>;

    explicit LeadTableViewController(fnd::Passkey);
    ~LeadTableViewController() override;

    static std::shared_ptr<LeadTableViewController> init();
    // What the side menu and the home screen make: a new list, with the term
    // when there is one.
    static std::shared_ptr<LeadTableViewController>
    initWithSearchTerm(const std::optional<std::string>& term);

    std::string className() const override;

    // Screens of other subsystems the list opens, given by whoever makes the
    // list; an empty member shows a plain page with the row's title.
    struct Screens {
        std::function<std::shared_ptr<ui::ViewController>()> operationalForecasts;
        // The onsite-report composer for the search centre (none before a
        // successful search).
        std::function<std::shared_ptr<ui::ViewController>(std::optional<double> latitude,
                                                          std::optional<double> longitude)>
            onsiteReport;
    };
    void setScreens(Screens screens) { screens_ = std::move(screens); }

    const std::optional<std::string>& searchTerm() const { return searchTerm_; }
    void setSearchTerm(std::optional<std::string> term) { searchTerm_ = std::move(term); }

    // ---- loading ----
    void doNewSearch(const std::optional<std::string>& term);
    // Loads the page of `section`; with `replace`, or for section 1, the
    // reply replaces the section, otherwise it is inserted there.
    void doSearch(long section, bool replace);
    void refreshSpots(bool force);
    bool isSectionDataIsOld(long section) const;
    void doRefresh();
    void refresh() override;
    void updateTimestamps();
    void seedSearchTerm();
    void displaySearchTerm(const std::optional<std::string>& term);
    static bool isLatLonSearch(const std::string& term) { return LeadSearch::isLatLonSearch(term); }
    static std::string headerTextForTerm(const std::string& term) { return LeadSearch::headerTextForTerm(term); }
    static SpotQueryUnits getUnits();
    void updateMapRegion(double latitude, double longitude);
    // The station page's spot for a row's record.
    static std::shared_ptr<KRSpot> convertSpotSet(const Spot& spot);
    std::vector<std::string> getOtherSectionItems() const;
    void refreshOtherSection();
    void removeInfiniteScrollSections();
    // Pages 2 and later: at least 3 and before the link.
    bool isInfiniteScrollSection(long section) const;
    bool isPageSection(long section) const;

    // ---- dialogs and navigation ----
    void showSearchDialog();
    void showSearch();
    // The search dialog goes as its Cancel would; the list's other alerts,
    // whose Cancel does something, stay.
    void cancelSearchDialog();
    void showInvalidSearch();
    void navigateToWindMap();
    void onsiteReportAction();
    void showMenu();
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    void setHeader();
    void createTableViewHeader();
    void shrinkTableViewForAd();

    // ---- life cycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    bool shouldAutorotate() const override { return true; }

    // ---- table ----
    long numberOfSectionsInTableView(ui::TableView&) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long section) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidEndDisplayingCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // ---- the alerts' callback ----
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long buttonIndex) override;

    // ---- state ----
    const std::vector<std::vector<Row>>& tvDataSource() const { return tvDataSource_; }
    const std::map<long, double>& refreshTimestamps() const { return refreshTimestamps_; }
    const std::optional<double>& searchLat() const { return searchLat_; }
    const std::optional<double>& searchLon() const { return searchLon_; }
    bool allStationsShown() const { return allStationsShown_; }
    bool isSearching() const { return isSearching_; }
    bool isNewSearch() const { return isNewSearch_; }
    void setIsNewSearch(bool value) { isNewSearch_ = value; }
    bool isRefresh() const { return isRefresh_; }
    void setIsRefresh(bool value) { isRefresh_ = value; }
    bool scrollToTop() const { return scrollToTop_; }
    void setScrollToTop(bool value) { scrollToTop_ = value; }
    const std::shared_ptr<ui::Label>& tvHeaderLabel() const { return tvHeaderLabel_; }
    const std::shared_ptr<ui::AlertView>& searchDialog() const;
    const std::shared_ptr<fnd::OperationQueue>& graphLoadingQueue() const { return graphLoadingQueue_; }
    const std::shared_ptr<fnd::Timer>& timestampTimer() const { return timestampTimer_; }
    const std::shared_ptr<maps::LocationManager>& locationManager() const;

    static constexpr int kStationsPerPage = LeadPageLoader::kStationsPerPage;
    static constexpr double kPageMaximumAge = 300;
    static constexpr double kStationRowHeight = 80;
    static constexpr double kRowHeight = 44;
    static constexpr double kHeaderHeight = 20;
    static constexpr int kSearchDialogTag = LeadSearch::kSearchDialogTag;
    static constexpr int kInvalidSearchTag = 150;
    // The search got no answer (no reply, or one that could not be read).
    static constexpr int kLoadFailedTag = 151;
    static constexpr int kMapZoomLevel = 8;
    static constexpr long kEntriesSection = 0;
    static constexpr long kFirstPageSection = 1;
    static constexpr long kTipSection = 2;

private:
    std::shared_ptr<LeadTableViewController> self();
    long linkSection() const { return static_cast<long>(tvDataSource_.size()) - 1; }
    long pageNumberOfSection(long section) const { return section >= 2 ? section - 1 : 1; }
    LeadSearch& search();
    void pageLoaded(const LeadPageLoader::Page& page, LeadPageLoader::Outcome outcome,
                    const std::shared_ptr<SpotSet>& reply);
    void showPage(const LeadPageLoader::Page& page, const SpotSet& reply);
    void pageFailed();
    void pageCouldNotLoad(long section, bool replace);
    void retryFailedPage();
    void keepShownSearch();
    void endLoadingDisplay();
    void presentModally(const std::shared_ptr<ui::ViewController>& screen, bool rotating, bool formSheet);
    void presentBrowser(const std::string& url);
    void openEntry(const std::string& item);
    void openStation(const Spot& spot);
    // The row at `section` and `row`; none past the sections' ends.
    const Row* rowAt(long section, long row) const;
    // The text of the row, none for a station's.
    std::string rowText(long section, long row) const;
    // The station of the row, none for a text's.
    std::shared_ptr<Spot> rowStation(long section, long row) const;
    std::shared_ptr<ui::TableViewCell> stationCell(ui::TableView& table, const ui::IndexPath& indexPath);
    void loadNextPageAfter(ui::TableView& table, const ui::IndexPath& shown);
    void startTimestampTimer();
    void stopTimestampTimer();

    std::vector<std::vector<Row>> tvDataSource_;
    std::map<long, double> refreshTimestamps_;
    std::optional<std::string> searchTerm_;
    // The term the shown pages were found for: after a new search that
    // failed it is still the one before.
    std::optional<std::string> pagesTerm_;
    std::optional<double> searchLat_;
    std::optional<double> searchLon_;
    bool allStationsShown_ = false;
    bool isSearching_ = false;
    bool isNewSearch_ = false;
    bool isRefresh_ = false;
    bool scrollToTop_ = false;
    std::shared_ptr<ui::Label> tvHeaderLabel_;
    std::shared_ptr<fnd::Timer> timestampTimer_;
    std::shared_ptr<fnd::OperationQueue> graphLoadingQueue_;
    Screens screens_;
    // Made on first use, with its hooks back to the list.
    std::shared_ptr<LeadSearch> search_;
    // The page whose load got no answer, for the alert's Retry.
    struct FailedPage {
        long section = 0;
        bool replace = false;
        bool newSearch = false;
    };
    std::optional<FailedPage> failedPage_;
    // Last, so that it goes first: no page comes to a screen half gone.
    // Renewed by every new search, whose older pages are then dropped.
    LeadPageLoader pages_;
};
