#include "platform/ui/ContainerView.h"

namespace ui {

ContainerView::ContainerView(const gfx::Rect& frame, LayoutHook hook) : View(frame), hook_(std::move(hook)) {}

std::string ContainerView::className() const {
    return "ContainerView";
}

void ContainerView::setLayoutHook(LayoutHook hook) {
    hook_ = std::move(hook);
    setNeedsLayout();
}

void ContainerView::layoutSubviews() {
    if (hook_) {
        const LayoutHook hook = hook_;
        hook(*this);
    }
}

} // namespace ui
