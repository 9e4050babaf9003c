/*
 * A table controller that keeps no rows of its own: it passes the table's questions and taps on to
 * the forecast picture layer. The layer is held weakly and locked for the length of each call, so
 * it cannot vanish halfway through one.
 */
#include "Classes/map/ForecastTimeStepTableViewController.h"

#include "Classes/map/MapForecastPictureLayer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

ForecastTimeStepTableViewController::ForecastTimeStepTableViewController(
    fnd::Passkey key, std::weak_ptr<MapForecastPictureLayer> layer)
    : ui::TableViewController(key, ui::TableViewStyle::Plain), layer_(std::move(layer)) {}

std::string ForecastTimeStepTableViewController::className() const {
    return "ForecastTimeStepTableViewController";
}

void ForecastTimeStepTableViewController::loadView() {
    ui::TableViewController::loadView();
    // The base class must load first, since the tag is set on the table view it provides.
    tableView()->setTag(kTableTag);
}

long ForecastTimeStepTableViewController::numberOfSectionsInTableView(ui::TableView& tableView) {
    const auto layer = layer_.lock();
    // With the layer gone the table reports no sections, so a reload empties it.
    return layer ? layer->numberOfSectionsInTableView(tableView) : 0;
}

long ForecastTimeStepTableViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView,
                                                                         long section) {
    const auto layer = layer_.lock();
    return layer ? layer->tableViewNumberOfRowsInSection(tableView, section) : 0;
}

std::shared_ptr<ui::TableViewCell>
ForecastTimeStepTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    if (const auto layer = layer_.lock()) {
        return layer->tableViewCellForRowAtIndexPath(tableView, indexPath);
    }
    // The table may still ask for a row it counted before the layer went; it then gets a blank
    // cell instead of null.
    return fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default);
}

void ForecastTimeStepTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    if (const auto layer = layer_.lock()) {
        layer->tableViewDidSelectRowAtIndexPath(tableView, indexPath);
    }
}
