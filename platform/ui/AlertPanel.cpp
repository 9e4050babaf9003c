/*
 * Keeps a list of button titles and turns it into views on demand, and runs the steps of showing,
 * pressing and dismissing a panel. Adding a title only marks the views as stale; the next call to
 * buttons() rebuilds them all. A tap goes through pressButton, which reports the click and then
 * dismisses the panel if it is still shown. The shown_ flag makes repeated show or dismiss calls
 * harmless no-ops.
 */
#include "platform/ui/AlertPanel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace ui {

AlertPanel::AlertPanel(fnd::Passkey key) : View(key) {
    setOpaque(false);
}

long AlertPanel::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    invalidateButtons();
    return numberOfButtons() - 1;
}

std::string AlertPanel::buttonTitleAtIndex(long index) const {
    return index >= 0 && index < numberOfButtons() ? titles_[static_cast<size_t>(index)] : std::string();
}

void AlertPanel::invalidateButtons() {
    buttonsDirty_ = true;
    setNeedsLayout();
}

const std::vector<std::shared_ptr<Button>>& AlertPanel::buttons() {
    if (!buttonsDirty_) {
        return buttons_;
    }
    // Cleared before the rebuild, so a nested call during it returns the list so far instead of
    // starting over.
    buttonsDirty_ = false;
    for (const auto& button : buttons_) {
        button->removeFromSuperview();
    }
    buttons_.clear();
    for (long index = 0; index < numberOfButtons(); ++index) {
        auto button = fnd::make<Button>(ButtonType::Custom);
        button->setTitle(titles_[static_cast<size_t>(index)]);
        button->setTitleColor(gfx::Color::withRGB255(0, 122, 255));
        button->setTitleColor(gfx::Color::withRGB255(0, 122, 255, 0.3), ControlState::Highlighted);
        button->titleLabel()->setFont(index == cancelIndex_ ? gfx::Font::boldSystemFont(17)
                                                            : gfx::Font::systemFont(17));
        // A long title wraps onto more lines and the button grows to hold them.
        button->titleLabel()->setNumberOfLines(0);
        button->titleLabel()->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        button->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
        button->setContentEdgeInsets({0, kButtonTitleMargin, 0, kButtonTitleMargin});
        styleButton(*button, index);
        button->addTarget(
            [index](Control& sender) {
                // The handler finds the panel through the button's superview instead of capturing
                // it, which avoids a reference cycle between the two.
                if (auto panel = std::dynamic_pointer_cast<AlertPanel>(sender.superview())) {
                    panel->pressButton(index);
                }
            },
            ControlEvent::TouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    return buttons_;
}

// A title 40.3 high gives 41 + 2 * 8 = 57, while one 21 high gives 37 and is raised to
// kButtonHeight, 44.
double AlertPanel::buttonHeight(long index, double width) {
    const auto& views = buttons();
    if (index < 0 || index >= static_cast<long>(views.size())) {
        return kButtonHeight;
    }
    const auto& label = views[static_cast<size_t>(index)]->titleLabel();
    const double title = label->sizeThatFits({width - 2 * kButtonTitleMargin, 0}).height;
    return std::max(kButtonHeight, std::ceil(title) + 2 * kButtonTitleMargin);
}

std::shared_ptr<Button> AlertPanel::buttonAtIndex(long index) const {
    // A const lookup may still have to build the views, hence the cast.
    const_cast<AlertPanel*>(this)->buttons();
    return index >= 0 && index < static_cast<long>(buttons_.size()) ? buttons_[static_cast<size_t>(index)]
                                                                    : nullptr;
}

void AlertPanel::show() {
    if (shown_) {
        return;
    }
    // Showing hands over shared ownership, so a panel not owned by a shared_ptr is not shown.
    auto self = std::static_pointer_cast<AlertPanel>(weak_from_this().lock());
    if (!self) {
        return;
    }
    willPresent();
    shown_ = true;
    Application::shared().showAlertPanel(self);
    didPresent();
}

void AlertPanel::dismissWithClickedButtonIndex(long index, bool) {
    if (!shown_) {
        return;
    }
    // Holds the panel until the end, since removing it may drop the last other reference before
    // didDismiss runs.
    const auto keep = weak_from_this().lock();
    willDismiss(index);
    shown_ = false;
    endEditing(true);
    Application::shared().removeAlertPanel(*this);
    didDismiss(index);
}

void AlertPanel::pressButton(long index) {
    if (index < 0 || index >= numberOfButtons()) {
        return;
    }
    const auto keep = weak_from_this().lock();
    clickedButton(index);
    // The click callback may have dismissed the panel itself, and then a second round of dismiss
    // callbacks must not follow.
    if (shown_) {
        dismissWithClickedButtonIndex(index, true);
    }
}

} // namespace ui
