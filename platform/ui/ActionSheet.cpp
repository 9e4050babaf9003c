/*
 * Builds a sheet of stacked buttons under an optional title, with the cancel button set apart at
 * the bottom. The constructor fixes the button order, and AlertPanel creates the button views,
 * calling styleButton for each. One routine, layOut, both measures the sheet for frameInWindow and
 * places its views for layoutSubviews, so the two cannot disagree for the same width. drawRect
 * then paints behind the buttons using the frames that layout gave them. The presentation hooks
 * called by AlertPanel are passed on to the delegate if it is still alive.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

constexpr double kMargin = 8;
constexpr double kMaximumWidth = 320;

} // namespace

// Empty titles add no button, so indices shift: Delete, Copy, Move and Cancel get 0 to 3, but
// without Delete, Copy becomes 0 and Cancel 2.
ActionSheet::ActionSheet(fnd::Passkey key, std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : AlertPanel(key), title_(std::move(title)), delegate_(std::move(delegate)),
      titleLabel_(fnd::make<Label>()) {
    titleLabel_->setFont(gfx::Font::systemFont(13));
    titleLabel_->setTextColor(gfx::Color::grayColor());
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setText(title_);
    addSubview(titleLabel_);
    if (!destructiveButtonTitle.empty()) {
        destructiveIndex_ = addButtonWithTitle(std::move(destructiveButtonTitle));
    }
    for (auto& other : otherButtonTitles) {
        addButtonWithTitle(std::move(other));
    }
    if (!cancelButtonTitle.empty()) {
        setCancelButtonIndex(addButtonWithTitle(std::move(cancelButtonTitle)));
    }
}

std::string ActionSheet::className() const {
    return "ActionSheet";
}

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

// Gives the lowest index that is neither cancel nor destructive, or -1 if there is none. An absent
// destructive button has index -1, which matches nothing in the loop.
long ActionSheet::firstOtherButtonIndex() const {
    for (long index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelButtonIndex() && index != destructiveIndex_) {
            return index;
        }
    }
    return -1;
}

void ActionSheet::showInView(const std::shared_ptr<View>&) {
    show();
}

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>&, bool) {
    show();
}

void ActionSheet::showFromRect(const gfx::Rect&, const std::shared_ptr<View>&, bool) {
    show();
}

// Runs while AlertPanel rebuilds the button views, so the colour is applied again to each new set.
void ActionSheet::styleButton(Button& button, long index) {
    if (index == destructiveIndex_) {
        button.setTitleColor(gfx::Color::redColor());
    }
}

// Returns the total height for a width, and moves views only when apply is true. With a title 16
// high, two one-line buttons and a cancel button, the sum is 12 + 16 + 12 = 40, then 40 + 2 * 44 =
// 128, then 128 + 8 + 44 = 180.
double ActionSheet::layOut(double width, bool apply) {
    double y = 0;
    if (!title_.empty()) {
        y += 12;
        const double height = titleLabel_->sizeThatFits({width - 2 * kMargin, 0}).height;
        if (apply) {
            titleLabel_->setFrame({kMargin, y, width - 2 * kMargin, height});
        }
        y += height + 12;
    }
    const auto& views = buttons();
    for (long index = 0; index < numberOfButtons(); ++index) {
        // Skipped here and placed after the loop, so cancel sits at the bottom whatever its index
        // is.
        if (index == cancelButtonIndex()) {
            continue;
        }
        const double height = buttonHeight(index, width);
        if (apply) {
            views[static_cast<size_t>(index)]->setFrame({0, y, width, height});
        }
        y += height;
    }
    // The cancel index can be -1 or set by a caller to a value with no button, so it is checked
    // before it indexes the views.
    if (cancelButtonIndex() >= 0 && cancelButtonIndex() < numberOfButtons()) {
        y += kMargin;
        const double height = buttonHeight(cancelButtonIndex(), width);
        if (apply) {
            views[static_cast<size_t>(cancelButtonIndex())]->setFrame({0, y, width, height});
        }
        y += height;
    }
    return y;
}

gfx::Rect ActionSheet::frameInWindow(const gfx::Rect& windowBounds) {
    // A window 375 wide gives 320 - 16 = 304, and one 300 wide gives 300 - 16 = 284. The sheet is
    // centred across and ends kMargin above the bottom edge.
    const double width = std::min(kMaximumWidth, windowBounds.width()) - 2 * kMargin;
    const double height = layOut(width, false);
    return {windowBounds.midX() - width / 2, windowBounds.maxY() - kMargin - height, width, height};
}

void ActionSheet::layoutSubviews() {
    layOut(bounds().width(), true);
}

void ActionSheet::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const auto& views = buttons();
    double cancelTop = rect.maxY();
    if (auto cancel = buttonAtIndex(cancelButtonIndex())) {
        // The main surface ends kMargin above this point, which leaves open the gap that layOut
        // puts over the cancel button.
        cancelTop = cancel->frame().minY();
        context.setFillColor(gfx::Color::withWhite(1, 0.97));
        context.fillRoundedRect(cancel->frame(), 4);
    }
    context.setFillColor(gfx::Color::withWhite(0.97, 0.97));
    context.fillRoundedRect({rect.minX(), rect.minY(), rect.width(), std::max(0.0, cancelTop - kMargin)}, 4);
    context.setFillColor(gfx::Color::withWhite(0.8));
    for (const auto& view : views) {
        // Each button outside the cancel block gets a thin line along its top edge, which also
        // divides the first one from the title.
        if (view != buttonAtIndex(cancelButtonIndex())) {
            context.fillRect({rect.minX(), view->frame().minY(), rect.width(), 0.5});
        }
    }
}

std::string ActionSheet::description() const {
    return View::description() + " " + describeText(title_);
}

void ActionSheet::willPresent() {
    // The delegate is held weakly; locking it here keeps it alive for the whole callback.
    if (auto d = delegate()) {
        d->willPresentActionSheet(*this);
    }
}

void ActionSheet::didPresent() {
    if (auto d = delegate()) {
        d->didPresentActionSheet(*this);
    }
}

void ActionSheet::clickedButton(long index) {
    if (auto d = delegate()) {
        d->actionSheetClickedButtonAtIndex(*this, index);
    }
}

void ActionSheet::willDismiss(long index) {
    if (auto d = delegate()) {
        d->actionSheetWillDismissWithButtonIndex(*this, index);
    }
}

void ActionSheet::didDismiss(long index) {
    if (auto d = delegate()) {
        d->actionSheetDidDismissWithButtonIndex(*this, index);
    }
}

} // namespace ui
