#pragma once

#include <memory>
#include <utility>

#include "platform/ui/BarView.h"

namespace ui {

// A kind of bar: the drawing hook and background images installed for
// every bar of the kind `Bar` (subclasses of the kind included), and the
// bar's own hook, in the kind's terms.
template <class Bar> class BarViewOf : public BarView {
public:
    using DrawHook = DrawHookOf<Bar>;

    void setDrawHook(DrawHook hook) { setBackgroundHook(backgroundHook<Bar>(std::move(hook))); }
    static void setAppearanceDrawHook(DrawHook hook) {
        appearanceHookOf<Bar>() = backgroundHook<Bar>(std::move(hook));
    }
    static std::shared_ptr<gfx::Image> appearanceBackgroundImage(BarMetrics metrics) {
        return appearanceImageOf<Bar>(metrics);
    }
    static void setAppearanceBackgroundImage(std::shared_ptr<gfx::Image> image, BarMetrics metrics) {
        appearanceImagesOf<Bar>()[metrics] = std::move(image);
    }

protected:
    using BarView::BarView;

    const BackgroundHook& appearanceBackgroundHook() const override { return appearanceHookOf<Bar>(); }
    const BarBackgroundImages& appearanceBackgroundImages() const override {
        return appearanceImagesOf<Bar>();
    }
};

} // namespace ui
