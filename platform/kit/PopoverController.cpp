/*
 * Shows a content screen in a frame view that sits in a backdrop covering the window, and takes it
 * away again. The first presentation creates backdrop and frame, later ones reuse them, and
 * place() picks the side and the size. visible_ changes as soon as a show or a close starts, while
 * the end of an animated appearance transition waits for the animation. Shows and closes take a
 * new token_, and a finishing animation compares it with its own number, so one that was overtaken
 * leaves the newer state alone.
 */
#include "platform/kit/PopoverController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/kit/PopoverView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {

// Covers the window while a popover is shown: a tap that lands on it, that
// is outside the popover, closes the popover. Touches on the popover stop
// at its frame and never get here.
class PopoverBackdropView : public ui::View {
public:
    PopoverBackdropView(fnd::Passkey key, std::function<void()> onTap)
        : ui::View(key), onTap_(std::move(onTap)) {
        setOpaque(false);
        setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    }

    std::string className() const override { return "PopoverBackdrop"; }

    void touchesBegan(const ui::Touch&) override { down_ = true; }
    // Moving does not clear down_, so a press that slides before it is lifted still counts as a
    // tap.
    void touchesMoved(const ui::Touch&) override {}
    void touchesEnded(const ui::Touch&) override {
        // The flag is cleared before the call, so one press gives one tap, and an end without a
        // beginning gives none.
        if (std::exchange(down_, false) && onTap_) {
            // The local copy keeps the callable alive while it runs, even if the tap leads to the
            // end of this view and its onTap_.
            const auto tap = onTap_;
            tap();
        }
    }
    void touchesCancelled(const ui::Touch&) override { down_ = false; }

private:
    std::function<void()> onTap_;
    bool down_ = false;
};

constexpr const char* kPopoverAnimationLabel = "popover";

} // namespace

PopoverController::PopoverController(fnd::Passkey, std::shared_ptr<ui::ViewController> contentViewController)
    : content_(std::move(contentViewController)) {}

// Letting go of the pointer does not undo addSubview(), so a backdrop still in the window is taken
// out here.
PopoverController::~PopoverController() {
    if (backdrop_) {
        backdrop_->removeFromSuperview();
    }
}

gfx::Size PopoverController::popoverContentSize() const {
    if (contentSize_) {
        return *contentSize_;
    }
    return content_ ? content_->view()->bounds().size : gfx::Size{};
}

// Stored for the next presentPopoverFromPoint(); a popover already on screen is not resized by
// this call.
void PopoverController::setPopoverContentSize(gfx::Size size) {
    contentSize_ = size;
}

void PopoverController::setTitle(std::string title) {
    title_ = std::move(title);
    // There is no frame view before the first presentation. A value set earlier waits in the
    // member, and presentPopoverFromPoint() hands it over; the setters below work the same way.
    if (frameView_) {
        frameView_->setTitle(title_);
    }
}

void PopoverController::setTintColor(const gfx::Color& color) {
    tint_ = color;
    if (frameView_) {
        frameView_->setTintColor(tint_);
    }
}

void PopoverController::setTitleColor(const gfx::Color& color) {
    titleColor_ = color;
    if (frameView_) {
        frameView_->setTitleColor(titleColor_);
    }
}

void PopoverController::setGradient(bool gradient) {
    gradient_ = gradient;
    if (frameView_) {
        frameView_->setGradient(gradient_);
    }
}

void PopoverController::setCornerRadius(double radius) {
    cornerRadius_ = std::max(0.0, radius);
    if (frameView_) {
        frameView_->setCornerRadius(cornerRadius_);
    }
}

gfx::Rect PopoverController::popoverFrame() const {
    // The frame view outlives a close, so its existence alone does not mean the popover is shown.
    // Its frame is relative to the backdrop, which fills the window's bounds.
    return visible_ && frameView_ ? frameView_->frame() : gfx::Rect{};
}

PopoverArrowDirection PopoverController::arrowDirection() const {
    return frameView_ ? frameView_->arrowDirection() : PopoverArrowDirection::Up;
}

bool PopoverController::presentPopoverFromPoint(gfx::Point point, const std::shared_ptr<ui::View>& view,
                                                bool animated) {
    const auto window = view ? view->window() : nullptr;
    if (!window || !content_) {
        fnd::Log::warning("popover: nothing to show from a view that is in no window");
        return false;
    }
    const auto protector = shared_from_this();
    if (!frameView_) {
        // The controller owns the backdrop, which owns this closure; a strong capture would close
        // a cycle and keep all three alive.
        std::weak_ptr<PopoverController> weak = weak_from_this();
        backdrop_ = fnd::make<PopoverBackdropView>([weak] {
            if (auto self = weak.lock()) {
                self->dismissByUser();
            }
        });
        frameView_ = fnd::make<PopoverView>();
        backdrop_->addSubview(frameView_);
    }
    frameView_->setTitle(title_);
    frameView_->setTintColor(tint_);
    frameView_->setTitleColor(titleColor_);
    frameView_->setGradient(gradient_);
    frameView_->setCornerRadius(cornerRadius_);
    const gfx::Size contentSize = popoverContentSize();
    const auto contentView = content_->view();
    if (contentView->superview() != frameView_) {
        frameView_->addSubview(contentView);
    }
    backdrop_->setFrame(window->bounds());
    // A close leaves the backdrop at alpha 0, and the same view is used again here.
    backdrop_->setAlpha(1);
    if (backdrop_->superview() != window) {
        window->addSubview(backdrop_);
    }
    window->bringSubviewToFront(backdrop_);
    place(view->convertPointToView(point, window.get()), contentSize, *window);

    const bool wasVisible = visible_;
    visible_ = true;
    // Makes the completion of a close that is still fading stale; otherwise it would remove the
    // backdrop just shown.
    const unsigned long token = ++token_;
    // A popover already up has just been moved, so its content gets no second appearance.
    if (wasVisible) {
        return true;
    }
    // The overtaken close will not end its own transition, as its token no longer matches, so it
    // is ended here before a new one begins.
    if (content_->appearanceState() == ui::AppearanceState::Disappearing) {
        content_->endAppearanceTransition();
    }
    content_->beginAppearanceTransition(true, animated);
    if (!animated) {
        content_->endAppearanceTransition();
        return true;
    }
    std::weak_ptr<PopoverController> weak = weak_from_this();
    ui::View::animate(
        kAnimationDuration, ui::AnimationOptions{.label = kPopoverAnimationLabel},
        [this] { frameView_->setAlpha(1); },
        [weak, token](bool) {
            if (auto self = weak.lock(); self && self->token_ == token) {
                self->content_->endAppearanceTransition();
            }
        });
    return true;
}

// Works in window coordinates. Content of 200 by 100 needs 212 by 148, arrow included. In an area
// from 10 to 310 across and 10 to 470 down, the point (300, 400) has 58 free below and 378 above,
// and 136 is needed, so the arrow points down. x is held at 98 instead of 194, y is 252, and the
// frame ends at 400, on the point.
void PopoverController::place(gfx::Point p, gfx::Size contentSize, const ui::Window& window) {
    const gfx::Rect area = window.contentFrame().insetBy(kMargin, kMargin);
    const double width = std::min(PopoverView::sizeForContent(contentSize).width, area.width());
    const double fullHeight = PopoverView::sizeForContent(contentSize).height - PopoverView::kArrowHeight;
    const double below = area.maxY() - p.y - PopoverView::kArrowHeight;
    const double above = p.y - PopoverView::kArrowHeight - area.minY();
    const PopoverArrowDirection direction =
        below >= fullHeight || below >= above ? PopoverArrowDirection::Up : PopoverArrowDirection::Down;
    // With hardly any room on either side, the title bar and bottom border (30 + 6) are still
    // kept.
    const double minimumHeight = PopoverView::kTitleHeight + PopoverView::kBorder;
    const double height =
        std::max(minimumHeight, std::min(fullHeight, direction == PopoverArrowDirection::Up ? below : above));
    // The inner max keeps the upper bound from falling below the lower one, as std::clamp
    // requires.
    const double x = std::clamp(p.x - width / 2, area.minX(), std::max(area.minX(), area.maxX() - width));
    const double y = direction == PopoverArrowDirection::Up ? p.y : p.y - PopoverView::kArrowHeight - height;
    frameView_->setFrame({x, y, width, height + PopoverView::kArrowHeight});
    frameView_->setArrow(direction, p.x - x);
    frameView_->layoutIfNeeded();
    // contentFrame() depends on the frame's size and on the arrow's direction, so both must be set
    // first.
    content_->view()->setFrame(frameView_->contentFrame());
}

void PopoverController::dismissPopoverAnimated(bool animated, std::function<void()> completion) {
    if (!visible_) {
        if (completion) {
            ui::Animator::runAfter(0, std::move(completion));
        }
        return;
    }
    const auto protector = shared_from_this();
    visible_ = false;
    const unsigned long token = ++token_;
    content_->beginAppearanceTransition(false, animated);
    std::weak_ptr<PopoverController> weak = weak_from_this();
    // The token guards just the removal and the end of the transition. The caller's completion
    // runs even if a new show overtook this close or the controller is gone.
    auto finish = [weak, token, completion = std::move(completion)](bool) {
        auto self = weak.lock();
        if (self && self->token_ == token) {
            self->backdrop_->removeFromSuperview();
            self->content_->endAppearanceTransition();
        }
        if (completion) {
            completion();
        }
    };
    if (!animated) {
        backdrop_->setAlpha(0);
        finish(true);
        return;
    }
    ui::View::animate(
        kAnimationDuration, ui::AnimationOptions{.label = kPopoverAnimationLabel},
        [this] { backdrop_->setAlpha(0); }, std::move(finish));
}

void PopoverController::dismissByUser() {
    // The backdrop stays in the window while it fades, so a second tap can still arrive here.
    if (!visible_) {
        return;
    }
    const auto protector = shared_from_this();
    dismissPopoverAnimated(true);
    if (onDismissedByUser_) {
        // Called once the close has begun, not after the fade; isPopoverVisible() is already
        // false. The copy lets the callback replace itself through setOnDismissedByUser().
        const auto callback = onDismissedByUser_;
        callback();
    }
}

} // namespace kit
