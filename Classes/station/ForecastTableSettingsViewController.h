#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/station/ForecastTableSettingsScreen.h"

// "Model Settings": the forecast model shown at the spot ("currentModelName")
// and the row set ("modelViewParams", Basic or Advanced), each leading to
// its list. The pusher gives it the spot's models and ids, the model shown
// and the spot. Main thread only.
class ForecastTableSettingsViewController : public ForecastTableSettingsScreen {
public:
    explicit ForecastTableSettingsViewController(fnd::Passkey,
                                                 ui::TableViewStyle style = ui::TableViewStyle::Plain);
    static std::shared_ptr<ForecastTableSettingsViewController> init();
    std::string className() const override;

    const std::vector<std::string>& availableModels() const { return availableModels_; }
    void setAvailableModels(std::vector<std::string> models) { availableModels_ = std::move(models); }
    const std::vector<std::string>& availableModelIds() const { return availableModelIds_; }
    void setAvailableModelIds(std::vector<std::string> ids) { availableModelIds_ = std::move(ids); }
    std::int64_t modelID() const { return modelID_; }
    void setModelID(std::int64_t id) { modelID_ = id; }
    std::uint64_t spotID() const { return spotID_; }
    void setSpotID(std::uint64_t id) { spotID_ = id; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::vector<std::string> availableModels_;
    std::vector<std::string> availableModelIds_;
    std::int64_t modelID_ = 0;
    std::uint64_t spotID_ = 0;
};
