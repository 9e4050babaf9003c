#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/ui/BarButtonItem.h"

namespace ui {

namespace {

Toolbar::DrawHook& appearanceHook() {
    static Toolbar::DrawHook hook;
    return hook;
}

constexpr double kEdgeMargin = 6;
constexpr double kItemSpacing = 10;

bool isDark(BarStyle style) {
    return style != BarStyle::Default;
}

} // namespace

Toolbar::Toolbar(const gfx::Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleTopMargin);
}

std::string Toolbar::className() const {
    return "Toolbar";
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    for (const auto& item : items_) {
        item->setHost({});
    }
    std::erase(items, nullptr);
    items_ = std::move(items);
    std::weak_ptr<BarItemHost> host = std::dynamic_pointer_cast<BarItemHost>(weak_from_this().lock());
    for (const auto& item : items_) {
        item->setHost(host);
    }
    barItemsDidChange();
}

void Toolbar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    barItemsDidChange();
}

void Toolbar::setTintColor(std::optional<gfx::Color> color) {
    tintColor_ = std::move(color);
    barItemsDidChange();
}

void Toolbar::setDrawHook(DrawHook hook) {
    drawHook_ = std::move(hook);
    setNeedsDisplay();
}

void Toolbar::setAppearanceDrawHook(DrawHook hook) {
    appearanceHook() = std::move(hook);
}

void Toolbar::barItemsDidChange() {
    itemsDirty_ = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void Toolbar::rebuildItemViews() {
    for (const auto& view : itemViews_) {
        if (view && view->superview().get() == this) {
            view->removeFromSuperview();
        }
    }
    itemViews_.clear();
    itemsDirty_ = false;
    const gfx::Color tint =
        isDark(barStyle_) ? gfx::Color::whiteColor() : gfx::Color::withRGB255(0, 122, 255);
    for (const auto& item : items_) {
        auto view = item->makeView(tint);
        if (view) {
            addSubview(view);
        }
        itemViews_.push_back(view);
    }
}

void Toolbar::layoutSubviews() {
    if (itemsDirty_) {
        rebuildItemViews();
    }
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
    const double spare = std::max(0.0, b.width() - 2 * kEdgeMargin - fixed - gaps);
    const double flexibleWidth = flexible > 0 ? spare / flexible : 0;
    double x = b.minX() + kEdgeMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isFlexibleSpace()) {
            x += flexibleWidth + kItemSpacing;
        } else if (const auto& view = itemViews_[i]) {
            const gfx::Size size = view->frame().size;
            view->setFrame({x, b.midY() - size.height / 2, size.width, size.height});
            x += size.width + kItemSpacing;
        } else {
            x += items_[i]->width() + kItemSpacing;
        }
    }
}

void Toolbar::draw(gfx::DrawingContext& context) {
    if (drawHook_) {
        drawHook_(*this, context, bounds());
    } else if (appearanceHook()) {
        appearanceHook()(*this, context, bounds());
    } else {
        drawRect(context, bounds());
    }
}

void Toolbar::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    gfx::Color top = isDark(barStyle_) ? gfx::Color::withWhite(0.2) : gfx::Color::withWhite(0.98);
    gfx::Color bottom = isDark(barStyle_) ? gfx::Color::withWhite(0.05) : gfx::Color::withWhite(0.93);
    if (tintColor_) {
        top = *tintColor_;
        bottom =
            gfx::Color::withRGB(tintColor_->red() * 0.8, tintColor_->green() * 0.8, tintColor_->blue() * 0.8);
    }
    {
        auto guard = context.savedState();
        context.clipToRect(rect);
        context.drawLinearGradient(gfx::Gradient({top, bottom}), {rect.minX(), rect.minY()},
                                   {rect.minX(), rect.maxY()});
    }
    context.setFillColor(isDark(barStyle_) ? gfx::Color::blackColor() : gfx::Color::withWhite(0.7));
    context.fillRect({rect.minX(), rect.minY(), rect.width(), 0.5});
}

} // namespace ui
