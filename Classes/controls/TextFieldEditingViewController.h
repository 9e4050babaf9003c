#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/AbstractGenericViewController.h"
#include "Classes/controls/TextFieldEditingViewControllerDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"

namespace ui {
class Control;
class TextField;
} // namespace ui

// Edits up to five short texts, one labelled field per row. Return moves to
// the next field (from the last back to the first); Save hands the texts to
// the delegate by field key. More than five fields would hide some behind
// the keyboard, so more names are refused.
class TextFieldEditingViewController : public AbstractGenericViewController, public ui::TextFieldDelegate {
public:
    TextFieldEditingViewController(fnd::Passkey, ui::TableViewStyle style);
    ~TextFieldEditingViewController() override;

    static std::shared_ptr<TextFieldEditingViewController> initWithStyle(ui::TableViewStyle style);

    std::string className() const override;

    // At most kMaximumFields names; more throw KRException "Too Many Values"
    // and leave the names as they were.
    void setFieldNames(std::vector<std::string> names);
    // Also the starting point of the edited texts.
    void setFieldValues(std::vector<std::string> values);
    void setFieldKeys(std::vector<std::string> keys) { fieldKeys_ = std::move(keys); }
    // `index` below kMaximumFields; others are reported and ignored.
    void setKeyboardType(ui::KeyboardType type, std::size_t index);

    // Focus to the field of the next row, or of the first after the last.
    void textFieldDone(ui::TextField& textField);
    // The first field takes the focus.
    void viewDidAppear(bool animated) override;
    // Keeps the text of a field still being edited, then valuesDidChange()
    // with each key mapped to the text at its position, then leaves.
    void save() override;

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    const std::vector<std::string>& fieldNames() const { return fieldNames_; }
    const std::vector<std::string>& fieldKeys() const { return fieldKeys_; }
    const std::vector<std::string>& fieldValues() const { return fieldValues_; }
    const std::vector<std::string>& changedValues() const { return changedValues_; }
    const std::array<ui::KeyboardType, 5>& keyboardTypes() const { return keyboardTypes_; }
    bool shouldClearOnEditing() const { return shouldClearOnEditing_; }
    void setShouldClearOnEditing(bool clears) { shouldClearOnEditing_ = clears; }
    std::shared_ptr<TextFieldEditingViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldEditingViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<ui::TextField> textFieldBeingEdited() const { return textFieldBeingEdited_.lock(); }

    // The field of a row on screen, or null.
    std::shared_ptr<ui::TextField> textFieldAtRow(long row);

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) override;

    static constexpr std::size_t kMaximumFields = 5;
    static constexpr int kLabelTag = 50002;
    static constexpr const char* kCellIdentifier = "textFieldCellIdentifier";
    static constexpr const char* kPlaceholder = "Required";

private:
    void returnPressed(ui::Control& sender);
    void keepText(const ui::TextField& textField);

    std::vector<std::string> fieldNames_;
    std::vector<std::string> fieldKeys_;
    std::vector<std::string> fieldValues_;
    std::vector<std::string> changedValues_;
    std::array<ui::KeyboardType, 5> keyboardTypes_;
    bool shouldClearOnEditing_ = false;
    std::weak_ptr<TextFieldEditingViewControllerDelegate> delegate_;
    std::weak_ptr<ui::TextField> textFieldBeingEdited_;
};
