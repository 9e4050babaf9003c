/*
 * Builds a message box from labels, text fields and buttons, works out its size, draws it and
 * passes its events on to a delegate. A single routine, layOut, does the arithmetic for both
 * measuring and placing: frameInWindow runs it without touching any frame to learn the height, and
 * layoutSubviews runs it again to set the frames. Changes of text or style only ask for a new
 * layout. The delegate is held weakly and locked for each event, so one that has gone is skipped.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace ui {

namespace {

constexpr double kPadding = 16;
constexpr double kFieldHeight = 28;
constexpr double kCornerRadius = 7;
const gfx::Color kSeparator = gfx::Color::withWhite(0.8);

} // namespace

AlertView::AlertView(fnd::Passkey key, std::string title, std::string message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : AlertPanel(key), title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)),
      titleLabel_(fnd::make<Label>()), messageLabel_(fnd::make<Label>()) {
    titleLabel_->setFont(gfx::Font::boldSystemFont(17));
    messageLabel_->setFont(gfx::Font::systemFont(13));
    for (const auto& label : {titleLabel_, messageLabel_}) {
        label->setNumberOfLines(0);
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        label->setTextAlignment(gfx::TextAlignment::Center);
        addSubview(label);
    }
    // The labels read the members because the parameters were already moved from in the
    // initializer list.
    titleLabel_->setText(title_);
    messageLabel_->setText(message_);
    // Added before the others so that it takes index 0. An empty title adds no button, and the
    // others then start at 0 themselves.
    if (!cancelButtonTitle.empty()) {
        setCancelButtonIndex(addButtonWithTitle(std::move(cancelButtonTitle)));
    }
    for (auto& other : otherButtonTitles) {
        addButtonWithTitle(std::move(other));
    }
    // Only the width is fixed here; the height depends on the contents and comes from
    // frameInWindow.
    setFrame({0, 0, kWidth, 0});
}

std::string AlertView::className() const {
    return "AlertView";
}

void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    messageLabel_->setText(message_);
    setNeedsLayout();
}

// With the cancel button at 0 and two others this gives 1; with no cancel button it gives 0.
long AlertView::firstOtherButtonIndex() const {
    for (long index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelButtonIndex()) {
            return index;
        }
    }
    return -1;
}

// Rebuilds the fields from nothing, so text already typed is lost even when the same style is set
// again.
void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    for (const auto& field : fields_) {
        field->removeFromSuperview();
    }
    fields_.clear();
    auto addField = [this](const char* placeholder, bool secure) {
        auto field = fnd::make<TextField>();
        field->setBorderStyle(TextBorderStyle::Line);
        field->setBackgroundColor(gfx::Color::whiteColor());
        field->setFont(gfx::Font::systemFont(13));
        field->setPlaceholder(placeholder);
        field->setSecureTextEntry(secure);
        // The handler finds the alert through the field's superview instead of capturing it, so it
        // keeps no pointer that could outlive the alert. This needs the fields to be direct
        // subviews; for a field that has been taken out the cast gives null and nothing happens.
        field->addTarget(
            [](Control& sender) {
                if (auto alert = std::dynamic_pointer_cast<AlertView>(sender.superview())) {
                    alert->updateFirstOtherButton();
                }
            },
            ControlEvent::EditingChanged);
        addSubview(field);
        // The order of adding is the index textFieldAtIndex answers to and the order from top to
        // bottom.
        fields_.push_back(field);
    };
    switch (style) {
    case AlertViewStyle::Default:
        break;
    case AlertViewStyle::PlainTextInput:
        addField("", false);
        break;
    case AlertViewStyle::SecureTextInput:
        addField("", true);
        break;
    case AlertViewStyle::LoginAndPasswordInput:
        addField("Login", false);
        addField("Password", true);
        break;
    }
    setNeedsLayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
    if (index < 0 || index >= numberOfTextFields()) {
        fnd::Log::warning("alert text field index " + std::to_string(index) + " is out of range");
        return nullptr;
    }
    return fields_[static_cast<size_t>(index)];
}

// Counts buttons of either kind. layOut and drawRect both ask this, so the vertical divider
// appears just when the buttons share a row.
bool AlertView::buttonsSideBySide() const {
    return numberOfButtons() == 2;
}

// Walks down the alert with y as the running offset. With apply false no frame changes, yet the
// returned height is the same, so each step that advances y must stay outside the apply checks.
double AlertView::layOut(bool apply) {
    const double width = kWidth - 2 * kPadding;
    double y = 20;
    auto place = [&](const std::shared_ptr<Label>& label) {
        // An empty label takes no room, not even the gap of 4. Its frame is still set, to height
        // 0, so that a label whose text was removed does not keep its old size.
        if (label->text().empty()) {
            if (apply) {
                label->setFrame({kPadding, y, width, 0});
            }
            return;
        }
        const double height = label->sizeThatFits({width, 0}).height;
        if (apply) {
            label->setFrame({kPadding, y, width, height});
        }
        y += height + 4;
    };
    place(titleLabel_);
    place(messageLabel_);
    // Two fields add 8 + 2 * (28 + 4) = 72 to the height.
    if (!fields_.empty()) {
        y += 8;
        for (const auto& field : fields_) {
            if (apply) {
                field->setFrame({kPadding, y, width, kFieldHeight});
            }
            y += kFieldHeight + 4;
        }
    }
    y += 12;
    const auto& views = buttons();
    if (buttonsSideBySide()) {
        // Both buttons take the taller height so that their edges line up. Each is 135 wide:
        // button 0 at x = 0, button 1 at x = 135.
        const double height = std::max(buttonHeight(0, kWidth / 2), buttonHeight(1, kWidth / 2));
        for (long index = 0; index < 2; ++index) {
            if (apply) {
                views[static_cast<size_t>(index)]->setFrame(
                    {kWidth / 2 * static_cast<double>(index), y, kWidth / 2, height});
            }
        }
        return y + height;
    }
    // Stacked buttons go in index order with the cancel button moved to the bottom: for three
    // buttons with cancel at 0 the order is 1, 2, 0.
    std::vector<long> order;
    for (long index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelButtonIndex()) {
            order.push_back(index);
        }
    }
    // The cancel index is used to index the views below, so one that matches no button is left
    // out.
    if (cancelButtonIndex() >= 0 && cancelButtonIndex() < numberOfButtons()) {
        order.push_back(cancelButtonIndex());
    }
    for (long index : order) {
        const double height = buttonHeight(index, kWidth);
        if (apply) {
            views[static_cast<size_t>(index)]->setFrame({0, y, kWidth, height});
        }
        y += height;
    }
    return y;
}

gfx::Rect AlertView::frameInWindow(const gfx::Rect& windowBounds) {
    const double height = layOut(false);
    gfx::Rect area = windowBounds;
    if (Keyboard::isVisible()) {
        // Centres the alert in the space above the keyboard, but never in less than its own
        // height, which keeps its top inside the window. In a window starting at 0 with the
        // keyboard at 264, a height of 200 puts the top at 32; a height of 300 puts it at 0, with
        // the lower end reaching past the keyboard's top.
        area.size.height = std::max(height, Keyboard::frame().minY() - windowBounds.minY());
    }
    return {area.midX() - kWidth / 2, area.midY() - height / 2, kWidth, height};
}

void AlertView::layoutSubviews() {
    layOut(true);
}

void AlertView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    context.setFillColor(gfx::Color::withWhite(0.97, 0.98));
    context.fillRoundedRect(rect, kCornerRadius);
    const auto& views = buttons();
    if (views.empty()) {
        return;
    }
    context.setFillColor(kSeparator);
    // Starts at the bottom and rises to the highest button, where the vertical divider begins. The
    // positions come from the buttons' frames, so layout has to come before drawing.
    double top = rect.maxY();
    for (const auto& view : views) {
        top = std::min(top, view->frame().minY());
        context.fillRect({rect.minX(), view->frame().minY(), rect.width(), 0.5});
    }
    if (buttonsSideBySide()) {
        context.fillRect({rect.midX() - 0.25, top, 0.5, rect.maxY() - top});
    }
}

std::string AlertView::description() const {
    return View::description() + " " + describeText(title_);
}

// Does nothing for the default style, so a button's enabled state set elsewhere stays. In the
// input styles a missing delegate counts as a yes.
void AlertView::updateFirstOtherButton() {
    const long index = firstOtherButtonIndex();
    auto button = buttonAtIndex(index);
    if (!button || style_ == AlertViewStyle::Default) {
        return;
    }
    auto d = delegate();
    button->setEnabled(!d || d->alertViewShouldEnableFirstOtherButton(*this));
}

void AlertView::willPresent() {
    if (auto d = delegate()) {
        d->willPresentAlertView(*this);
    }
}

void AlertView::didPresent() {
    // Asked once here because the fields' handlers only run on edits; otherwise the button would
    // ignore the delegate's answer until the first keystroke. The delegate hears of the
    // presentation last, when the button state and focus are set.
    updateFirstOtherButton();
    if (!fields_.empty()) {
        fields_.front()->becomeFirstResponder();
    }
    if (auto d = delegate()) {
        d->didPresentAlertView(*this);
    }
}

void AlertView::clickedButton(long index) {
    if (auto d = delegate()) {
        d->alertViewClickedButtonAtIndex(*this, index);
    }
}

void AlertView::willDismiss(long index) {
    if (auto d = delegate()) {
        d->alertViewWillDismissWithButtonIndex(*this, index);
    }
}

void AlertView::didDismiss(long index) {
    if (auto d = delegate()) {
        d->alertViewDidDismissWithButtonIndex(*this, index);
    }
}

} // namespace ui
