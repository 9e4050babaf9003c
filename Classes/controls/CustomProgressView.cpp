/*
 * Draws a progress bar in the default style and animates it with a repeating main-loop timer. An
 * animated setProgress() only records a target and makes sure a timer runs; each tick calls
 * moveProgress(), which sets the platform's progress directly and drops the timer once the target
 * is met.
 */
#include "Classes/controls/CustomProgressView.h"

#include <algorithm>

#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"

namespace {

// The bar's shape: its rectangle with rounded corners.
gfx::Path progressBarShape(const gfx::Rect& rect) {
    return gfx::Path::roundedRect(rect, CustomProgressView::kBarRadius);
}

} // namespace

CustomProgressView::CustomProgressView(fnd::Passkey key, ui::ProgressViewStyle style, const gfx::Rect& frame)
    : ui::ProgressView(key, style, frame), tintColor_(defaultTintColor()) {}

CustomProgressView::~CustomProgressView() {
    // The timer's callback holds the view weakly, so the view can be destroyed in mid-animation
    // and ends the stepping here.
    if (progressTimer_) {
        progressTimer_->invalidate();
    }
}

std::shared_ptr<CustomProgressView>
CustomProgressView::initWithProgressViewStyle(ui::ProgressViewStyle style) {
    return fnd::make<CustomProgressView>(style);
}

std::string CustomProgressView::className() const {
    return "CustomProgressView";
}

gfx::Color CustomProgressView::defaultTintColor() {
    return gfx::Color::withRGB255(43, 134, 225);
}

void CustomProgressView::setTintColor(const gfx::Color& color) {
    tintColor_ = color;
    setNeedsDisplay();
}

// The bar shows single-precision values and the target is compared in that
// precision too, so that stepping always lands on the target and stops; a
// target outside 0 to 1, which the bar can never show, is pulled in.
void CustomProgressView::setProgress(double progress, bool animated) {
    if (!animated) {
        ui::ProgressView::setProgress(progress, false);
        return;
    }
    targetProgress_ = std::clamp(progress, 0.0, 1.0);
    // A running timer reads the target at each tick, so it heads for the new value by itself; a
    // second timer would double the speed.
    if (progressTimer_ && progressTimer_->isValid()) {
        return;
    }
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    progressTimer_ = fnd::MainLoop::main().scheduleRepeating(kStepInterval, [weakSelf] {
        if (auto self = std::static_pointer_cast<CustomProgressView>(weakSelf.lock())) {
            self->moveProgress();
        }
    });
}

void CustomProgressView::moveProgress() {
    const float current = static_cast<float>(progress());
    const float target = static_cast<float>(targetProgress_);
    if (current < target) {
        // The last step is cut short so the bar cannot overshoot and swing around the target: from
        // 0.495 towards 0.5, the sum 0.505 is replaced by 0.5. The tick after that finds both
        // equal and stops.
        const float next = current + kStep;
        ui::ProgressView::setProgress(next < target ? next : target, false);
    } else if (current > target) {
        const float next = current - kStep;
        ui::ProgressView::setProgress(next > target ? next : target, false);
    } else {
        if (progressTimer_) {
            progressTimer_->invalidate();
        }
        progressTimer_.reset();
    }
}

void CustomProgressView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (progressViewStyle() != ui::ProgressViewStyle::Default) {
        ui::ProgressView::drawRect(context, rect);
        return;
    }
    auto guard = context.savedState();
    context.clipToPath(progressBarShape(rect));
    context.setFillColor(gfx::Color::withWhite(0, 0.1));
    context.fillRect(rect);

    gfx::Rect filled = rect;
    // At progress 0.25 a track 200 wide is filled for 50 points; at 0 only the track shows.
    filled.size.width *= progress();
    if (filled.width() <= 0) {
        return;
    }
    context.clipToPath(progressBarShape(filled));
    context.setFillColor(tintColor_);
    context.fillRect(filled);

    // A filled part up to about 1.25 points wide has no room for this inset and stays without an
    // outline.
    const gfx::Rect outline = filled.insetBy(0.625, 0.625);
    if (outline.isNull()) {
        return;
    }
    // The stroke follows a square-cornered rectangle; the clip rounds it and leaves only its inner
    // half, 0.5 point wide.
    context.clipToPath(progressBarShape(outline));
    context.setStrokeColor(gfx::Color::withWhite(0, 0.9));
    context.setLineWidth(1);
    context.strokeRect(outline);
}
