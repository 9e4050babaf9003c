#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewController.h"

class KRAPIGetAvailableOperationalForecasts;
class KRLoadFailureView;
namespace kit {
class SideMenuContainer;
}

// The meteorologists' written forecasts of an area (the whole world unless
// an area is set before the view loads): a pointer to the computer forecasts
// of the station pages, then the daily and the extended forecasts, each
// opening its forecast page. The side menu makes it the root of the centre
// navigation controller; the wind list presents it in a
// RotatingNavigationController. It asks once, when its view is built, and
// again when the user retries a list that could not be loaded.
// Main thread only.
class OperationalForecastTableViewController : public ui::TableViewController, public ui::AlertViewDelegate {
public:
    static constexpr long kComputerForecastSection = 0;
    static constexpr long kDailyForecastSection = 1;
    static constexpr long kExtendedForecastSection = 2;
    static constexpr double kHeaderHeight = 35;
    static constexpr const char* kCellIdentifier = "Cell";

    explicit OperationalForecastTableViewController(fnd::Passkey,
                                                    ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~OperationalForecastTableViewController() override;
    static std::shared_ptr<OperationalForecastTableViewController> init();
    static std::shared_ptr<OperationalForecastTableViewController> initWithStyle(ui::TableViewStyle style);
    std::string className() const override;

    // The area in degrees; unset bounds at view set-up make it the world.
    const std::optional<double>& minLat() const { return minLat_; }
    void setMinLat(std::optional<double> latitude) { minLat_ = latitude; }
    const std::optional<double>& maxLat() const { return maxLat_; }
    void setMaxLat(std::optional<double> latitude) { maxLat_ = latitude; }
    const std::optional<double>& minLon() const { return minLon_; }
    void setMinLon(std::optional<double> longitude) { minLon_ = longitude; }
    const std::optional<double>& maxLon() const { return maxLon_; }
    void setMaxLon(std::optional<double> longitude) { maxLon_ = longitude; }

    const std::shared_ptr<KRAPIGetAvailableOperationalForecasts>& operation() const { return operation_; }
    const std::vector<std::string>& computerForecasts() const { return computerForecasts_; }
    // Names and ids, index for index, in the reply's order.
    const std::vector<std::string>& availableForecast() const { return availableForecast_; }
    const std::vector<std::string>& availableForecastIds() const { return availableForecastIds_; }
    const std::vector<std::string>& availableExtendedForecast() const { return availableExtendedForecast_; }
    const std::vector<std::string>& availableExtendedForecastIds() const {
        return availableExtendedForecastIds_;
    }

    // The side-menu container the list's navigation controller sits in;
    // none when the list was presented.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    void showMenu();
    void done();
    void availableOperationalForecastsSucceeded(KRAPIGetAvailableOperationalForecasts& request);
    void availableOperationalForecastFailed(KRAPIGetAvailableOperationalForecasts& request);

    // The table takes the screen of the current orientation, less the
    // tablet's banner column in landscape while banners show.
    void shrinkTableViewForAd();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;

private:
    std::shared_ptr<OperationalForecastTableViewController> self();
    // The names of a section's rows; none for a section the list does not have.
    const std::vector<std::string>* rowsOf(long section) const;
    void openForecast(long section, long row);
    void showMapScreen();
    void requestBanner();
    // A new list request for the area, as a request object runs once.
    void requestForecasts();
    // Above the headings; "Retry" asks again.
    void showLoadFailure();

    std::optional<double> minLat_;
    std::optional<double> maxLat_;
    std::optional<double> minLon_;
    std::optional<double> maxLon_;
    std::shared_ptr<KRAPIGetAvailableOperationalForecasts> operation_;
    std::vector<std::string> computerForecasts_;
    std::vector<std::string> availableForecast_;
    std::vector<std::string> availableForecastIds_;
    std::vector<std::string> availableExtendedForecast_;
    std::vector<std::string> availableExtendedForecastIds_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
};
