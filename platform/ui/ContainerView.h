#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace ui {

// A plain view whose layout its owner decides: containers (a navigation
// controller, a side menu) place their children's views from a function
// instead of subclassing View for each.
class ContainerView : public View {
public:
    using LayoutHook = std::function<void(ContainerView&)>;

    explicit ContainerView(fnd::Passkey, const gfx::Rect& frame = {}, LayoutHook hook = {});

    std::string className() const override;
    void setLayoutHook(LayoutHook hook);
    void layoutSubviews() override;

private:
    LayoutHook hook_;
};

} // namespace ui
