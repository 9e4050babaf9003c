#pragma once

#include <algorithm>

namespace ui {

// A value held in [minimum, maximum]. A minimum set above the maximum raises
// the maximum with it, and the other way round; the value is pulled into the
// range it is left with.
class BoundedValue {
public:
    constexpr BoundedValue(double minimum, double maximum) : minimum_(minimum), maximum_(maximum) {}

    double value() const { return value_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double clamped(double value) const { return std::clamp(value, minimum_, maximum_); }

    // Clamps `value` into the range; true when that changed the value.
    bool setValue(double value) {
        const double newValue = clamped(value);
        if (newValue == value_) {
            return false;
        }
        value_ = newValue;
        return true;
    }
    void setMinimum(double minimum) {
        minimum_ = minimum;
        maximum_ = std::max(maximum_, minimum_);
        value_ = clamped(value_);
    }
    void setMaximum(double maximum) {
        maximum_ = maximum;
        minimum_ = std::min(minimum_, maximum_);
        value_ = clamped(value_);
    }

private:
    double value_ = 0;
    double minimum_;
    double maximum_;
};

} // namespace ui
