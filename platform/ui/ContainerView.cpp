#include "platform/ui/ContainerView.h"

namespace ui {

ContainerView::ContainerView(fnd::Passkey key, const gfx::Rect& frame, LayoutHook hook)
    : View(key, frame), hook_(std::move(hook)) {}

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
