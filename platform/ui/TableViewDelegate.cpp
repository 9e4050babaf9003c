/*
 * Supplies default heights: rows ask the table itself, headers and footers return the automatic
 * marker. TableView is only forward-declared in the header, so these bodies need its full
 * definition.
 */
#include "platform/ui/TableViewDelegate.h"

#include "platform/ui/TableView.h"

namespace ui {

double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

double TableViewDelegate::tableViewHeightForHeaderInSection(TableView&, long) {
    return TableView::kAutomaticDimension;
}

double TableViewDelegate::tableViewHeightForFooterInSection(TableView&, long) {
    return TableView::kAutomaticDimension;
}

} // namespace ui
