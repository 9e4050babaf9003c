/*
 * Edits a few short texts, one per table row, held in lists that belong together by position. The
 * names decide how many rows there are, the values seed changedValues_, and the keys label the
 * results. A field's tag is its row number, and through it typed text finds its way into
 * changedValues_, from which saving builds the map for the delegate. Names, values and keys should
 * be set before the table loads, since their setters do not reload it.
 */
#include "Classes/controls/TextFieldEditingViewController.h"

#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRException.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

TextFieldEditingViewController::TextFieldEditingViewController(fnd::Passkey key, ui::TableViewStyle style)
    : AbstractGenericViewController(key, style) {
    // The array has no defined contents of its own, so each row needs a type before
    // setKeyboardType() picks another.
    keyboardTypes_.fill(ui::KeyboardType::ASCIICapable);
}

TextFieldEditingViewController::~TextFieldEditingViewController() = default;

std::shared_ptr<TextFieldEditingViewController>
TextFieldEditingViewController::initWithStyle(ui::TableViewStyle style) {
    auto editor = fnd::make<TextFieldEditingViewController>(style);
    editor->connectBarButtons();
    return editor;
}

std::string TextFieldEditingViewController::className() const {
    return "TextFieldEditingViewController";
}

void TextFieldEditingViewController::setFieldNames(std::vector<std::string> names) {
    if (names.size() > kMaximumFields) {
        throw KRException("Too Many Values",
                          "If more than five values are provided, some will be inaccessible "
                          "because of the keyboard view");
    }
    fieldNames_ = std::move(names);
}

void TextFieldEditingViewController::setFieldValues(std::vector<std::string> values) {
    fieldValues_ = std::move(values);
    // Starts the edited texts afresh, dropping earlier edits; editing itself leaves fieldValues_
    // untouched.
    changedValues_ = fieldValues_;
}

void TextFieldEditingViewController::setKeyboardType(ui::KeyboardType type, std::size_t index) {
    if (index >= keyboardTypes_.size()) {
        KR_REPORT_ASSERT("keyboard type for field %lu of at most five", static_cast<unsigned long>(index));
        return;
    }
    keyboardTypes_[index] = type;
}

std::shared_ptr<ui::TextField> TextFieldEditingViewController::textFieldAtRow(long row) {
    const auto table = tableView();
    // The table gives a cell only for a row on screen, so callers have to expect null.
    const auto cell = table ? std::dynamic_pointer_cast<KRTextFieldTableCell>(
                                  table->cellForRowAtIndexPath(ui::IndexPath{0, row}))
                            : nullptr;
    return cell ? cell->textField() : nullptr;
}

void TextFieldEditingViewController::textFieldDone(ui::TextField& textField) {
    const long rows = static_cast<long>(fieldNames_.size());
    if (rows == 0) {
        return;
    }
    // With three rows, tag 0 leads to 1, and tag 2 would lead to 3, which is no row, so it wraps
    // to 0. A single row leads back to itself.
    const long next = textField.tag() + 1 < rows ? textField.tag() + 1 : 0;
    if (const auto field = textFieldAtRow(next)) {
        field->becomeFirstResponder();
    }
}

void TextFieldEditingViewController::returnPressed(ui::Control& sender) {
    // The event hands over a plain control, so the text field has to be recovered by a cast.
    if (auto* field = dynamic_cast<ui::TextField*>(&sender)) {
        textFieldDone(*field);
    }
}

void TextFieldEditingViewController::viewDidAppear(bool animated) {
    AbstractGenericViewController::viewDidAppear(animated);
    if (const auto field = textFieldAtRow(0)) {
        field->becomeFirstResponder();
    }
}

void TextFieldEditingViewController::keepText(const ui::TextField& textField) {
    const long row = textField.tag();
    // Only positions that already have a value are written; the list does not grow here.
    if (row >= 0 && row < static_cast<long>(changedValues_.size())) {
        changedValues_[static_cast<std::size_t>(row)] = textField.text();
    }
}

void TextFieldEditingViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    // Held weakly, so a field destroyed with its cell reads as null. The reference stays after
    // editing ends, until another field begins.
    textFieldBeingEdited_ = std::dynamic_pointer_cast<ui::TextField>(textField.weak_from_this().lock());
}

void TextFieldEditingViewController::textFieldDidEndEditing(ui::TextField& textField) {
    keepText(textField);
}

void TextFieldEditingViewController::save() {
    // A field that still has the focus has not reported the end of its editing, so its latest text
    // is not in changedValues_ yet.
    if (const auto field = textFieldBeingEdited()) {
        keepText(*field);
    }
    std::map<std::string, std::string> values;
    // The shorter list sets the limit: three keys with two texts give two entries. If a key occurs
    // twice, the later text wins.
    for (std::size_t i = 0; i < fieldKeys_.size() && i < changedValues_.size(); ++i) {
        values[fieldKeys_[i]] = changedValues_[i];
    }
    if (auto d = delegate()) {
        d->valuesDidChange(values);
    }
    leave();
}

long TextFieldEditingViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(fieldNames_.size());
}

std::shared_ptr<ui::TableViewCell>
TextFieldEditingViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KRTextFieldTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Remembered because a recycled cell already has its Return target, and adding it again is to
    // be avoided.
    const bool fresh = !cell;
    if (fresh) {
        cell = KRTextFieldTableCell::initWithReuseIdentifier(kCellIdentifier);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->label()->setTag(kLabelTag);
    cell->label()->setText(row < fieldNames_.size() ? fieldNames_[row] : std::string());
    const auto& field = cell->textField();
    // Taken from the edited texts, not the starting ones, so a row scrolled away and back shows
    // what was typed.
    field->setText(row < changedValues_.size() ? changedValues_[row] : std::string());
    // Must be renewed on each reuse: keepText() and textFieldDone() find the row through it.
    field->setTag(static_cast<int>(indexPath.row));
    field->setKeyboardType(row < keyboardTypes_.size() ? keyboardTypes_[row]
                                                       : ui::KeyboardType::ASCIICapable);
    field->setClearsOnBeginEditing(shouldClearOnEditing_);
    field->setPlaceholder(kPlaceholder);
    // Both connections need a shared owner of this screen; without one the field is shown
    // unconnected.
    if (auto self = std::dynamic_pointer_cast<TextFieldEditingViewController>(weak_from_this().lock())) {
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
        if (fresh) {
            field->addTarget(self, &TextFieldEditingViewController::returnPressed,
                             ui::ControlEvent::EditingDidEndOnExit);
        }
    }
    return cell;
}

std::optional<ui::IndexPath>
TextFieldEditingViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // No row can be selected; a tap is of use only inside a text field.
    return std::nullopt;
}
