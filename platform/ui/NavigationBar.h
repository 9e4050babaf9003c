#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/BarViewOf.h"

namespace ui {

class Button;
class Label;
class NavigationItem;

// The bar at the top of a navigation controller. It shows the top item:
// its title (or title view) in the middle, its left items or a back button
// titled after the item below, and its right items. Its background is drawn
// as BarView says, with the hairline along the bottom.
class NavigationBar : public BarViewOf<NavigationBar> {
public:
    explicit NavigationBar(fnd::Passkey, const gfx::Rect& frame = {0, 0, 320, kHeight});

    std::string className() const override;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;

    // How the plain title is drawn (see TitleTextAttributes); the bar's own
    // attributes, then those of every navigation bar.
    const TitleTextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(TitleTextAttributes attributes);
    static const TitleTextAttributes& appearanceTitleTextAttributes();
    static void setAppearanceTitleTextAttributes(TitleTextAttributes attributes);
    // The font the title is drawn in now.
    gfx::Font titleFont() const;

    // What the back button does; the navigation controller pops.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    void pressBack();

    // The views shown now (after layout).
    const std::shared_ptr<Button>& backButton() const { return backButton_; }
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
    const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }

    std::string description() const override;

    static constexpr double kHeight = 44;
    static constexpr const char* kPlainBackTitle = "Back";

protected:
    void rebuildItemViews() override;
    void layoutItemViews() override;

private:
    void removeItemViews();
    void styleTitleLabel(Label& label) const;
    std::string backTitle() const;
    std::string fittingBackTitle() const;
    double maximumBackWidth() const;
    void setBackButtonTitle(const std::string& title);
    std::pair<double, double> placeSideItems();
    void placeTitleLabel(double left, double right);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    TitleTextAttributes titleAttributes_;
    std::function<void()> backAction_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<View>> leftViews_;
    std::vector<std::shared_ptr<View>> rightViews_;
};

} // namespace ui
