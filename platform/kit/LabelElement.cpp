/*
 * Builds a table row from a title, a value and an accessory type. The setters change just the
 * element's own fields, so a cell that makeCell() has already returned is not updated by them.
 */
#include "platform/kit/LabelElement.h"

#include "platform/kit/FormCell.h"
#include "platform/ui/Label.h"

namespace kit {

LabelElement::LabelElement(fnd::Passkey key, std::string title, std::string labelValue)
    : FormElement(key), title_(std::move(title)), labelValue_(std::move(labelValue)) {}

std::string LabelElement::className() const {
    return "LabelElement";
}

std::shared_ptr<FormCell> LabelElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Value1);
    prepareCell(*cell);
    cell->textLabel()->setText(title_);
    cell->detailTextLabel()->setText(labelValue_);
    cell->setAccessoryType(accessoryType_);
    return cell;
}

} // namespace kit
