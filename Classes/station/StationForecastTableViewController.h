#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/station/SpotForecastLoad.h"
#include "Classes/station/SpotForecastRequests.h"
#include "Classes/station/StationForecastTableCell.h"
#include "platform/ui/TableViewController.h"

class KRAPIGetAvailableModelsRequest;
class KRLoadFailureView;
class KRAPIGetModelDataBySpot;
class KRModelData;
class KRSpot;
namespace fnd {
struct Notification;
}

// The forecast table of a spot (the one its opener gives, else the current
// spot, ForecastScreensHost::currentSpot, read as the view loads), presented
// modally in its own navigation controller: on each appearance it fetches
// the models available at the spot, requests the model saved for that spot
// in "modelRequestParams" (or the first one), and shows its time steps in
// one StationForecastTableCell. Its settings button pushes the forecast
// table settings. Main thread only.
class StationForecastTableViewController : public ui::TableViewController {
public:
    static constexpr double kInitialRowHeight = SpotForecastRequests::kBareRowHeight;

    explicit StationForecastTableViewController(fnd::Passkey,
                                                ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~StationForecastTableViewController() override;
    static std::shared_ptr<StationForecastTableViewController> init();
    std::string className() const override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    void done();

    void shrinkTableViewForAd();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              long section) override;

    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    // The spot to show, given before the view loads; a screen given none
    // shows the current spot.
    void setSpot(std::shared_ptr<KRSpot> spot) { spot_ = std::move(spot); }
    const std::vector<std::string>& availableModels() const { return load_->availableModels(); }
    const std::vector<std::string>& availableModelIds() const { return load_->availableModelIds(); }
    std::int32_t selectedModelID() const { return load_->selectedModelID(); }
    const std::vector<std::shared_ptr<KRModelData>>& rawModelData() const { return rawModelData_; }
    double modelDataRowHeight() const { return modelDataRowHeight_; }
    const std::shared_ptr<KRAPIGetAvailableModelsRequest>& operation() const { return load_->operation(); }
    const std::shared_ptr<KRAPIGetModelDataBySpot>& operation1() const { return load_->operation1(); }

private:
    // Asks for the models at the spot, then for the chosen model's steps.
    void loadForecast();
    // Tells the table's cell what the models reply listed.
    void modelsListed();
    void showSteps(KRAPIGetModelDataBySpot& request);
    void showFailure(SpotForecastLoad::Failure failure);
    void dropTable();
    bool spotIsVirtual() const;
    // A reply that did not come, or came unreadable or with an error, says
    // so above the table, with a way to ask again.
    void showLoadFailure();
    void hideLoadFailure();

    std::shared_ptr<KRSpot> spot_;
    const std::shared_ptr<SpotForecastLoad> load_ = SpotForecastLoad::make();
    std::vector<std::shared_ptr<KRModelData>> rawModelData_;
    double modelDataRowHeight_ = kInitialRowHeight;
    StationForecastTableCell::ModelsAtSpot modelsAtSpot_ =
        StationForecastTableCell::ModelsAtSpot::NotYetKnown;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
};
