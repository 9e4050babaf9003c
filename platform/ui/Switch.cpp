/*
 * Keeps an on/off state and draws it as a round-ended track with a thumb at one end. A touch that
 * ends inside goes through setOn() and is then reported, while a call to setOn() from code stays
 * silent. The size is forced to kSize both at construction and in setFrame(), so only a frame's
 * origin counts.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Animator.h"

namespace ui {

Switch::Switch(fnd::Passkey key, const gfx::Rect& frame) : Control(key, gfx::Rect(frame.origin, kSize)) {}

std::string Switch::className() const {
    return "Switch";
}

void Switch::setFrame(const gfx::Rect& frame) {
    // A switch keeps its own size wherever it is put.
    Control::setFrame({frame.origin, kSize});
}

gfx::Size Switch::sizeThatFits(gfx::Size) const {
    return kSize;
}

// The state flips at once; the animation is only recorded. Setting the present state leaves no
// record.
void Switch::setOn(bool on, bool animated) {
    if (on == on_) {
        return;
    }
    on_ = on;
    setNeedsDisplay();
    if (animated) {
        Animator::shared().record({"switch", 0.25, 0, {weak_from_this()}, {}});
    }
}

void Switch::setOnTintColor(std::optional<gfx::Color> color) {
    onTintColor_ = std::move(color);
    setNeedsDisplay();
}

void Switch::setThumbTintColor(std::optional<gfx::Color> color) {
    thumbTintColor_ = std::move(color);
    setNeedsDisplay();
}

void Switch::endTracking(gfx::Point, bool inside) {
    if (!inside) {
        return;
    }
    // Flipped before the event is sent, so a handler that reads isOn() gets the new state.
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const double radius = rect.height() / 2;
    const gfx::Color track =
        on_ ? onTintColor_.value_or(gfx::Color::withRGB255(76, 217, 100)) : gfx::Color::withWhite(0.9);
    context.setFillColor(track);
    context.fillRoundedRect(rect, radius);
    const double thumb = rect.height() - 2;
    // The thumb keeps a gap of 1 to the track's edge. In a 51 by 31 rectangle from x = 0 it is 29
    // wide and sits at x = 1 when off, at 51 - 29 - 1 = 21 when on.
    const double x = on_ ? rect.maxX() - thumb - 1 : rect.minX() + 1;
    auto guard = context.savedState();
    context.setShadow({0, 1}, 2, gfx::Color::withWhite(0, 0.3));
    context.setFillColor(thumbTintColor_.value_or(gfx::Color::whiteColor()));
    context.fillEllipse({x, rect.minY() + 1, thumb, thumb});
}

std::string Switch::description() const {
    std::string text = View::description() + (on_ ? " on" : " off");
    if (!isEnabled()) {
        text += " disabled";
    }
    return text;
}

} // namespace ui
