#pragma once

#include <optional>

#include "platform/ui/BoundedValue.h"
#include "platform/ui/Control.h"

namespace ui {

// A value changed one step at a time by its two halves: a tap on the left
// half takes a step down, one on the right half a step up. The value stays
// in [minimumValue, maximumValue]; a tap at an end changes nothing and sends
// nothing, any other sends ValueChanged. setValue() sends nothing.
class Stepper : public Control {
public:
    explicit Stepper(fnd::Passkey, const gfx::Rect& frame = {});

    std::string className() const override;

    double value() const { return range_.value(); }
    void setValue(double value);
    double minimumValue() const { return range_.minimum(); }
    // A minimum above the maximum raises the maximum with it, and the
    // other way round.
    void setMinimumValue(double minimum);
    double maximumValue() const { return range_.maximum(); }
    void setMaximumValue(double maximum);
    double stepValue() const { return step_; }
    // Steps must be above 0; others are ignored.
    void setStepValue(double step);

    // The colour of the border, the divider and the marks.
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);

    // The halves in the stepper's coordinates.
    gfx::Rect decrementRect() const;
    gfx::Rect incrementRect() const;

    void endTracking(gfx::Point point, bool inside) override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

private:
    BoundedValue range_{0, 100};
    double step_ = 1;
    std::optional<gfx::Color> tintColor_;
};

} // namespace ui
