#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class TableView;
}

namespace kit {

class FormCell;
class FormElement;
class FormRoot;
class FormStyleProvider;
class RadioElement;

// A screen showing one form (a root) in a table: a row per shown element,
// a section per shown section, the root's title as the screen's title and
// its style (plain or grouped) as the table's. Cells are made by the
// elements, styled by the root's appearance, then handed to the style
// provider before they show, as are section headers and footers.
//
// Changes to the form (hidden rows, new values set from code) show after
// reloadData(); the controller reloads by itself when it appears, when a
// new root is installed and after a choice list returns.
//
// Subclasses answer the elements' controller actions in
// performControllerAction(). Main thread only.
class FormViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
    explicit FormViewController(fnd::Passkey key, std::shared_ptr<FormRoot> root = nullptr);
    ~FormViewController() override;

    std::string className() const override;

    const std::shared_ptr<FormRoot>& root() const { return root_; }
    // Shows another form in place of the present one.
    void setRoot(std::shared_ptr<FormRoot> root);

    // Null until the view loads.
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    // Not owned.
    std::shared_ptr<FormStyleProvider> styleProvider() const { return styleProvider_.lock(); }
    void setStyleProvider(std::weak_ptr<FormStyleProvider> provider);

    // While set, the table's bottom inset makes room for the keyboard.
    bool resizesWhenKeyboardPresented() const { return resizesWhenKeyboardPresented_; }
    void setResizesWhenKeyboardPresented(bool resizes);

    void reloadData();
    // The shown cells of these elements are made again.
    void reloadCellsForElements(const std::vector<std::shared_ptr<FormElement>>& elements);
    // The element's cell while its row is on screen, else null.
    std::shared_ptr<FormCell> cellForElement(const FormElement& element);

    // Runs the operation named by an element's controller action. False when
    // this controller has no such operation (the base has none).
    virtual bool performControllerAction(const std::string& action, FormElement& element);

    // Pushes the element's list of choices onto the navigation controller
    // (or presents it in one when there is none).
    void showChoicesForElement(const std::shared_ptr<RadioElement>& element);

    // ---- ui::ViewController ------------------------------------------------------------------
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- the table's questions -------------------------------------------------------------------
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                long section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(ui::TableView& tableView,
                                                                long section) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              long section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<FormViewController> sharedSelf();
    void makeTable();
    void applyRoot();
    void keyboardChanged(bool shown, const fnd::Value& userInfo);
    void observeKeyboard(bool observe);

    std::shared_ptr<FormRoot> root_;
    std::shared_ptr<ui::TableView> tableView_;
    std::weak_ptr<FormStyleProvider> styleProvider_;
    bool resizesWhenKeyboardPresented_ = false;
    bool observingKeyboard_ = false;
    double keyboardInset_ = 0;
};

} // namespace kit
