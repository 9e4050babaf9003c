/*
 * A clear view that resizes with its parent and hands its layout pass to a handler set from
 * outside.
 */
#include "platform/maps/AnnotationContainerView.h"

namespace maps {

AnnotationContainerView::AnnotationContainerView(fnd::Passkey key) : ui::View(key) {
    setBackgroundColor(gfx::Color::clearColor());
    setOpaque(false);
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
}

std::string AnnotationContainerView::className() const {
    return "AnnotationContainerView";
}

void AnnotationContainerView::layoutSubviews() {
    // Without a handler, a layout pass moves nothing.
    if (layoutHandler_) {
        layoutHandler_();
    }
}

} // namespace maps
