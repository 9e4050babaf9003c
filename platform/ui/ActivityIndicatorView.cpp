/*
 * Draws a ring of spokes that fade around the circle and spins it with a repeating layer
 * animation. The drawing itself is static: starting and stopping only add or remove the rotation
 * and switch visibility, while a change of style or colour asks for a redraw.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/DrawingContext.h"

namespace ui {

namespace {
constexpr int kSpokes = 12;
constexpr char kSpinKey[] = "spin";
} // namespace

// Starts out hidden because it is not animating and hidesWhenStopped_ defaults to true.
ActivityIndicatorView::ActivityIndicatorView(fnd::Passkey key, ActivityIndicatorViewStyle style)
    : View(key), style_(style) {
    setFrame({{0, 0}, styleSize()});
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

std::string ActivityIndicatorView::className() const {
    return "ActivityIndicatorView";
}

gfx::Size ActivityIndicatorView::styleSize() const {
    return style_ == ActivityIndicatorViewStyle::WhiteLarge ? gfx::Size(37, 37) : gfx::Size(20, 20);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(std::optional<gfx::Color> color) {
    color_ = std::move(color);
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) {
        return;
    }
    animating_ = true;
    setHidden(false);
    // One full turn, repeated until stopAnimating removes it by the same key. The early return
    // above keeps a second call from adding it again.
    layer().addAnimation(
        {"transform.rotation", {0, 2 * std::numbers::pi}, 1, LayerAnimation::kRepeatForever, false, {}},
        kSpinKey);
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) {
        return;
    }
    animating_ = false;
    layer().removeAnimation(kSpinKey);
    if (hidesWhenStopped_) {
        setHidden(true);
    }
}

// While the spinner runs, the new value is only remembered, and stopAnimating applies it. When
// stopped, it shows or hides the view at once.
void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) {
        setHidden(hides);
    }
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const {
    return styleSize();
}

void ActivityIndicatorView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const gfx::Color base = color_.value_or(
        style_ == ActivityIndicatorViewStyle::Gray ? gfx::Color::grayColor() : gfx::Color::whiteColor());
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const gfx::Point c = rect.center();
    auto guard = context.savedState();
    context.setLineWidth(radius * 0.18);
    context.setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        const double angle = 2 * std::numbers::pi * i / kSpokes;
        const double dx = std::cos(angle), dy = std::sin(angle);
        // Opacity climbs from 0.25 at spoke 0 to 1 at spoke 11, as a share of the base colour's
        // own alpha.
        context.setStrokeColor(base.withAlpha(base.alpha() * (0.25 + 0.75 * i / (kSpokes - 1))));
        // In a 20 by 20 view the radius is 10, so each spoke runs from 5 to 9 out from the centre
        // and is 1.8 thick.
        context.strokeLine({c.x + dx * radius * 0.5, c.y + dy * radius * 0.5},
                           {c.x + dx * radius * 0.9, c.y + dy * radius * 0.9});
    }
}

std::string ActivityIndicatorView::description() const {
    return View::description() + (animating_ ? " animating" : " stopped");
}

} // namespace ui
