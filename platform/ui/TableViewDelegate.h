#pragma once

#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewTypes.h"

namespace ui {

class TableView;
class TableViewCell;
class View;

// What a table view asks about its layout and tells about selection and
// display. Every callback is optional. As a scroll view's delegate it also
// hears about scrolling.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // The table's rowHeight unless overridden.
    virtual double tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    // TableView::kAutomaticDimension lets the table decide from the title
    // or view (the default).
    virtual double tableViewHeightForHeaderInSection(TableView& tableView, long section);
    virtual double tableViewHeightForFooterInSection(TableView& tableView, long section);
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, long section) {
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, long section) {
        (void)section;
        return nullptr;
    }

    // Before a tap selects a row: the row to select instead, or nothing to
    // refuse the selection.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) { (void)indexPath; }
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&,
                                                                         const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) {
        (void)indexPath;
    }

    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&,
                                                           const IndexPath& indexPath) {
        (void)indexPath;
    }
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView&, TableViewCell&,
                                                                const IndexPath& indexPath) {
        (void)indexPath;
    }
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& indexPath) {
        (void)indexPath;
    }

    // Delete for rows that can be edited, unless overridden.
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&,
                                                                             const IndexPath& indexPath) {
        (void)indexPath;
        return TableViewCellEditingStyle::Delete;
    }
    // Where a dragged row may go: the proposed place unless overridden.
    virtual IndexPath
    tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(TableView&, const IndexPath& from,
                                                                         const IndexPath& proposed) {
        (void)from;
        return proposed;
    }
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath& indexPath) {
        (void)indexPath;
        return true;
    }
};

} // namespace ui
