/*
 * Keeps a number within a range and shows it as a form row with a slider. makeCell copies the
 * value and limits into a new slider, whose change events write back into value_ and are then
 * reported through valueChangedByUser. Changes from code clamp the value and leave a slider that
 * already exists as it was.
 */
#include "platform/kit/SliderElement.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/kit/FormCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace kit {

SliderElement::SliderElement(fnd::Passkey key, double value, double minimum, double maximum,
                             std::string title)
    : LabelElement(key, std::move(title)), value_(value), minimum_(std::min(minimum, maximum)),
      maximum_(std::max(minimum, maximum)) {
    // The initialisers have put the limits in order, as std::clamp requires. A minimum of 10 with
    // a maximum of 0 becomes the range 0 to 10, and a value of 12 then becomes 10.
    setFloatValue(value);
}

std::string SliderElement::className() const {
    return "SliderElement";
}

void SliderElement::setFloatValue(double value) {
    value_ = std::clamp(value, minimum_, maximum_);
}

void SliderElement::setMinimumValue(double minimum) {
    minimum_ = minimum;
    // Moves the other limit before clamping, since std::clamp is undefined for a reversed range.
    // In a range of 0 to 1, a minimum of 3 makes the maximum 3 and the value 3.
    maximum_ = std::max(maximum_, minimum);
    setFloatValue(value_);
}

void SliderElement::setMaximumValue(double maximum) {
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum);
    setFloatValue(value_);
}

fnd::Value SliderElement::value() const {
    return value_;
}

std::shared_ptr<FormCell> SliderElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Default);
    prepareCell(*cell);
    cell->textLabel()->setText(title());
    auto slider = fnd::make<ui::Slider>();
    slider->setMinimumValue(minimum_);
    slider->setMaximumValue(maximum_);
    slider->setValue(value_);
    slider->setEnabled(isEnabled());
    // The weak pointer keeps the slider from owning its element; a slider that outlives the
    // element does nothing.
    slider->addTarget(
        [weak = std::weak_ptr<FormElement>(shared_from_this())](ui::Control& sender) {
            auto element = std::dynamic_pointer_cast<SliderElement>(weak.lock());
            if (!element) {
                return;
            }
            // Stored before the report, so a handler that asks for floatValue gets the new value.
            element->value_ = static_cast<ui::Slider&>(sender).value();
            element->valueChangedByUser();
        },
        ui::ControlEvent::ValueChanged);
    cell->setSlider(slider);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

} // namespace kit
