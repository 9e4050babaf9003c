#include "platform/ui/Stepper.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Describe.h"

namespace ui {

namespace {
constexpr double kStepperCornerRadius = 4;
constexpr double kStepperMarkLength = 12;
} // namespace

Stepper::Stepper(fnd::Passkey key, const gfx::Rect& frame) : Control(key, frame) {}

std::string Stepper::className() const {
    return "Stepper";
}

double Stepper::clamped(double value) const {
    return std::clamp(value, minimum_, maximum_);
}

void Stepper::setValue(double value) {
    const double newValue = clamped(value);
    if (newValue == value_) {
        return;
    }
    value_ = newValue;
    setNeedsDisplay();
}

void Stepper::setMinimumValue(double minimum) {
    minimum_ = minimum;
    maximum_ = std::max(maximum_, minimum_);
    value_ = clamped(value_);
    setNeedsDisplay();
}

void Stepper::setMaximumValue(double maximum) {
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    value_ = clamped(value_);
    setNeedsDisplay();
}

void Stepper::setStepValue(double step) {
    if (step > 0) {
        step_ = step;
    }
}

void Stepper::setTintColor(std::optional<gfx::Color> color) {
    tintColor_ = std::move(color);
    setNeedsDisplay();
}

gfx::Rect Stepper::decrementRect() const {
    const gfx::Rect all = bounds();
    return {all.minX(), all.minY(), all.width() / 2, all.height()};
}

gfx::Rect Stepper::incrementRect() const {
    const gfx::Rect all = bounds();
    return {all.midX(), all.minY(), all.width() / 2, all.height()};
}

void Stepper::endTracking(gfx::Point point, bool inside) {
    if (!inside) {
        return;
    }
    const double before = value_;
    setValue(point.x < bounds().midX() ? value_ - step_ : value_ + step_);
    if (value_ != before) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void Stepper::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const gfx::Color tint = tintColor_.value_or(gfx::Color::withRGB255(0, 122, 255));
    const gfx::Color faded = tint.withAlpha(0.35);
    context.setLineWidth(1);
    context.setStrokeColor(tint);
    context.strokeRoundedRect(rect.insetBy(0.5, 0.5), kStepperCornerRadius);
    context.strokeLine({rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});

    // A mark is faded when its half can go no further.
    const double half = kStepperMarkLength / 2;
    const gfx::Point minus = decrementRect().center();
    context.setLineWidth(2);
    context.setStrokeColor(value_ <= minimum_ ? faded : tint);
    context.strokeLine({minus.x - half, minus.y}, {minus.x + half, minus.y});
    const gfx::Point plus = incrementRect().center();
    context.setStrokeColor(value_ >= maximum_ ? faded : tint);
    context.strokeLine({plus.x - half, plus.y}, {plus.x + half, plus.y});
    context.strokeLine({plus.x, plus.y - half}, {plus.x, plus.y + half});
}

std::string Stepper::description() const {
    std::string text = View::description() + " value=" + describeNumber(value_);
    if (!isEnabled()) {
        text += " disabled";
    }
    return text;
}

} // namespace ui
