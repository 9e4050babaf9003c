#pragma once

#include <functional>
#include <string>

#include "platform/kit/LabelElement.h"

namespace kit {

// A value in a range, set with a slider (beside the title when there is one).
class SliderElement : public LabelElement {
public:
    explicit SliderElement(fnd::Passkey key, double value = 0.5, double minimum = 0, double maximum = 1,
                           std::string title = {});

    std::string className() const override;

    double floatValue() const { return value_; }
    // From code, kept within the range; no handler runs.
    void setFloatValue(double value);
    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    // A minimum above the maximum takes the maximum with it, and the other
    // way round; the value is kept within.
    void setMinimumValue(double minimum);
    void setMaximumValue(double maximum);
    // At every move of the thumb.
    void setOnValueChanged(std::function<void(SliderElement&)> handler) {
        setValueChangedHandler(typed(std::move(handler)));
    }

    fnd::Value value() const override;
    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;

private:
    double value_;
    double minimum_;
    double maximum_;
};

} // namespace kit
