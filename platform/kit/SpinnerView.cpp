/*
 * Draws a faint ring with a brighter arc over it and turns it by a repeating rotation of the
 * layer. The drawing holds no angle of its own: the motion comes from the animation that
 * startAnimating adds and stopAnimating removes under the same key. animating_ guards both calls
 * and, with hidesWhenStopped_, decides when the view is hidden.
 */
#include "platform/kit/SpinnerView.h"

#include <algorithm>
#include <numbers>

#include "platform/graphics/DrawingContext.h"

namespace kit {

namespace {
// The ring's share that is drawn; the rest is the gap that shows it turning.
constexpr double kSpinnerArcShare = 0.75;
constexpr double kSpinnerTrackAlpha = 0.2;
} // namespace

SpinnerView::SpinnerView(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    // Agrees with the initial fields: not animating, and hidden when stopped.
    setHidden(true);
}

std::string SpinnerView::className() const {
    return "SpinnerView";
}

void SpinnerView::setColor(const gfx::Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void SpinnerView::setLineWidth(double width) {
    lineWidth_ = std::max(0.0, width);
    setNeedsDisplay();
}

void SpinnerView::startAnimating() {
    // A second start leaves the running animation alone, so the ring does not jump back to its
    // first angle.
    if (animating_) {
        return;
    }
    animating_ = true;
    setHidden(false);
    layer().addAnimation({"transform.rotation",
                          {0, 2 * std::numbers::pi},
                          kTurnDuration,
                          ui::LayerAnimation::kRepeatForever,
                          false,
                          {}},
                         kAnimationKey);
}

void SpinnerView::stopAnimating() {
    if (!animating_) {
        return;
    }
    animating_ = false;
    layer().removeAnimation(kAnimationKey);
    if (hidesWhenStopped_) {
        setHidden(true);
    }
}

void SpinnerView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While the ring turns, the new setting waits for stopAnimating. When it is stopped the
    // setting applies at once, so false brings up a ring that stands still.
    if (!animating_) {
        setHidden(hides);
    }
}

void SpinnerView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const double diameter = std::min(rect.width(), rect.height());
    if (diameter <= 0) {
        return;
    }
    const double line = lineWidth_ > 0 ? lineWidth_ : diameter / 10;
    // Half the line's width falls outside the radius, so this keeps the ring within the rectangle.
    // At 21 by 21 points with line width 0, the line is 2.1 and the radius 9.45, and the outer
    // edge lies at 10.5.
    const double radius = (diameter - line) / 2;
    const gfx::Point c = rect.center();
    auto guard = context.savedState();
    context.setLineWidth(line);
    context.setLineCap(gfx::LineCap::Round);
    // Scales the colour's own alpha, so the track stays fainter than the arc for a translucent
    // colour too.
    context.setStrokeColor(color_.withAlpha(color_.alpha() * kSpinnerTrackAlpha));
    context.strokeEllipse({c.x - radius, c.y - radius, 2 * radius, 2 * radius});
    context.setStrokeColor(color_);
    const double start = -std::numbers::pi / 2;
    context.beginPath();
    // Runs from -π/2 to π, which leaves a quarter of the ring as the gap, less what the round caps
    // cover.
    context.addArc(c, radius, start, start + 2 * std::numbers::pi * kSpinnerArcShare, false);
    context.strokePath();
}

std::string SpinnerView::description() const {
    return ui::View::description() + (animating_ ? " animating" : " stopped");
}

} // namespace kit
