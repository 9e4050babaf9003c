/*
 * Lets the user pick a calendar date and hands it to a delegate on save. The parts share date_:
 * viewWillAppear copies it to the picker, a picker change copies it back and reloads the table,
 * and the table's single row prints it. save() reads the same field and then leaves. The table and
 * the picker exist only once loadView has run.
 */
#include "Classes/controls/DateViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

DateViewController::DateViewController(fnd::Passkey key) : AbstractGenericViewController(key) {}

DateViewController::~DateViewController() = default;

std::shared_ptr<DateViewController> DateViewController::init() {
    auto editor = fnd::make<DateViewController>();
    editor->connectBarButtons();
    return editor;
}

std::string DateViewController::className() const {
    return "DateViewController";
}

void DateViewController::loadView() {
    // Cancel and Save come with every appearance (the base's viewWillAppear).
    auto root = fnd::make<ui::View>(ui::Window::screenBounds());
    root->setBackgroundColor(gfx::Color::withWhite(0.94));

    dateTableView_ = fnd::make<ui::TableView>(gfx::Rect(0, 67, 320, 480), ui::TableViewStyle::Grouped);
    // The table and the picker need an owning pointer to this controller for their callbacks. If
    // no shared_ptr owns it, the lock gives null and the same picker is built without a target, so
    // its changes are not reported.
    if (auto self = std::dynamic_pointer_cast<DateViewController>(weak_from_this().lock())) {
        dateTableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        dateTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        datePicker_ = fnd::make<ui::DatePicker>(gfx::Rect(0, 200, 320, 216));
        datePicker_->setDatePickerMode(ui::DatePickerMode::Date);
        datePicker_->addTarget(self, &DateViewController::pickerChanged, ui::ControlEvent::ValueChanged);
    } else {
        datePicker_ = fnd::make<ui::DatePicker>(gfx::Rect(0, 200, 320, 216));
        datePicker_->setDatePickerMode(ui::DatePickerMode::Date);
    }
    root->addSubview(dateTableView_);
    root->addSubview(datePicker_);
    setView(std::move(root));
}

void DateViewController::viewWillAppear(bool animated) {
    AbstractGenericViewController::viewWillAppear(animated);
    // Asked for only for its effect: loadView must have built the picker before the next line
    // dereferences it.
    view();
    datePicker_->setDate(date_.value_or(fnd::Clock::now()), true);
    // Copies the picker's date back, so date_ holds a value from here on. A user who saves without
    // touching the picker therefore still delivers the current date.
    dateChanged();
}

bool DateViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const {
    return orientation == fnd::InterfaceOrientation::Portrait;
}

void DateViewController::pickerChanged(ui::Control&) {
    dateChanged();
}

void DateViewController::dateChanged() {
    // Before loadView there is no picker and date_ stays as it was set. loadView makes the table
    // before the picker, so a picker here means the table exists too.
    if (!datePicker_) {
        return;
    }
    date_ = datePicker_->date();
    dateTableView_->reloadData();
}

void DateViewController::save() {
    // The local pointer keeps the delegate alive during the call. Without a delegate or a date
    // nothing is reported, but the screen is left all the same.
    if (auto d = delegate(); d && date_) {
        d->takeNewDate(*date_);
    }
    leave();
}

long DateViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return 1;
}

std::shared_ptr<ui::TableViewCell>
DateViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath&) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    const auto label = cell->textLabel();
    // Font, colour and text are set on reused cells as well as new ones, so the row does not
    // depend on what a dequeued cell showed before.
    label->setFont(gfx::Font::systemFont(17));
    label->setTextColor(gfx::Color::withRGB(0.243, 0.306, 0.435));
    label->setText(date_ ? fnd::DateFormatter(kDateFormat).format(*date_) : std::string());
    return cell;
}
