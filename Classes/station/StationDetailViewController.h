#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/PullRefreshTableViewController.h"
#include "Classes/server/KRAPISpotRequest.h"
#include "Classes/station/SpotForecastLoad.h"
#include "Classes/station/StationForecastTableCell.h"
#include "platform/ui/AlertViewDelegate.h"

class KRAlertViewController;
class KRLoadFailureView;
class KRAPIGetAvailableModelsRequest;
class KRAPIGetModelDataBySpot;
class KRAPISpotGetSpotSetByListRequest;
class KRModelData;
class KRSpot;
class ModelData;
class StationForecastTableCell;
namespace fnd {
class Timer;
struct Notification;
} // namespace fnd
namespace ui {
class Button;
}

// The page a spot opens to: its latest reading (or, for a point tapped on
// the forecast map, the model's values there) in the first row, then rows
// that open its wind graph, forecast table, nearby tide stations and
// station information, and on a tablet its dashboard. The star in the
// navigation bar adds the spot to the active profile; once the spot is a
// favourite it becomes the alert button.
//
// The map and the wind list reuse the one page the application delegate
// keeps; the favourites list pushes that same page; the alert lists and the
// URL handler make their own. Every opener first makes the spot the
// application's current spot, from which the page takes it; the map hands a
// forecast-map point over through the page's own properties instead. Back
// from under a screen presented over it, the page keeps its own spot and
// makes it the current spot again.
//
// The page refreshes on pull-down, on a timer of the cache lifetime, when
// the application becomes active ("UpdateStationDetailIfApplicable") and
// when the side-menu container opens it; the reading's age is redrawn every
// second. Main thread only.
class StationDetailViewController : public PullRefreshTableViewController,
                                    public KRSpotSetRequestDelegate,
                                    public ui::AlertViewDelegate {
public:
    static constexpr const char* kInterfaceFileName = "StationDetailViewController";
    static constexpr const char* kGenInfoCellIdentifier = "GenInfoCell";
    static constexpr const char* kModelDataCellIdentifier = "ModelDataTableCell";
    static constexpr const char* kNavigationCellIdentifier = "Cell";
    static constexpr const char* kGenInfoGraphCellIdentifier = "GenInfoGraphCell";
    // The forecast-map point's type: no server id, refreshed without a request.
    static constexpr std::int32_t kForecastMapPointType = -1;
    // The data timer's interval when the cache lifetime gives none.
    static constexpr double kMinimumRefreshInterval = 60;
    static constexpr double kTopRowHeight = 80;
    static constexpr double kNavigationRowHeight = 60;
    static constexpr double kDashboardRowHeight = 85;
    static constexpr double kDashboardGraphRowHeight = 280;
    static constexpr double kDashboardForecastRowHeight = 170;

    explicit StationDetailViewController(fnd::Passkey key,
                                         ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~StationDetailViewController() override;
    static std::shared_ptr<StationDetailViewController> initWithNibName(std::string nibName);
    static std::shared_ptr<StationDetailViewController> initWithStyle(ui::TableViewStyle style);
    std::string className() const override;

    // The page the map and the wind list reuse, kept by the application
    // delegate and made on first use; none without an installed delegate.
    static std::shared_ptr<StationDetailViewController> sharedStationPage();

    // ---- set by openers ------------------------------------------------------------------
    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    void setSpot(std::shared_ptr<KRSpot> spot) { spot_ = std::move(spot); }
    const std::shared_ptr<ModelData>& modelData() const { return modelData_; }
    void setModelData(std::shared_ptr<ModelData> modelData) { modelData_ = std::move(modelData); }
    const std::string& modelName() const { return modelName_; }
    void setModelName(std::string name) { modelName_ = std::move(name); }
    const std::string& modelTimeZone() const { return modelTimeZone_; }
    void setModelTimeZone(std::string name) { modelTimeZone_ = std::move(name); }
    bool overrideActiveSpot() const { return overrideActiveSpot_; }
    void setOverrideActiveSpot(bool override) { overrideActiveSpot_ = override; }
    bool isDashboard() const { return isDashboard_; }
    void setIsDashboard(bool dashboard) { isDashboard_ = dashboard; }
    // An opener is about to show the page again: it takes the current spot,
    // even when it went off screen under a presented screen, which otherwise
    // leaves it its own spot when it goes.
    void takeCurrentSpotWhenShown() { returnsFromUnderPresentation_ = false; }

    const std::string& graphLegendText() const { return graphLegendText_; }
    const std::shared_ptr<ui::Button>& addToProfileAndAlertsButton() const {
        return addToProfileAndAlertsButton_;
    }
    bool eventLogged() const { return eventLogged_; }
    // A spot-list request is on its way.
    bool isWaitingForSpot() const { return static_cast<bool>(spotRequest_); }

    // ---- life cycle ----------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    // ---- refreshing ----------------------------------------------------------------------
    void refresh() override;
    void refreshTopRow();
    void refreshDataViaTimer();
    void receiveRefreshNotification(const fnd::Notification& notification);
    void menuStateEventOccurred(const fnd::Notification& notification);
    void spotSetRequestSucceeded(KRAPISpotRequest& request) override;
    void spotSetRequestFailed() override;
    // Clears the request cache, reloads and re-places the refresh header.
    void refreshData();

    // ---- star and alert button -------------------------------------------------------------
    void updateAddToProfileAndAlertsButtonAppearance(bool animated);
    // Adds the spot to the active profile and refreshes once the server has
    // answered, so the refresh shows the spot as a favourite.
    void addSpotToActiveProfile();
    // A signed-in user gets the alert editor for the spot; a guest the
    // sign-in prompt (tag 1: "Cancel", "Sign In").
    void showAddAlert();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    // Made on the first alert-button tap and kept.
    const std::shared_ptr<KRAlertViewController>& alertViewController() const { return alertViewController_; }
    void setAlertViewController(std::shared_ptr<KRAlertViewController> editor) {
        alertViewController_ = std::move(editor);
    }
    static constexpr int kSignInAlertTag = 1;

    // ---- dashboard's forecast table --------------------------------------------------------
    // The models available at the spot, then the data of the user's model
    // for the spot (or the first), sizing the forecast row from the fields
    // the steps carry.
    const std::vector<std::string>& availableModels() const { return dashboardLoad_->availableModels(); }
    const std::vector<std::string>& availableModelIds() const { return dashboardLoad_->availableModelIds(); }
    std::int32_t selectedModelID() const { return dashboardLoad_->selectedModelID(); }
    const std::vector<std::shared_ptr<KRModelData>>& rawModelData() const { return rawModelData_; }
    double modelDataRowHeight() const { return modelDataRowHeight_; }
    StationForecastTableCell::ModelsAtSpot modelsAtSpot() const { return modelsAtSpot_; }
    const std::shared_ptr<KRAPIGetAvailableModelsRequest>& operation() const {
        return dashboardLoad_->operation();
    }
    const std::shared_ptr<KRAPIGetModelDataBySpot>& operation1() const {
        return dashboardLoad_->operation1();
    }
    const std::shared_ptr<StationForecastTableCell>& dashboardForecastCell() const {
        return dashboardForecastCell_;
    }
    void setDashboardForecastCell(std::shared_ptr<StationForecastTableCell> cell) {
        dashboardForecastCell_ = std::move(cell);
    }

    // The spot-detail tracking event for the page's spot, sent
    // synchronously. Returns the address sent (logged redacted).
    std::string trackSpotDetailEvent();
    // The same for `spot`; any thread.
    static std::string sendTrackingEvent(const KRSpot& spot);
    // The tracking address for a spot and the stored session and activity.
    static std::string trackingEventAddress(const KRSpot& spot);

    void shrinkTableViewForAd();
    void askForBanner();
    // Whether the page is in one of the side-menu container's panels rather
    // than in its centre.
    bool showsInSidePanel() const;
    void done();
    double getLabelHeightForIndex(const std::string& text);
    static std::string generateStackedObsStringForSpot(const KRSpot& spot);

    // The number of rows of the current layout.
    long numberOfRows() const;

    // ---- table ---------------------------------------------------------------------------
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              long section) override;

private:
    std::shared_ptr<StationDetailViewController> self();
    // The application's current spot; none without a delegate or spot.
    static std::shared_ptr<KRSpot> applicationCurrentSpot();
    // True when the map is not in nowcast mode and the current spot is a
    // nowcast point or a user-defined spot: the top row offers the nowcast.
    bool offersNowcast() const;
    bool spotHasServerId() const;
    // The server marks only an account's favourites; a guest's live in the
    // device's local list, which the spot-set reply knows nothing of.
    bool spotIsFavorite() const;
    void showSpotTitle();
    // Says above the rows that the spot could not be loaded, with Retry.
    void showLoadFailure(const std::string& why);
    void hideLoadFailure();
    void installStarButton();
    void stopObserving();
    void stopTimers();
    bool isCoveredByPresentation() const;
    void takeBackOwnSpot();
    std::shared_ptr<ui::TableViewCell> topRowCell(ui::TableView& tableView);
    std::shared_ptr<ui::TableViewCell> navigationCell(ui::TableView& tableView, const std::string& text,
                                                      const std::string& detail, const char* imageName);
    std::shared_ptr<ui::TableViewCell> dashboardCell(ui::TableView& tableView, long row);

    std::shared_ptr<KRSpot> spot_;
    std::shared_ptr<ModelData> modelData_;
    std::string modelName_;
    std::string modelTimeZone_;
    bool overrideActiveSpot_ = false;
    bool isDashboard_ = false;
    std::string graphLegendText_;
    std::shared_ptr<ui::Button> addToProfileAndAlertsButton_;
    std::shared_ptr<fnd::Timer> timer_;
    std::shared_ptr<fnd::Timer> timer1_;
    bool eventLogged_ = false;
    // Went off screen under a presented screen, rather than by a pop or an
    // opener taking it elsewhere.
    bool returnsFromUnderPresentation_ = false;
    // The latest spot-list request; replies of earlier ones are dropped.
    std::shared_ptr<KRAPISpotGetSpotSetByListRequest> spotRequest_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    std::shared_ptr<ui::TableViewCell> dashboardGraphCell_;
    std::shared_ptr<KRAlertViewController> alertViewController_;
    std::shared_ptr<StationForecastTableCell> dashboardForecastCell_;
    const std::shared_ptr<SpotForecastLoad> dashboardLoad_ = SpotForecastLoad::make();
    std::vector<std::shared_ptr<KRModelData>> rawModelData_;
    double modelDataRowHeight_ = kDashboardForecastRowHeight;
    StationForecastTableCell::ModelsAtSpot modelsAtSpot_ =
        StationForecastTableCell::ModelsAtSpot::NotYetKnown;
    bool dashboardForecastFailed_ = false;

    // Starts the forecast row's load: the models, then the chosen model's steps.
    void requestDashboardModels();
    // Tells the forecast row what the models reply listed.
    void showDashboardModelsAtSpot();
    void showDashboardSteps(KRAPIGetModelDataBySpot& request);
    // The forecast row says that the forecast could not be loaded, with
    // Retry, however the load failed.
    void showDashboardForecastFailure(SpotForecastLoad::Failure failure);
    // Gives the forecast row's cell the failure, or takes it away.
    void showDashboardForecastState();
    void dropDashboardRequests();
    bool showsDashboard() const;
};
