/*
 * Holds what one screen offers the navigation bar and tells the bar that shows it when that
 * content changes. The content setters store their value and end in changed(), which reaches the
 * bar through the weak host_ and does nothing while no bar is attached. Setters that take buttons
 * first run setHost() again, so new buttons have the same host before the bar is told.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemHost.h"
#include "platform/ui/View.h"

namespace ui {

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    // Read once here and not refreshed when the view's frame changes later; clearing the view
    // resets it to 0.
    titleViewWidth_ = titleView_ ? titleView_->frame().width() : 0;
    changed();
}

void NavigationItem::setPrompt(std::string prompt) {
    prompt_ = std::move(prompt);
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    // Nulls must go before the list is stored, because setHost() dereferences each item without a
    // check.
    std::erase(items, nullptr);
    leftItems_ = std::move(items);
    setHost(host_);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    return leftItems_.empty() ? nullptr : leftItems_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    // A null item becomes an empty list, so passing null clears the left side.
    setLeftBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{},
                          animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    std::erase(items, nullptr);
    rightItems_ = std::move(items);
    setHost(host_);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return rightItems_.empty() ? nullptr : rightItems_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    setRightBarButtonItems(
        item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{}, animated);
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    backItem_ = std::move(item);
    setHost(host_);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplements) {
    leftItemsSupplementBackButton_ = supplements;
    changed();
}

// Announces no change itself; an empty host detaches the item, after which changed() is silent.
void NavigationItem::setHost(std::weak_ptr<BarItemHost> host) {
    host_ = std::move(host);
    for (const auto& item : leftItems_) {
        item->setHost(host_);
    }
    for (const auto& item : rightItems_) {
        item->setHost(host_);
    }
    if (backItem_) {
        backItem_->setHost(host_);
    }
}

void NavigationItem::changed() {
    if (auto host = host_.lock()) {
        host->barItemsDidChange();
    }
}

} // namespace ui
