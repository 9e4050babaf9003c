#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewTypes.h"

namespace ui {

class TableView;
class TableViewCell;

// Where a table view gets its sections, rows and cells. The row count and
// the cell are required; the rest is optional.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long tableViewNumberOfRowsInSection(TableView&, long section) = 0;
    // Called whenever a row comes into view. A null cell is replaced by an
    // empty one, with a console report.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&,
                                                                          const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, long section) {
        (void)section;
        return std::nullopt;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath& indexPath) {
        (void)indexPath;
        return true;
    }
    virtual bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath& indexPath) {
        (void)indexPath;
        return false;
    }
    // The user confirmed a deletion or an insertion; the data source
    // changes its model and tells the table (deleteRowsAtIndexPaths...).
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle style,
                                                              const IndexPath& indexPath) {
        (void)style;
        (void)indexPath;
    }
    // The user moved a row; the table has already moved it.
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const IndexPath& from,
                                                        const IndexPath& to) {
        (void)from;
        (void)to;
    }
};

} // namespace ui
