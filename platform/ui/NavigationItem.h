#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Passkey.h"

namespace ui {

class BarButtonItem;
class BarItemHost;
class View;

// What a screen shows in the navigation bar while it is on top: a title or
// a title view, items on the left and right, and what the back button of
// the screen above it says.
class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
public:
    explicit NavigationItem(fnd::Passkey) {}
    explicit NavigationItem(fnd::Passkey, std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // Replaces the title text when set.
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    // The title view's width when it was set: the most the bar gives it,
    // however narrow a bar made it since.
    double titleViewWidth() const { return titleViewWidth_; }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt);

    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return leftItems_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return rightItems_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);

    // The back button that the next screen's bar shows; by default a button
    // with this item's title.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    // Left items normally replace the back button; with this they follow it.
    bool leftItemsSupplementBackButton() const { return leftItemsSupplementBackButton_; }
    void setLeftItemsSupplementBackButton(bool supplements);

    // The bar that shows the item.
    void setHost(std::weak_ptr<BarItemHost> host);

private:
    void changed();

    std::string title_;
    std::shared_ptr<View> titleView_;
    double titleViewWidth_ = 0;
    std::string prompt_;
    std::vector<std::shared_ptr<BarButtonItem>> leftItems_;
    std::vector<std::shared_ptr<BarButtonItem>> rightItems_;
    std::shared_ptr<BarButtonItem> backItem_;
    bool hidesBackButton_ = false;
    bool leftItemsSupplementBackButton_ = false;
    std::weak_ptr<BarItemHost> host_;
};

} // namespace ui
