#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarItemHost.h"
#include "platform/ui/BarStyle.h"
#include "platform/ui/View.h"

namespace ui {

class BarButtonItem;

// A bar of items, usually at the bottom of a navigation controller. Items
// are laid out from the left; flexible spaces share what is left of the
// width. The background is drawn as for NavigationBar.
class Toolbar : public View, public BarItemHost {
public:
    using DrawHook = std::function<void(Toolbar&, gfx::DrawingContext&, const gfx::Rect&)>;

    explicit Toolbar(const gfx::Rect& frame = {0, 0, 320, kHeight});

    std::string className() const override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }

    void setDrawHook(DrawHook hook);
    static void setAppearanceDrawHook(DrawHook hook);

    // The views of the items (null for spaces), in item order, after layout.
    const std::vector<std::shared_ptr<View>>& itemViews() const { return itemViews_; }

    void barItemsDidChange() override;
    void layoutSubviews() override;
    void draw(gfx::DrawingContext& context) override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    static constexpr double kHeight = 44;

private:
    void rebuildItemViews();

    std::vector<std::shared_ptr<BarButtonItem>> items_;
    BarStyle barStyle_ = BarStyle::Default;
    std::optional<gfx::Color> tintColor_;
    bool translucent_ = false;
    DrawHook drawHook_;
    bool itemsDirty_ = true;
    std::vector<std::shared_ptr<View>> itemViews_;
};

} // namespace ui
