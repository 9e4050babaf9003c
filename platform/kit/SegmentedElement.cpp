/*
 * Puts a radio element's items in a segmented control inside the row: the control is filled from
 * the element when the cell is made, and a user's change goes back through selectByUser.
 */
#include "platform/kit/SegmentedElement.h"

#include "platform/kit/FormCell.h"
#include "platform/ui/SegmentedControl.h"

namespace kit {

SegmentedElement::SegmentedElement(fnd::Passkey key, std::vector<std::string> items, long selected,
                                   std::string title)
    : RadioElement(key, std::move(items), selected, std::move(title)) {}

std::string SegmentedElement::className() const {
    return "SegmentedElement";
}

std::shared_ptr<FormCell> SegmentedElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Default);
    prepareCell(*cell);
    auto control = fnd::make<ui::SegmentedControl>(items());
    control->setSelectedSegmentIndex(selected());
    control->setEnabled(isEnabled());
    control->addTarget(
        [weak = std::weak_ptr<FormElement>(shared_from_this())](ui::Control& sender) {
            // The weak pointer keeps the control from owning its element; if the element is gone,
            // the change is dropped.
            if (auto element = std::dynamic_pointer_cast<SegmentedElement>(weak.lock())) {
                element->selectByUser(static_cast<ui::SegmentedControl&>(sender).selectedSegmentIndex());
            }
        },
        ui::ControlEvent::ValueChanged);
    cell->setSegmentedControl(control);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

// Empty, so that a tap on the row does not push the base class's list of choices.
void SegmentedElement::rowTapped(FormViewController&, FormCell*, const ui::IndexPath&) {}

bool SegmentedElement::isSelectable() const {
    return false;
}

} // namespace kit
