#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/controls/AbstractGenericViewController.h"
#include "Classes/controls/DateViewControllerDelegate.h"

namespace ui {
class Control;
class DatePicker;
class TableView;
} // namespace ui

// Edits a date on a date picker, with the chosen date written out in a
// one-row table above it ("June 07, 2024"). Portrait only.
class DateViewController : public AbstractGenericViewController {
public:
    explicit DateViewController(fnd::Passkey);
    ~DateViewController() override;

    static std::shared_ptr<DateViewController> init();

    std::string className() const override;

    void loadView() override;
    // Shows `date` on the picker, or today without one.
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;

    // The picker's date becomes `date` and the row shows it.
    void dateChanged();
    // takeNewDate() with `date`, then leaves.
    void save() override;

    const std::shared_ptr<ui::DatePicker>& datePicker() const { return datePicker_; }
    const std::shared_ptr<ui::TableView>& dateTableView() const { return dateTableView_; }
    // Seconds since 1970; none until set or picked.
    const std::optional<double>& date() const { return date_; }
    void setDate(std::optional<double> date) { date_ = date; }
    std::shared_ptr<DateViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DateViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    static constexpr const char* kCellIdentifier = "DateCellIdentifier";
    static constexpr const char* kDateFormat = "MMMM dd, yyyy";

private:
    void pickerChanged(ui::Control& sender);

    std::shared_ptr<ui::DatePicker> datePicker_;
    std::shared_ptr<ui::TableView> dateTableView_;
    std::optional<double> date_;
    std::weak_ptr<DateViewControllerDelegate> delegate_;
};
