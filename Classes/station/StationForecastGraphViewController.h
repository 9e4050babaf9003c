#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

class KRLoadFailureView;
class KRSpot;

// The wind graph of a spot (the one its opener gives, else the current
// spot, ForecastScreensHost::currentSpot, read as the view loads) in one row
// of 280 points, presented modally in its own navigation controller; a spot
// message of more than 5 characters is shown in an alert as the screen
// appears. Main thread only.
class StationForecastGraphViewController : public ui::TableViewController {
public:
    static constexpr double kRowHeight = 280;
    static constexpr double kBottomInset = 100;
    static constexpr const char* kCellIdentifier = "StationeGraphDynamicCell";

    explicit StationForecastGraphViewController(fnd::Passkey,
                                                ui::TableViewStyle style = ui::TableViewStyle::Plain);
    static std::shared_ptr<StationForecastGraphViewController> init();
    std::string className() const override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    void done();
    void shrinkTableViewForAd();

    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    // The spot to show, given before the view loads; a screen given none
    // shows the current spot.
    void setSpot(std::shared_ptr<KRSpot> spot) { spot_ = std::move(spot); }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;

private:
    // A graph that did not come says so above the row, with a way to ask
    // again; one that comes takes the message away.
    void showGraphResult(bool shown);
    void showLoadFailure();
    void hideLoadFailure();

    std::shared_ptr<KRSpot> spot_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
};
