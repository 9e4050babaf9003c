#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/TaggedURLConnectionDelegate.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class AsyncImageView;
class TaggedURLConnection;
class TideObject;
namespace ui {
class ScrollView;
class TableView;
} // namespace ui

// The predicted tides of one tide station, straight from the product's web
// host: a table of the high and low waters grouped by day, and the tide
// curve as a picture three screens wide that scrolls sideways. Both requests
// start as the view loads. Main thread only.
class TideStationGraphViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public TaggedURLConnectionDelegate {
public:
    // Day keys ("yyyy-MM-dd") in ascending order, case ignored.
    struct DayKeyLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using TideList = std::vector<std::shared_ptr<TideObject>>;
    using Sections = std::map<std::string, TideList, DayKeyLess>;

    static constexpr const char* kInterfaceFileName = "TideStationGraphViewController";
    static constexpr const char* kCellIdentifier = "TidesObsCell";
    static constexpr int kGraphViewTag = 1;
    static constexpr int kGraphImageTag = 999;
    static constexpr double kRowHeight = 35;
    static constexpr double kHeaderHeight = 22;
    // How many screen widths the tide curve spans.
    static constexpr int kGraphScreens = 3;

    explicit TideStationGraphViewController(fnd::Passkey);
    ~TideStationGraphViewController() override;
    static std::shared_ptr<TideStationGraphViewController> initWithNibName(std::string nibName);
    std::string className() const override;

    const std::string& stationName() const { return stationName_; }
    void setStationName(std::string name) { stationName_ = std::move(name); }
    std::int64_t stationId() const { return stationId_; }
    void setStationId(std::int64_t stationId) { stationId_ = stationId; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::ScrollView>& graphView() const { return graphView_; }
    const std::shared_ptr<AsyncImageView>& graphImageView() const { return graphImageView_; }
    const TideList& tidesArray() const { return tidesArray_; }
    const Sections& sections() const { return sections_; }
    // The address the events came from, after any redirect.
    const std::string& baseURL() const { return baseURL_; }

    // An address on the product's web host with each value escaped as a
    // query component, so that no value can add to or end the query.
    static std::string webHostAddress(std::string_view path, const fnd::UrlEscape::Pairs& values);
    static std::string tideEventsAddress(std::int64_t stationId);
    static std::string tideGraphAddress(std::int64_t stationId, int width, int height, double now);

    // Layout (points), from the page's size as it stands now.
    static float tideGraphHeight();
    // A phone held sideways shows the curve beside the table, not below it.
    bool graphBesideTable() const;
    gfx::Rect tideGraphFrame() const;
    gfx::Rect tableViewFrame() const;
    double bannerAdHeight() const;
    double navigationHeight() const;
    double navAndAdHeight() const;
    void adjustControlPlacement();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    void connectionDidFinishLoading(TaggedURLConnection& connection) override;
    void connectionDidFailWithError(TaggedURLConnection& connection, const net::HttpError& error) override;
    // Makes the events and their days from the bytes of a tide reply; a
    // reply that is not ASCII JSON with "tideEvents" gives none.
    void readTideReply(const std::string& data);

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Room for the table's header and three rows below the curve.
    static constexpr double kLeastTableHeight = kHeaderHeight + 3 * kRowHeight;

private:
    gfx::Rect pageBounds() const;
    double pageWidth() const;
    double roomAboveBanner() const;
    // The width of the rows the table shows.
    double rowWidth() const;
    const TideList* eventsOfSection(long section) const;
    void startTideRequest();
    void loadGraph();

    std::string stationName_;
    std::int64_t stationId_ = 0;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ScrollView> graphView_;
    std::shared_ptr<AsyncImageView> graphImageView_;
    TideList tidesArray_;
    Sections sections_;
    fnd::DateFormatter format_;
    fnd::DateFormatter format1_;
    std::string responseData_;
    std::string baseURL_;
    std::shared_ptr<TaggedURLConnection> connection_;
};
