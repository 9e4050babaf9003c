/*
 * Makes the table that serves as this controller's view, connects the two, and acts on it at each
 * appearance. loadView builds and wires the table, tableView() finds it again by casting the view,
 * and viewWillAppear uses hasAppeared_ to choose between loading rows and clearing the selection.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"

namespace ui {

TableViewController::TableViewController(fnd::Passkey key, TableViewStyle style)
    : ViewController(key), style_(style) {}

TableViewController::~TableViewController() = default;

std::string TableViewController::className() const {
    return "TableViewController";
}

std::shared_ptr<TableView> TableViewController::tableView() {
    return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::loadView() {
    auto table = fnd::make<TableView>(Application::shared().applicationFrame(), style_);
    table->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    // The table gets weak references, so it does not keep its controller alive. If no shared_ptr
    // owns the controller, the cast yields null and the table is left unwired.
    if (auto self = std::dynamic_pointer_cast<TableViewController>(weak_from_this().lock())) {
        table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    setView(std::move(table));
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const auto table = tableView();
    if (!table) {
        return;
    }
    if (!hasAppeared_) {
        hasAppeared_ = true;
        table->reloadData();
    } else if (clearsSelection_) {
        if (const auto selected = table->indexPathForSelectedRow()) {
            table->deselectRowAtIndexPath(*selected, animated);
        }
    }
}

long TableViewController::tableViewNumberOfRowsInSection(TableView&, long) {
    return 0;
}

std::shared_ptr<TableViewCell> TableViewController::tableViewCellForRowAtIndexPath(TableView&,
                                                                                   const IndexPath&) {
    // A subclass that returns a row count above 0 has to override this as well.
    return nullptr;
}

} // namespace ui
