#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/BoundedValue.h"
#include "platform/ui/Control.h"

namespace ui {

// A value in a range, set by dragging the thumb. The value always lies in
// [minimumValue, maximumValue]; narrowing the range pulls it in. A
// continuous slider sends ValueChanged at every move of the thumb, another
// once when the finger lifts.
class Slider : public Control {
public:
    explicit Slider(fnd::Passkey, const gfx::Rect& frame = {});

    std::string className() const override;

    double value() const { return range_.value(); }
    void setValue(double value, bool animated = false);
    double minimumValue() const { return range_.minimum(); }
    // A minimum above the maximum raises the maximum with it, and the
    // other way round.
    void setMinimumValue(double minimum);
    double maximumValue() const { return range_.maximum(); }
    void setMaximumValue(double maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    const std::optional<gfx::Color>& minimumTrackTintColor() const { return minimumTrackTint_; }
    void setMinimumTrackTintColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& maximumTrackTintColor() const { return maximumTrackTint_; }
    void setMaximumTrackTintColor(std::optional<gfx::Color> color);
    const std::shared_ptr<const gfx::Image>& thumbImage() const { return thumbImage_; }
    void setThumbImage(std::shared_ptr<const gfx::Image> image);

    gfx::Rect trackRectForBounds(const gfx::Rect& bounds) const;
    gfx::Rect thumbRectForBounds(const gfx::Rect& bounds, const gfx::Rect& track, double value) const;
    // Where the thumb's centre is for `value`, in the slider's coordinates.
    gfx::Point thumbCenterForValue(double value) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    bool beginTracking(gfx::Point point) override;
    bool continueTracking(gfx::Point point) override;
    void endTracking(gfx::Point point, bool inside) override;
    bool followsDrags() const override { return true; }
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

private:
    void moveThumbTo(gfx::Point point);
    gfx::Size thumbSize() const;

    BoundedValue range_{0, 1};
    bool continuous_ = true;
    bool draggingThumb_ = false;
    double grabOffset_ = 0;
    double valueAtTouchDown_ = 0;
    std::optional<gfx::Color> minimumTrackTint_;
    std::optional<gfx::Color> maximumTrackTint_;
    std::shared_ptr<const gfx::Image> thumbImage_;
};

} // namespace ui
