#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Passkey.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Rect.h"
#include "platform/kit/PopoverTypes.h"

namespace ui {
class View;
class ViewController;
class Window;
} // namespace ui

namespace kit {

class PopoverView;

// Shows a screen in a small titled frame over the window, its arrow
// pointing at a point (a tapped button), above the point when there is no
// room below. The content keeps its size where the window allows and
// shrinks to fit where it does not. A tap outside the popover closes it
// and tells onDismissedByUser; closing by code tells nobody.
//
// The content screen appears when the popover is shown and disappears when
// it goes. Showing and closing are animated on the main loop's clock.
//
// Main thread only.
class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    PopoverController(fnd::Passkey, std::shared_ptr<ui::ViewController> contentViewController);
    ~PopoverController();
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    const std::shared_ptr<ui::ViewController>& contentViewController() const { return content_; }

    // The content's size; until set, the size of the content's view.
    gfx::Size popoverContentSize() const;
    void setPopoverContentSize(gfx::Size size);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // The frame's base colour; black by default.
    const gfx::Color& tintColor() const { return tint_; }
    void setTintColor(const gfx::Color& color);
    const gfx::Color& titleColor() const { return titleColor_; }
    void setTitleColor(const gfx::Color& color);
    bool hasGradient() const { return gradient_; }
    void setGradient(bool gradient);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    // Shows the popover in `view`'s window with its arrow at `point` (in
    // `view`'s coordinates). Shown already, it moves there. False, with a
    // console report, when `view` is in no window.
    bool presentPopoverFromPoint(gfx::Point point, const std::shared_ptr<ui::View>& view, bool animated);
    void dismissPopoverAnimated(bool animated, std::function<void()> completion = {});
    bool isPopoverVisible() const { return visible_; }

    // After a tap outside the popover has closed it.
    void setOnDismissedByUser(std::function<void()> callback) { onDismissedByUser_ = std::move(callback); }

    // Where it stands, in window coordinates (zero when not shown).
    gfx::Rect popoverFrame() const;
    PopoverArrowDirection arrowDirection() const;
    // The frame view, while shown.
    std::shared_ptr<PopoverView> popoverView() const { return frameView_; }

    static constexpr double kAnimationDuration = 0.2;
    // Kept free at the window's edges.
    static constexpr double kMargin = 10;

private:
    void place(gfx::Point windowPoint, gfx::Size contentSize, const ui::Window& window);
    void dismissByUser();

    std::shared_ptr<ui::ViewController> content_;
    std::optional<gfx::Size> contentSize_;
    std::string title_;
    gfx::Color tint_ = gfx::Color::blackColor();
    gfx::Color titleColor_ = gfx::Color::whiteColor();
    bool gradient_ = true;
    double cornerRadius_ = 5;
    std::function<void()> onDismissedByUser_;
    std::shared_ptr<ui::View> backdrop_;
    std::shared_ptr<PopoverView> frameView_;
    bool visible_ = false;
    unsigned long token_ = 0;
};

} // namespace kit
