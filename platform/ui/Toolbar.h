#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarViewOf.h"

namespace ui {

class BarButtonItem;

// A bar of items, usually at the bottom of a navigation controller. Items
// are laid out from the left; flexible spaces share what is left of the
// width. Its background is drawn as BarView says, with the hairline along
// the top.
class Toolbar : public BarViewOf<Toolbar> {
public:
    explicit Toolbar(fnd::Passkey, const gfx::Rect& frame = {0, 0, 320, kHeight});

    std::string className() const override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    // The views of the items (null for spaces), in item order, after layout.
    const std::vector<std::shared_ptr<View>>& itemViews() const { return itemViews_; }

    static constexpr double kHeight = 44;

protected:
    void rebuildItemViews() override;
    void layoutItemViews() override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> itemViews_;
};

} // namespace ui
