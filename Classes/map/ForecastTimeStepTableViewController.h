#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

class MapForecastPictureLayer;

// The table of the forecast map's time-step chooser. The forecast picture
// layer answers its questions, so that the rows always follow the layer's
// time-step list; the layer is held weakly and a table whose layer has gone
// has no rows.
class ForecastTimeStepTableViewController : public ui::TableViewController {
public:
    ForecastTimeStepTableViewController(fnd::Passkey key, std::weak_ptr<MapForecastPictureLayer> layer);

    std::string className() const override;
    void loadView() override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The tag by which the screen knows the chooser's table.
    static constexpr int kTableTag = 1;

private:
    std::weak_ptr<MapForecastPictureLayer> layer_;
};
