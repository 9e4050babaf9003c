#pragma once

#include <memory>
#include <string>

#include "Classes/controls/AbstractGenericViewController.h"
#include "Classes/controls/LongTextFieldViewControllerDelegate.h"

namespace ui {
class TextView;
}

// Edits a longer text in a text view filling one tall row; the text view
// takes the focus with the caret after the last character.
class LongTextFieldViewController : public AbstractGenericViewController {
public:
    LongTextFieldViewController(fnd::Passkey, ui::TableViewStyle style);
    ~LongTextFieldViewController() override;

    static std::shared_ptr<LongTextFieldViewController> initWithStyle(ui::TableViewStyle style);

    std::string className() const override;

    // The text view of row 0 takes the focus again.
    void viewWillAppear(bool animated) override;
    // takeNewString() with the text view's text, then leaves.
    void save() override;

    const std::string& string() const { return string_; }
    void setString(std::string string) { string_ = std::move(string); }
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    std::shared_ptr<LongTextFieldViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LongTextFieldViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) override;

    static constexpr const char* kCellIdentifier = "LongTextFieldCellIdentifier";
    static constexpr double kRowHeight = 181;

private:
    void focusTextView();

    std::string string_;
    std::shared_ptr<ui::TextView> textView_;
    std::weak_ptr<LongTextFieldViewControllerDelegate> delegate_;
};
