#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/AbstractGenericViewController.h"
#include "Classes/controls/SelectionListViewControllerDelegate.h"
#include "platform/ui/IndexPath.h"

// Chooses one text of a list: a row per text, the chosen one checkmarked. A
// tap moves the checkmark; Save hands the checkmarked row to the delegate.
class SelectionListViewController : public AbstractGenericViewController {
public:
    SelectionListViewController(fnd::Passkey, ui::TableViewStyle style);
    ~SelectionListViewController() override;

    static std::shared_ptr<SelectionListViewController> initWithStyle(ui::TableViewStyle style);

    std::string className() const override;

    // Checkmarks the row of `initialSelection` when it lies in the list.
    void viewWillAppear(bool animated) override;
    // rowChosen() with the checkmarked row (none without one), then leaves.
    void save() override;

    const std::vector<std::string>& list() const { return list_; }
    void setList(std::vector<std::string> list) { list_ = std::move(list); }
    const std::optional<ui::IndexPath>& lastIndexPath() const { return lastIndexPath_; }
    void setLastIndexPath(std::optional<ui::IndexPath> path) { lastIndexPath_ = path; }
    long initialSelection() const { return initialSelection_; }
    void setInitialSelection(long selection) { initialSelection_ = selection; }
    std::shared_ptr<SelectionListViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SelectionListViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    static constexpr const char* kCellIdentifier = "SelectionListCellIdentifier";

private:
    std::vector<std::string> list_;
    std::optional<ui::IndexPath> lastIndexPath_;
    long initialSelection_ = -1;
    std::weak_ptr<SelectionListViewControllerDelegate> delegate_;
};
