/*
 * Builds a row that shows only a centred title and adds no tap handling of its own to what it
 * inherits.
 */
#include "platform/kit/ButtonElement.h"

#include "platform/kit/FormCell.h"
#include "platform/ui/Label.h"

namespace kit {

ButtonElement::ButtonElement(fnd::Passkey key, std::string title) : LabelElement(key, std::move(title)) {}

std::string ButtonElement::className() const {
    return "ButtonElement";
}

std::shared_ptr<FormCell> ButtonElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Default);
    prepareCell(*cell);
    cell->textLabel()->setText(title());
    cell->textLabel()->setTextAlignment(gfx::TextAlignment::Center);
    return cell;
}

// The base element asks for a handler or a controller action; a button is selectable without
// either, as long as it is enabled.
bool ButtonElement::isSelectable() const {
    return isEnabled();
}

} // namespace kit
