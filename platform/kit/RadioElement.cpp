/*
 * Implements a form row that offers a list of texts and remembers the chosen one by index. Changes
 * to the list or the choice pass through setSelected(), which keeps the index either within the
 * list or at kNoSelection. The row shows the chosen text, and a tap asks the form's controller to
 * show the choices.
 */
#include "platform/kit/RadioElement.h"

#include <nlohmann/json.hpp>

#include "platform/kit/FormCell.h"
#include "platform/kit/FormViewController.h"
#include "platform/ui/Label.h"

namespace kit {

RadioElement::RadioElement(fnd::Passkey key, std::vector<std::string> items, long selected, std::string title)
    : EntryElement(key, std::move(title)), items_(std::move(items)) {
    setSelected(selected);
}

std::string RadioElement::className() const {
    return "RadioElement";
}

void RadioElement::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // Checks the old index against the new list: with index 2 kept and only two items left, the
    // selection becomes kNoSelection.
    setSelected(selected_);
}

void RadioElement::setSelected(long index) {
    // The size is cast to signed because a negative index compared with an unsigned size would
    // turn into a huge number.
    selected_ = index >= 0 && index < static_cast<long>(items_.size()) ? index : kNoSelection;
}

std::string RadioElement::selectedItem() const {
    return selected_ == kNoSelection ? std::string() : items_[static_cast<size_t>(selected_)];
}

void RadioElement::selectByUser(long index) {
    setSelected(index);
    valueChangedByUser();
}

// The form's value is the index, not the item's text, and kNoSelection when nothing is chosen.
fnd::Value RadioElement::value() const {
    return selected_;
}

std::shared_ptr<FormCell> RadioElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Value1);
    prepareCell(*cell);
    cell->textLabel()->setText(title());
    cell->detailTextLabel()->setText(selectedItem());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(isEnabled() ? ui::TableViewCellSelectionStyle::Blue
                                        : ui::TableViewCellSelectionStyle::None);
    return cell;
}

void RadioElement::rowTapped(FormViewController& controller, FormCell*, const ui::IndexPath&) {
    if (!isEnabled()) {
        return;
    }
    controller.showChoicesForElement(std::static_pointer_cast<RadioElement>(shared_from_this()));
}

} // namespace kit
