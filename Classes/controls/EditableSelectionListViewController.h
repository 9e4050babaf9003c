#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/AbstractGenericViewController.h"
#include "Classes/controls/SelectionListViewControllerDelegate.h"
#include "Classes/controls/TextFieldEditingViewControllerDelegate.h"
#include "platform/ui/IndexPath.h"

class TextFieldEditingViewController;

// Chooses one value of a list that the user can extend: a row per value in
// order, the chosen one checkmarked, and a last row ("Other…") that opens a
// text editor for a new value. A new value joins the list in sorted order
// and is then chosen as if tapped.
class EditableSelectionListViewController : public AbstractGenericViewController,
                                            public TextFieldEditingViewControllerDelegate {
public:
    EditableSelectionListViewController(fnd::Passkey, ui::TableViewStyle style);
    ~EditableSelectionListViewController() override;

    static std::shared_ptr<EditableSelectionListViewController> initWithStyle(ui::TableViewStyle style);

    std::string className() const override;

    // What a tap on the row does.
    void selectRow(const ui::IndexPath& indexPath);
    // From the text editor: the value under "newValue" joins the list, which
    // is sorted again; shortly after, its row is selected.
    void valuesDidChange(const std::map<std::string, std::string>& values) override;
    // rowChosen() with the checkmarked row (none without one), then leaves.
    void save() override;

    const std::vector<std::string>& list() const { return list_; }
    void setList(std::vector<std::string> list) { list_ = std::move(list); }
    const std::optional<ui::IndexPath>& lastIndexPath() const { return lastIndexPath_; }
    void setLastIndexPath(std::optional<ui::IndexPath> path) { lastIndexPath_ = path; }
    // Kept for callers; this editor does not apply it.
    long initialSelection() const { return initialSelection_; }
    void setInitialSelection(long selection) { initialSelection_ = selection; }
    const std::shared_ptr<TextFieldEditingViewController>& newValueController() const {
        return newValueController_;
    }
    const std::string& addItemText() const { return addItemText_; }
    void setAddItemText(std::string text) { addItemText_ = std::move(text); }
    std::shared_ptr<SelectionListViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SelectionListViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void viewDidLoad() override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    static constexpr const char* kCellIdentifier = "SelectionListCellIdentifier";
    static constexpr const char* kAddItemCellIdentifier = "AddItemCellIdentifier";
    static constexpr const char* kNewValueKey = "newValue";
    static constexpr double kSelectNewValueDelay = 0.05;

private:
    void openNewValueEditor();

    std::vector<std::string> list_;
    std::optional<ui::IndexPath> lastIndexPath_;
    long initialSelection_ = -1;
    std::shared_ptr<TextFieldEditingViewController> newValueController_;
    std::string addItemText_;
    std::weak_ptr<SelectionListViewControllerDelegate> delegate_;
};
