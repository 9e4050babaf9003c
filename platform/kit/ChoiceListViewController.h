#pragma once

#include <memory>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class TableView;
}

namespace kit {

class RadioElement;

// The list of a radio element's items, the chosen one checked. Choosing an
// item selects it in the element (the handler runs) and goes back.
class ChoiceListViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    explicit ChoiceListViewController(fnd::Passkey key, std::shared_ptr<RadioElement> element);
    ~ChoiceListViewController() override;

    std::string className() const override;

    const std::shared_ptr<RadioElement>& element() const { return element_; }
    // Null until the view loads.
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    void loadView() override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void close();

    std::shared_ptr<RadioElement> element_;
    std::shared_ptr<ui::TableView> tableView_;
};

} // namespace kit
