/*
 * Edits one long string in a text view that fills the only row of a table. The string given to
 * setString() seeds the text view when the table first asks for its row; from then on the text
 * view holds the working text, and string_ stays as it was set. Saving passes the text to the
 * delegate and leaves the screen.
 */
#include "Classes/controls/LongTextFieldViewController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

LongTextFieldViewController::LongTextFieldViewController(fnd::Passkey key, ui::TableViewStyle style)
    : AbstractGenericViewController(key, style) {}

LongTextFieldViewController::~LongTextFieldViewController() = default;

std::shared_ptr<LongTextFieldViewController>
LongTextFieldViewController::initWithStyle(ui::TableViewStyle style) {
    auto editor = fnd::make<LongTextFieldViewController>(style);
    // Done after construction because a shared pointer to the editor exists only now.
    editor->connectBarButtons();
    return editor;
}

std::string LongTextFieldViewController::className() const {
    return "LongTextFieldViewController";
}

void LongTextFieldViewController::viewWillAppear(bool animated) {
    AbstractGenericViewController::viewWillAppear(animated);
    focusTextView();
}

void LongTextFieldViewController::focusTextView() {
    const auto table = tableView();
    if (!table) {
        return;
    }
    // The layout makes the table build its row, and building the row creates textView_; without it
    // a first appearance could find neither.
    table->layoutIfNeeded();
    if (table->cellForRowAtIndexPath(ui::IndexPath{0, 0}) && textView_) {
        textView_->becomeFirstResponder();
    }
}

void LongTextFieldViewController::save() {
    if (auto d = delegate()) {
        // Without a text view no row was ever built, so nothing was edited and the string goes
        // back as it came.
        d->takeNewString(textView_ ? textView_->text() : string_);
    }
    leave();
}

long LongTextFieldViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return 1;
}

std::shared_ptr<ui::TableViewCell>
LongTextFieldViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath&) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Made once and kept across cells, so typed text survives a rebuilt row; a later setString()
    // does not reach it.
    if (!textView_) {
        textView_ = fnd::make<ui::TextView>(gfx::Rect(10, 10, 280, 161));
        textView_->setFont(gfx::Font::systemFont(14));
        textView_->setEditable(true);
        textView_->setText(string_);
    }
    // The row may come back in another cell, and the text view then moves there.
    if (textView_->superview() != cell->contentView()) {
        cell->contentView()->addSubview(textView_);
    }
    textView_->becomeFirstResponder();
    // An empty range at the end: for "abc" it is {3, 0}, a caret after the c.
    textView_->setSelectedRange({textView_->text().size(), 0});
    return cell;
}

double LongTextFieldViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // 181 is the text view's 161 points plus its offset of 10 above and the same left below.
    return kRowHeight;
}

std::optional<ui::IndexPath>
LongTextFieldViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return std::nullopt;
}
