/*
 * Draws a bar in two layers, the track over the whole rect and the filled part on top of it. The
 * setters store a value and mark the view for display; drawRect later reads what they stored and,
 * for each layer, prefers an image to a tint.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Describe.h"

namespace ui {

// An empty frame keeps its origin and width but gets the default height: 100 by 0 becomes 100 by
// 2.
ProgressView::ProgressView(fnd::Passkey key, ProgressViewStyle style, const gfx::Rect& frame)
    : View(key, frame.isEmpty() ? gfx::Rect(frame.origin, {frame.size.width, kDefaultHeight}) : frame),
      style_(style) {
    setOpaque(false);
}

std::string ProgressView::className() const {
    return "ProgressView";
}

void ProgressView::setProgress(double progress, bool animated) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
    if (animated) {
        // progress_ already holds the target here; the record carries a duration of 0.25 and only
        // a weak reference to the view.
        Animator::shared().record({"progress", 0.25, 0, {weak_from_this()}, {}});
    }
}

void ProgressView::setProgressTintColor(std::optional<gfx::Color> color) {
    progressTint_ = std::move(color);
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(std::optional<gfx::Color> color) {
    trackTint_ = std::move(color);
    setNeedsDisplay();
}

void ProgressView::setProgressImage(std::shared_ptr<const gfx::Image> image) {
    progressImage_ = std::move(image);
    setNeedsDisplay();
}

void ProgressView::setTrackImage(std::shared_ptr<const gfx::Image> image) {
    trackImage_ = std::move(image);
    setNeedsDisplay();
}

gfx::Size ProgressView::sizeThatFits(gfx::Size size) const {
    return {size.width, kDefaultHeight};
}

void ProgressView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    // Progress 0.25 in a rect 200 wide fills 50 from the left edge.
    const gfx::Rect filled(rect.minX(), rect.minY(), rect.width() * progress_, rect.height());
    if (trackImage_) {
        context.drawImage(*trackImage_, rect);
    } else {
        context.setFillColor(trackTint_.value_or(gfx::Color::withWhite(0.72)));
        context.fillRect(rect);
    }
    // At progress 0 the track alone is drawn.
    if (filled.isEmpty()) {
        return;
    }
    if (progressImage_) {
        context.drawImage(*progressImage_, filled);
    } else {
        context.setFillColor(progressTint_.value_or(gfx::Color::withRGB255(0, 122, 255)));
        context.fillRect(filled);
    }
}

std::string ProgressView::description() const {
    return View::description() + " progress=" + describeNumber(progress_);
}

} // namespace ui
