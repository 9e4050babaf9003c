/*
 * Shows an on/off value as a form row with a switch. makeCell sets a new switch from on_; when the
 * user flips it, the change is written back to on_ and reported through valueChangedByUser.
 */
#include "platform/kit/SwitchElement.h"

#include <nlohmann/json.hpp>

#include "platform/kit/FormCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace kit {

SwitchElement::SwitchElement(fnd::Passkey key, std::string title, bool on)
    : LabelElement(key, std::move(title)), on_(on) {}

std::string SwitchElement::className() const {
    return "SwitchElement";
}

fnd::Value SwitchElement::value() const {
    return on_;
}

std::shared_ptr<FormCell> SwitchElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Default);
    prepareCell(*cell);
    cell->textLabel()->setText(title());
    auto control = fnd::make<ui::Switch>();
    control->setOn(on_);
    control->setEnabled(isEnabled());
    // Added after the switch has its first state, so setting that state cannot reach the handler.
    // The weak pointer lets the element go while its switch still exists; a flip then does
    // nothing.
    control->addTarget(
        [weak = std::weak_ptr<FormElement>(shared_from_this())](ui::Control& sender) {
            auto element = std::dynamic_pointer_cast<SwitchElement>(weak.lock());
            if (!element) {
                return;
            }
            // Must come before the report, or a handler that reads boolValue would see the old
            // state.
            element->on_ = static_cast<ui::Switch&>(sender).isOn();
            element->valueChangedByUser();
        },
        ui::ControlEvent::ValueChanged);
    cell->setAccessoryView(control);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

} // namespace kit
