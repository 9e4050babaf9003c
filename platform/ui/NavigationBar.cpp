#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace ui {

namespace {

constexpr double kEdgeMargin = 5;
constexpr double kItemSpacing = 5;

} // namespace

NavigationBar::NavigationBar(fnd::Passkey key, const gfx::Rect& frame)
    : BarView(key, frame, HairlineEdge::Bottom) {}

std::string NavigationBar::className() const {
    return "NavigationBar";
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    replaceItems(items_, std::move(items));
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::setTitleColor(std::optional<gfx::Color> color) {
    titleColor_ = std::move(color);
    barItemsDidChange();
}

void NavigationBar::setTitleFont(const gfx::Font& font) {
    titleFont_ = font;
    barItemsDidChange();
}

void NavigationBar::setDrawHook(DrawHook hook) {
    setBackgroundHook(backgroundHook<NavigationBar>(std::move(hook)));
}

void NavigationBar::setAppearanceDrawHook(DrawHook hook) {
    appearanceHookOf<NavigationBar>() = backgroundHook<NavigationBar>(std::move(hook));
}

const BarView::BackgroundHook& NavigationBar::appearanceBackgroundHook() const {
    return appearanceHookOf<NavigationBar>();
}

void NavigationBar::pressBack() {
    if (backAction_) {
        const auto action = backAction_;
        action();
    }
}

std::string NavigationBar::backTitle() const {
    const auto back = backItem();
    if (!back) {
        return {};
    }
    if (const auto& item = back->backBarButtonItem(); item && !item->displayTitle().empty()) {
        return item->displayTitle();
    }
    return back->title().empty() ? "Back" : back->title();
}

void NavigationBar::removeItemViews() {
    const auto remove = [this](const std::shared_ptr<View>& view) { removeSubviewIfPresent(view); };
    remove(backButton_);
    remove(titleLabel_);
    remove(titleView_);
    std::for_each(leftViews_.begin(), leftViews_.end(), remove);
    std::for_each(rightViews_.begin(), rightViews_.end(), remove);
    backButton_.reset();
    titleLabel_.reset();
    titleView_.reset();
    leftViews_.clear();
    rightViews_.clear();
}

void NavigationBar::rebuildItemViews() {
    removeItemViews();
    const auto top = topItem();
    if (!top) {
        return;
    }
    const gfx::Color tint = itemTint();
    const bool showBack = backItem() && !top->hidesBackButton() &&
                          (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        backButton_ = fnd::make<Button>(ButtonType::Custom);
        backButton_->setTitle(backTitle());
        backButton_->setTitleColor(tint);
        backButton_->setTitleColor(tint.withAlpha(0.3), ControlState::Highlighted);
        backButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
        backButton_->setAccessibilityLabel("Back");
        backButton_->setContentEdgeInsets({0, 6, 0, 6});
        backButton_->sizeToFit();
        backButton_->setFrame({0, 0, std::min(backButton_->frame().width(), 120.0), 30});
        std::weak_ptr<View> weakBar = weak_from_this();
        backButton_->addTarget(
            [weakBar](Control&) {
                if (auto bar = std::static_pointer_cast<NavigationBar>(weakBar.lock())) {
                    bar->pressBack();
                }
            },
            ControlEvent::TouchUpInside);
        addSubview(backButton_);
    }
    if (!showBack || top->leftItemsSupplementBackButton()) {
        for (const auto& item : top->leftBarButtonItems()) {
            if (auto view = item->makeView(tint)) {
                leftViews_.push_back(view);
                addSubview(view);
            }
        }
    }
    for (const auto& item : top->rightBarButtonItems()) {
        if (auto view = item->makeView(tint)) {
            rightViews_.push_back(view);
            addSubview(view);
        }
    }
    if (top->titleView()) {
        titleView_ = top->titleView();
        addSubview(titleView_);
    } else {
        titleLabel_ = fnd::make<Label>();
        titleLabel_->setText(top->title());
        titleLabel_->setFont(titleFont_);
        titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
        titleLabel_->setTextColor(
            titleColor_.value_or(hasDarkStyle() ? gfx::Color::whiteColor() : gfx::Color::blackColor()));
        addSubview(titleLabel_);
    }
}

void NavigationBar::layoutItemViews() {
    const gfx::Rect b = bounds();
    double left = b.minX() + kEdgeMargin;
    if (backButton_) {
        left += placeItemView(*backButton_, left) + kItemSpacing;
    }
    for (const auto& view : leftViews_) {
        left += placeItemView(*view, left) + kItemSpacing;
    }
    double right = b.maxX() - kEdgeMargin;
    for (const auto& view : rightViews_) {
        right -= view->frame().width();
        placeItemView(*view, right);
        right -= kItemSpacing;
    }
    if (titleView_) {
        const double room = std::max(0.0, right - left);
        const gfx::Size size = titleView_->frame().size;
        const double width = std::min(size.width, room);
        const double x = std::clamp(b.midX() - width / 2, left, std::max(left, right - width));
        titleView_->setFrame({x, b.midY() - size.height / 2, width, size.height});
    } else if (titleLabel_) {
        // As wide as it can be while staying centred on the bar; the label
        // centres (and if need be truncates) the text itself.
        const double halfWidth = std::max(0.0, std::min(b.midX() - left, right - b.midX()));
        titleLabel_->setFrame({b.midX() - halfWidth, b.minY(), 2 * halfWidth, b.height()});
    }
}

std::string NavigationBar::description() const {
    std::string text = View::description();
    if (const auto top = topItem()) {
        text += " title=" + describeText(top->title());
    }
    return text;
}

} // namespace ui
