#include "Classes/map/ForecastTimeStepTableViewController.h"

#include "Classes/map/MapSearchViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

ForecastTimeStepTableViewController::ForecastTimeStepTableViewController(
    fnd::Passkey key, std::weak_ptr<MapSearchViewController> screen)
    : ui::TableViewController(key, ui::TableViewStyle::Plain), screen_(std::move(screen)) {}

std::string ForecastTimeStepTableViewController::className() const {
    return "ForecastTimeStepTableViewController";
}

void ForecastTimeStepTableViewController::loadView() {
    ui::TableViewController::loadView();
    tableView()->setTag(kTableTag);
}

long ForecastTimeStepTableViewController::numberOfSectionsInTableView(ui::TableView& tableView) {
    const auto screen = screen_.lock();
    return screen ? screen->numberOfSectionsInTableView(tableView) : 0;
}

long ForecastTimeStepTableViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView,
                                                                         long section) {
    const auto screen = screen_.lock();
    return screen ? screen->tableViewNumberOfRowsInSection(tableView, section) : 0;
}

std::shared_ptr<ui::TableViewCell>
ForecastTimeStepTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    if (const auto screen = screen_.lock()) {
        return screen->tableViewCellForRowAtIndexPath(tableView, indexPath);
    }
    return fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default);
}

void ForecastTimeStepTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    if (const auto screen = screen_.lock()) {
        screen->tableViewDidSelectRowAtIndexPath(tableView, indexPath);
    }
}
