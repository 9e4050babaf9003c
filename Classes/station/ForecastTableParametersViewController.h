#pragma once

#include <memory>
#include <string>

#include "Classes/station/ForecastTableSettingsScreen.h"

// "Parameters": Basic or Advanced rows for the forecast table; a tap stores
// 0 or 1 under "modelViewParams" and goes back. Main thread only.
class ForecastTableParametersViewController : public ForecastTableSettingsScreen {
public:
    explicit ForecastTableParametersViewController(fnd::Passkey,
                                                   ui::TableViewStyle style = ui::TableViewStyle::Plain);
    static std::shared_ptr<ForecastTableParametersViewController> init();
    std::string className() const override;

    void viewDidLoad() override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
