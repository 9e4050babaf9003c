#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewTypes.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TableView;

// A screen whose view is a table of the application frame's size, with the
// screen as the table's data source and delegate. Subclasses answer the
// table's questions; this base has no rows.
//
// The first time the screen appears the table loads; each later appearance
// takes back the selection left from before, animated, unless told not to.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(fnd::Passkey, TableViewStyle style = TableViewStyle::Plain);
    ~TableViewController() override;

    std::string className() const override;

    TableViewStyle tableViewStyle() const { return style_; }
    // Loads the view first.
    std::shared_ptr<TableView> tableView();
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    long tableViewNumberOfRowsInSection(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                  const IndexPath& indexPath) override;

private:
    TableViewStyle style_;
    bool clearsSelection_ = true;
    bool hasAppeared_ = false;
};

} // namespace ui
