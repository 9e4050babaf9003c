/*
 * Turns bar items into views and places them from left to right, sharing the leftover width
 * equally among the flexible spaces. rebuildItemViews() must have run for the current items before
 * layoutItemViews(), which reads itemViews_ by the index of items_.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/ui/BarButtonItem.h"

namespace ui {

namespace {

constexpr double kEdgeMargin = 6;
constexpr double kItemSpacing = 10;

} // namespace

Toolbar::Toolbar(fnd::Passkey key, const gfx::Rect& frame) : BarViewOf(key, frame, HairlineEdge::Top) {}

std::string Toolbar::className() const {
    return "Toolbar";
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    replaceItems(items_, std::move(items));
}

void Toolbar::rebuildItemViews() {
    for (const auto& view : itemViews_) {
        removeSubviewIfPresent(view);
    }
    itemViews_.clear();
    const gfx::Color tint = itemTint();
    for (const auto& item : items_) {
        auto view = item->makeView(tint);
        if (view) {
            addSubview(view);
        }
        // Null is stored as well, so that an index means the same item in both vectors.
        itemViews_.push_back(view);
    }
}

void Toolbar::layoutItemViews() {
    const gfx::Rect b = bounds();
    double fixed = 0;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isFlexibleSpace()) {
            ++flexible;
        } else if (itemViews_[i]) {
            fixed += itemViews_[i]->frame().width();
        } else {
            fixed += items_[i]->width();
        }
    }
    const double gaps = items_.empty() ? 0 : kItemSpacing * static_cast<double>(items_.size() - 1);
    // With a width of 320, one fixed item of 100 and two flexible spaces, 320 - 12 - 100 - 20
    // leaves 188, or 94 for each space. When the items need more than the width, spare is 0 and
    // they run on past the right margin.
    const double spare = std::max(0.0, b.width() - 2 * kEdgeMargin - fixed - gaps);
    const double flexibleWidth = flexible > 0 ? spare / flexible : 0;
    double x = b.minX() + kEdgeMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isFlexibleSpace()) {
            x += flexibleWidth + kItemSpacing;
        } else if (const auto& view = itemViews_[i]) {
            x += placeItemView(*view, x) + kItemSpacing;
        } else {
            x += items_[i]->width() + kItemSpacing;
        }
    }
}

} // namespace ui
