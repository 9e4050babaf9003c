/*
 * Turns a finger's position into a value in a range and a value back into a thumb position.
 * thumbRectForBounds() maps value to place for drawing and hit testing, and moveThumbTo() is its
 * inverse for tracking, so the two must share the same travel formula. A drag starts in
 * beginTracking(), which records the state that continueTracking() and endTracking() rely on.
 * Setters called from code redraw but send no event; the tracking methods alone send ValueChanged.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Describe.h"

namespace ui {

namespace {
constexpr double kThumbDiameter = 28;
constexpr double kTrackHeight = 2;
// A finger that lands this close to the thumb takes it.
constexpr double kThumbReach = 10;
} // namespace

Slider::Slider(fnd::Passkey key, const gfx::Rect& frame) : Control(key, frame) {}

std::string Slider::className() const {
    return "Slider";
}

// The new value holds at once; an animated change merely adds a record to the Animator. When
// range_ reports no change there is neither a redraw nor a record.
void Slider::setValue(double value, bool animated) {
    if (!range_.setValue(value)) {
        return;
    }
    setNeedsDisplay();
    if (animated) {
        Animator::shared().record({"slider", 0.25, 0, {weak_from_this()}, {}});
    }
}

void Slider::setMinimumValue(double minimum) {
    range_.setMinimum(minimum);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double maximum) {
    range_.setMaximum(maximum);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(std::optional<gfx::Color> color) {
    minimumTrackTint_ = std::move(color);
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(std::optional<gfx::Color> color) {
    maximumTrackTint_ = std::move(color);
    setNeedsDisplay();
}

void Slider::setThumbImage(std::shared_ptr<const gfx::Image> image) {
    thumbImage_ = std::move(image);
    setNeedsDisplay();
}

gfx::Size Slider::thumbSize() const {
    return thumbImage_ ? thumbImage_->size() : gfx::Size(kThumbDiameter, kThumbDiameter);
}

gfx::Rect Slider::trackRectForBounds(const gfx::Rect& bounds) const {
    return {bounds.minX(), bounds.midY() - kTrackHeight / 2, bounds.width(), kTrackHeight};
}

// The thumb's whole width stays on the track, so it travels the track width less its own. With a
// track of 200 from x = 0 and a thumb of 28 the travel is 172, and a fraction of 0.5 gives x = 86
// and a centre of 100. An empty range puts the thumb at the left instead of dividing by zero.
gfx::Rect Slider::thumbRectForBounds(const gfx::Rect&, const gfx::Rect& track, double value) const {
    const gfx::Size thumb = thumbSize();
    const double range = maximumValue() - minimumValue();
    const double fraction = range > 0 ? (range_.clamped(value) - minimumValue()) / range : 0;
    const double travel = std::max(0.0, track.width() - thumb.width);
    const double x = track.minX() + fraction * travel;
    return {x, track.midY() - thumb.height / 2, thumb.width, thumb.height};
}

gfx::Point Slider::thumbCenterForValue(double value) const {
    return thumbRectForBounds(bounds(), trackRectForBounds(bounds()), value).center();
}

gfx::Size Slider::sizeThatFits(gfx::Size size) const {
    return {size.width, std::max(thumbSize().height, 31.0)};
}

// Solves thumbRectForBounds() for the value: with a track of 200 and a thumb of 28, a centre at
// 100 gives (100 - 14) / 172 = 0.5. Without travel the value becomes the minimum.
void Slider::moveThumbTo(gfx::Point point) {
    const gfx::Rect track = trackRectForBounds(bounds());
    const double travel = std::max(0.0, track.width() - thumbSize().width);
    const double left = track.minX() + thumbSize().width / 2;
    const double fraction = travel > 0 ? (point.x - grabOffset_ - left) / travel : 0;
    setValue(minimumValue() + std::clamp(fraction, 0.0, 1.0) * (maximumValue() - minimumValue()));
}

bool Slider::beginTracking(gfx::Point point) {
    const gfx::Rect thumb = thumbRectForBounds(bounds(), trackRectForBounds(bounds()), value());
    // Negative insets widen the rectangle, so a thumb of 28 can be taken within an area of 48 by
    // 48.
    draggingThumb_ = thumb.insetBy(-kThumbReach, -kThumbReach).contains(point);
    // Kept so that the thumb does not jump under the finger: one that lands 5 right of the centre
    // stays 5 right of it during the drag.
    grabOffset_ = point.x - thumb.midX();
    valueAtTouchDown_ = value();
    return draggingThumb_;
}

bool Slider::continueTracking(gfx::Point point) {
    if (!draggingThumb_) {
        return false;
    }
    const double before = value();
    moveThumbTo(point);
    if (continuous_ && value() != before) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
    return true;
}

void Slider::endTracking(gfx::Point point, bool) {
    if (!draggingThumb_) {
        return;
    }
    draggingThumb_ = false;
    const double before = value();
    moveThumbTo(point);
    // A continuous slider has already reported the earlier moves, so only this last one counts.
    // Otherwise the whole drag is compared with its start, and a thumb brought back to where it
    // began sends nothing.
    const bool changed = continuous_ ? value() != before : value() != valueAtTouchDown_;
    if (changed) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void Slider::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const gfx::Rect track = trackRectForBounds(rect);
    const gfx::Rect thumb = thumbRectForBounds(rect, track, value());
    context.setFillColor(maximumTrackTint_.value_or(gfx::Color::withWhite(0.72)));
    context.fillRoundedRect(track, kTrackHeight / 2);
    context.setFillColor(minimumTrackTint_.value_or(gfx::Color::withRGB255(0, 122, 255)));
    // Painted over the full track and ending under the thumb's centre, where the thumb hides the
    // seam.
    context.fillRoundedRect({track.minX(), track.minY(), thumb.midX() - track.minX(), track.height()},
                            kTrackHeight / 2);
    if (thumbImage_) {
        context.drawImage(*thumbImage_, thumb);
        return;
    }
    // Limits the shadow to the thumb; the saved state comes back when the guard leaves scope.
    auto guard = context.savedState();
    context.setShadow({0, 1}, 2, gfx::Color::withWhite(0, 0.3));
    context.setFillColor(gfx::Color::whiteColor());
    context.fillEllipse(thumb);
}

std::string Slider::description() const {
    return View::description() + " value=" + describeNumber(value());
}

} // namespace ui
