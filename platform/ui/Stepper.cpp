/*
 * Changes a bounded number by one step when a touch ends inside, and draws the two halves with
 * their marks. Both the tap and the drawing split the bounds at the middle, so what is drawn as
 * minus is what steps down. Every change of value goes through setValue(), while ValueChanged is
 * sent by endTracking() alone.
 */
#include "platform/ui/Stepper.h"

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

// A value that range_ reports as unchanged causes no redraw.
void Stepper::setValue(double value) {
    if (!range_.setValue(value)) {
        return;
    }
    setNeedsDisplay();
}

void Stepper::setMinimumValue(double minimum) {
    range_.setMinimum(minimum);
    setNeedsDisplay();
}

void Stepper::setMaximumValue(double maximum) {
    range_.setMaximum(maximum);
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

// The value is compared afterwards because range_ may hold it at an end. With a width of 94, x =
// 46 steps down and x = 47, the middle itself, steps up.
void Stepper::endTracking(gfx::Point point, bool inside) {
    if (!inside) {
        return;
    }
    const double before = value();
    setValue(point.x < bounds().midX() ? value() - step_ : value() + step_);
    if (value() != before) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void Stepper::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const gfx::Color tint = tintColor_.value_or(gfx::Color::withRGB255(0, 122, 255));
    const gfx::Color faded = tint.withAlpha(0.35);
    context.setLineWidth(1);
    context.setStrokeColor(tint);
    // A line of width 1 is centred on its path, so half a unit of inset keeps the border inside
    // the rectangle.
    context.strokeRoundedRect(rect.insetBy(0.5, 0.5), kStepperCornerRadius);
    context.strokeLine({rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});

    // A mark is faded when its half can go no further.
    const double half = kStepperMarkLength / 2;
    const gfx::Point minus = decrementRect().center();
    context.setLineWidth(2);
    // The minus has its own colour test, and the plus is tested again below; with equal minimum
    // and maximum both are faded.
    context.setStrokeColor(value() <= minimumValue() ? faded : tint);
    context.strokeLine({minus.x - half, minus.y}, {minus.x + half, minus.y});
    const gfx::Point plus = incrementRect().center();
    context.setStrokeColor(value() >= maximumValue() ? faded : tint);
    context.strokeLine({plus.x - half, plus.y}, {plus.x + half, plus.y});
    context.strokeLine({plus.x, plus.y - half}, {plus.x, plus.y + half});
}

std::string Stepper::description() const {
    std::string text = View::description() + " value=" + describeNumber(value());
    if (!isEnabled()) {
        text += " disabled";
    }
    return text;
}

} // namespace ui
