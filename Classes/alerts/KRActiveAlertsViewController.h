#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/controls/KRTableViewController.h"
#include "Classes/server/KRAPIAlertGetAlertDevicesRequest.h"
#include "Classes/server/KRAPIAlertGetAlertsRequest.h"
#include "Classes/server/KRAPISpotRequest.h"

class KRLoadFailureView;
class KRAlert;
class KRAlertStatCell;
class KRAlertViewController;
class KRSpot;
namespace kit {
class SideMenuContainer;
}

// The alert list, in one of two modes the menu sets before showing it:
// - active: the spots whose alerts for this phone fire now, sorted by
//   "sort_alert", then a row with the alert messages sent to this phone; a
//   spot opens its station page;
// - all alerts: every alert of this phone's push device, one section per
//   spot (by name); an alert opens the alert editor.
// A guest gets the empty list without asking the server. A member whose
// phone's push device is unknown (the session could not fetch it) has it
// asked for first: without it every alert would seem to reach no device. The
// list reloads whenever it comes on screen, so the editor's changes show
// when it closes. Main thread only.
class KRActiveAlertsViewController : public KRTableViewController,
                                     public KRSpotSetRequestDelegate,
                                     public KRAPIAlertGetAlertsRequestDelegate,
                                     public KRAPIAlertGetAlertDevicesRequestDelegate {
public:
    explicit KRActiveAlertsViewController(fnd::Passkey);
    ~KRActiveAlertsViewController() override;

    static std::shared_ptr<KRActiveAlertsViewController> init();

    std::string className() const override;

    bool allAlertsMode() const { return allAlertsMode_; }
    void setAllAlertsMode(bool allAlerts) { allAlertsMode_ = allAlerts; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    void showMenu();
    void correctLayout();
    void shrinkTableViewForAd();

    void reloadSpotData() override;
    void updateView();
    void updateViewWithItems() override;
    void updateViewWithNoItems() override;

    void setSpotInDetailsView(const std::shared_ptr<KRSpot>& spot);
    void openAlertInDetailsView(const std::shared_ptr<KRAlert>& alert, const std::shared_ptr<KRSpot>& spot);

    void alertDevicesRequestSucceeded(KRAPIAlertGetAlertDevicesRequest& request) override;
    void alertDevicesRequestFailed() override;
    void alertListRequestSucceeded(KRAPIAlertGetAlertsRequest& request) override;
    void alertListRequestFailed() override;
    void spotSetRequestSucceeded(KRAPISpotRequest& request) override;
    void spotSetRequestFailed() override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The spots shown, in table order.
    std::vector<std::shared_ptr<KRSpot>> spots() const;
    const std::shared_ptr<KRAlertStatCell>& alertStatCell() const { return alertStatCell_; }
    const std::shared_ptr<KRAlertViewController>& alertViewController() const { return alertViewController_; }
    // A request is on its way.
    bool isLoading() const {
        return static_cast<bool>(devicesRequest_) || static_cast<bool>(alertRequest_) ||
               static_cast<bool>(spotRequest_);
    }

    static constexpr double kRowHeight = 80;
    static constexpr double kSectionHeaderHeight = 30;

private:
    std::shared_ptr<KRActiveAlertsViewController> self();
    std::shared_ptr<KRSpot> spotAt(long index) const;
    void dropRequests();
    // The mode's own request, once this phone's device is known.
    void requestAlerts();
    void showTitle();
    // Empties the list; updateView then tells a failed load from no alerts.
    void showEmptyList();

    bool allAlertsMode_ = false;
    std::shared_ptr<KRAlertStatCell> alertStatCell_;
    std::shared_ptr<KRAlertViewController> alertViewController_;
    std::shared_ptr<KRAPIAlertGetAlertDevicesRequest> devicesRequest_;
    std::shared_ptr<KRAPIAlertGetAlertsRequest> alertRequest_;
    std::shared_ptr<KRAPISpotRequest> spotRequest_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    // What the list may say while it has no rows: that there are no alerts
    // only once an answer (or the guest state, which has none) said so,
    // that they could not be loaded after a failure, and nothing before the
    // first answer has come.
    enum class Answer { Awaited, NoAlertsForAGuest, Given, Failed };
    Answer answer_ = Answer::Awaited;
    // The row factory builds under it, as the list's own lock.
    std::recursive_mutex lock_;
};
