#pragma once

#include <memory>
#include <string>

#include "Classes/lists/SpotTableViewCell.h"

namespace fnd {
class OperationQueue;
}
namespace ui {
class TableView;
class TableViewCell;
class View;
} // namespace ui
class Spot;

// The wind list's rows as the table shows them: the entry rows with their
// pictures, the station rows, the tip with its star, the link, the header
// over the first page, and the colours and fonts each kind of row takes as
// it is displayed. Cells are taken from the table's reuse queue when it has
// one.
//
// Main thread only.
class LeadRowCells {
public:
    // The kinds of row, each styled its own way.
    enum class Kind { Entry, Station, Tip, Link };

    static std::shared_ptr<ui::TableViewCell> entryCell(ui::TableView& table, const std::string& item);
    // The row of `spot`, whose graphs load on `queue` and go to the cell
    // `lookup` finds when they come.
    static std::shared_ptr<ui::TableViewCell> stationCell(ui::TableView& table, const Spot* spot,
                                                          SpotTableViewCell::CurrentCellLookup lookup,
                                                          fnd::OperationQueue& queue);
    static std::shared_ptr<ui::TableViewCell> tipCell(ui::TableView& table, const std::string& tip);
    static std::shared_ptr<ui::TableViewCell> linkCell(ui::TableView& table, const std::string& text);
    // "Top Ranked Stations" over the first page.
    static std::shared_ptr<ui::View> firstPageHeader(double width, double height);
    static void styleForDisplay(ui::TableViewCell& cell, Kind kind);
};
