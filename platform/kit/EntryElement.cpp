/*
 * Keeps the typed text in the element and ties it to the text field of its cell. makeCell fills a
 * new field from the element's state and registers the element as its delegate and change target.
 * From then on the field's callbacks copy the text back and tell the entry delegate, finding the
 * cell through the field's superviews. The element keeps no pointer to the field, so text_ is what
 * survives when a cell is replaced.
 */
#include "platform/kit/EntryElement.h"

#include <nlohmann/json.hpp>

#include "platform/kit/EntryElementDelegate.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace kit {

namespace {

// The cell whose content holds the field.
FormCell* cellOfField(ui::TextField& field) {
    // The field sits in the cell's content view, not directly in the cell, hence the climb. A
    // field taken out of its cell gives null, and the delegate calls are then skipped.
    for (auto view = field.superview(); view; view = view->superview()) {
        if (auto* cell = dynamic_cast<FormCell*>(view.get())) {
            return cell;
        }
    }
    return nullptr;
}

} // namespace

EntryElement::EntryElement(fnd::Passkey key, std::string title, std::string labelValue,
                           std::string placeholder)
    : LabelElement(key, std::move(title), std::move(labelValue)), placeholder_(std::move(placeholder)) {}

std::string EntryElement::className() const {
    return "EntryElement";
}

fnd::Value EntryElement::value() const {
    return text_;
}

std::shared_ptr<FormCell> EntryElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Default);
    prepareCell(*cell);
    cell->textLabel()->setText(title());
    auto field = fnd::make<ui::TextField>();
    field->setText(text_);
    field->setPlaceholder(placeholder_);
    field->setSecureTextEntry(secure_);
    field->setKeyboardType(keyboardType_);
    field->setAutocapitalizationType(autocapitalization_);
    field->setEnabled(isEnabled());
    if (const auto form = root()) {
        const FormAppearance& appearance = form->appearance();
        field->setFont(appearance.valueFont);
        field->setTextColor(isEnabled() ? appearance.valueColorEnabled : appearance.valueColorDisabled);
    }
    const auto self = std::static_pointer_cast<EntryElement>(shared_from_this());
    field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    // The weak capture lets a removed element go while its cell still exists; a change that
    // arrives afterwards is ignored.
    field->addTarget(
        [weak = std::weak_ptr<EntryElement>(self)](ui::Control& sender) {
            if (auto element = weak.lock()) {
                element->textChangedByUser(static_cast<ui::TextField&>(sender));
            }
        },
        ui::ControlEvent::EditingChanged);
    cell->setTextField(field);
    // Must follow prepareCell, which picks Blue for an enabled row because isSelectable() is true
    // here.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void EntryElement::rowTapped(FormViewController&, FormCell* cell, const ui::IndexPath&) {
    if (cell && cell->textField() && isEnabled()) {
        cell->textField()->becomeFirstResponder();
    }
    tappedByUser();
}

bool EntryElement::isSelectable() const {
    return true;
}

void EntryElement::textChangedByUser(ui::TextField& field) {
    text_ = field.text();
    // The delegate may remove this row from its form; without this reference the element could be
    // gone before valueChangedByUser() is reached.
    const auto protector = shared_from_this();
    if (auto* cell = cellOfField(field)) {
        if (auto d = delegate()) {
            d->entryEditingChanged(*this, *cell);
        }
    }
    valueChangedByUser();
}

void EntryElement::textFieldDidBeginEditing(ui::TextField& field) {
    auto* cell = cellOfField(field);
    if (auto d = delegate(); d && cell) {
        d->entryDidBeginEditing(*this, *cell);
    }
}

void EntryElement::textFieldDidEndEditing(ui::TextField& field) {
    // Takes the text once more without running the value-changed handler, which covers field text
    // that changed without an EditingChanged event.
    text_ = field.text();
    auto* cell = cellOfField(field);
    if (auto d = delegate(); d && cell) {
        d->entryDidEndEditing(*this, *cell);
    }
}

bool EntryElement::textFieldShouldReturn(ui::TextField& field) {
    auto* cell = cellOfField(field);
    const auto d = delegate();
    // A missing delegate or cell counts as yes. Only a delegate that answers false keeps the
    // keyboard focus in the field.
    const bool ends = !d || !cell || d->entryShouldReturn(*this, *cell);
    if (ends) {
        field.resignFirstResponder();
    }
    return ends;
}

} // namespace kit
