#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/BarView.h"

namespace ui {

class BarButtonItem;

// A bar of items, usually at the bottom of a navigation controller. Items
// are laid out from the left; flexible spaces share what is left of the
// width. Its background is drawn as BarView says, with the hairline along
// the top.
class Toolbar : public BarView {
public:
    using DrawHook = DrawHookOf<Toolbar>;

    explicit Toolbar(fnd::Passkey, const gfx::Rect& frame = {0, 0, 320, kHeight});

    std::string className() const override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    void setDrawHook(DrawHook hook);
    static void setAppearanceDrawHook(DrawHook hook);
    static std::shared_ptr<gfx::Image> appearanceBackgroundImage(BarMetrics metrics);
    static void setAppearanceBackgroundImage(std::shared_ptr<gfx::Image> image, BarMetrics metrics);

    // The views of the items (null for spaces), in item order, after layout.
    const std::vector<std::shared_ptr<View>>& itemViews() const { return itemViews_; }

    static constexpr double kHeight = 44;

protected:
    const BackgroundHook& appearanceBackgroundHook() const override;
    const BarBackgroundImages& appearanceBackgroundImages() const override;
    void rebuildItemViews() override;
    void layoutItemViews() override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> itemViews_;
};

} // namespace ui
