#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/server/KRAPISpotSearchRequest.h"
#include "platform/ui/TableViewController.h"

class KRLoadFailureView;
class KRSpot;
namespace ui {
class ImageView;
class NavigationController;
} // namespace ui

// The tide stations near a position, nearest first, each with its distance in
// the user's unit; a station opens its tide page. The stations of the last
// search are kept by the application (TideScreensHost), so a new list shows
// them until its own answer arrives. Presented modally in a navigation
// controller of its own. Main thread only.
class TideStationViewController : public ui::TableViewController, public KRSearchRequestDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr const char* kCellIdentifier = "Cell";

    explicit TideStationViewController(fnd::Passkey, ui::TableViewStyle style = ui::TableViewStyle::Plain);
    static std::shared_ptr<TideStationViewController> init();
    static std::shared_ptr<TideStationViewController> initWithStyle(ui::TableViewStyle style);
    std::string className() const override;

    // Opens the list for a position over `presenter`, modally and animated:
    // in a plain navigation controller from the station page, in a
    // RotatingNavigationController from screens over the side-menu container
    // (the wind list). Returns the navigation controller presented.
    static std::shared_ptr<ui::NavigationController>
    presentNearbyTides(ui::ViewController& presenter, double latitude, double longitude, bool overSideMenu);

    double latitude() const { return latitude_; }
    void setLatitude(double latitude) { latitude_ = latitude; }
    double longitude() const { return longitude_; }
    void setLongitude(double longitude) { longitude_ = longitude; }

    void getTideSpots();
    void searchRequestSucceeded(KRAPISpotSearchRequest& request) override;
    void searchRequestFailed() override;
    // Sorts the stations nearest first (equal distances by name, case
    // ignored), keeps them and shows them.
    void setSpotSet(std::vector<std::shared_ptr<KRSpot>> spots);
    void done();

    // Layout for the banner.
    void shrinkTableViewForAd();
    void adjustTableViewContentInset();
    void adjustControlPlacement();

    // The text under a station's name: "Distance: 10 mi".
    static std::string distanceText(const KRSpot& spot);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    // The view is let go: the stations kept for the lists go with it.
    void viewDidUnload();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    enum class LoadState { Loading, Loaded, Failed };
    // The stations could not be loaded: says so above the rows, with "Retry".
    void showLoadFailure();
    void hideLoadFailure();

    LoadState loadState_ = LoadState::Loading;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    double latitude_ = 0;
    double longitude_ = 0;
    std::shared_ptr<ui::ImageView> tableIndicator_;
};
