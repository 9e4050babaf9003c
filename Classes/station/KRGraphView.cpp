/*
 * Turns raw touches into the two delegate calls: a touch's start records its x position, and its
 * end compares the distance covered. The delegate is held weakly, so once it is gone the gestures
 * have no effect.
 */
#include "Classes/station/KRGraphView.h"

#include <cstdlib>

#include "Classes/station/KRGraphViewDelegate.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Touch.h"

KRGraphView::KRGraphView(fnd::Passkey key, const gfx::Rect& frame) : ui::ImageView(key, frame) {
    // Image views ignore touches by default, so without this neither handler would be called.
    setUserInteractionEnabled(true);
}

std::shared_ptr<KRGraphView> KRGraphView::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<KRGraphView>(frame);
}

std::string KRGraphView::className() const {
    return "KRGraphView";
}

void KRGraphView::touchesBegan(const ui::Touch& touch) {
    ui::ImageView::touchesBegan(touch);
    if (touch.tapCount == 2) {
        if (const auto target = delegate()) {
            target->spotGraphDoubleTap();
        }
    } else if (touch.tapCount == 1) {
        swipeStart_ = static_cast<std::int64_t>(touch.locationInView(this).x);
    }
}

void KRGraphView::touchesEnded(const ui::Touch& touch) {
    ui::ImageView::touchesEnded(touch);
    // From x 200 to x 170 the distance is 30, which counts; exactly 20 does not. The sign is
    // dropped, so the delegate is not told the direction.
    const std::int64_t distance = swipeStart_ - static_cast<std::int64_t>(touch.locationInView(this).x);
    const auto target = delegate();
    if (std::llabs(distance) <= kSwipeDistance || !target) {
        return;
    }
    const double widest = fnd::Device::isTablet() ? kTabletSwipeWidth : kPhoneSwipeWidth;
    // With no picture loaded the width is 0, so a swipe is still reported.
    const double pictureWidth = image() ? image()->size().width : 0;
    if (pictureWidth <= widest) {
        target->spotGraphSwipe();
    }
}
