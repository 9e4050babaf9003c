/*
 * Builds the menu button and answers where it belongs and which side menu it opens. The three
 * functions are independent and keep no state, so a screen can ask belongsOn first and call make
 * only when the answer is yes.
 */
#include "Classes/shell/MenuButton.h"

#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Image.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<ui::Button> MenuButton::make(std::function<void()> onTap) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    if (const auto image = gfx::Image::named("menu_button")) {
        button->setBackgroundImage(image);
        button->setFrame({0, 0, image->size().width, image->size().height});
    } else {
        button->setTitle(fnd::LocalizedStrings::localizedString("Menu"));
        button->sizeToFit();
    }
    button->setAccessibilityLabel(kAccessibilityLabel);
    // The handler is called without a check, so onTap must not be empty: calling an empty
    // std::function throws.
    button->addTarget([onTap = std::move(onTap)](ui::Control&) { onTap(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

bool MenuButton::belongsOn(const ui::ViewController& screen) {
    const auto navigation = screen.navigationController();
    if (!navigation) {
        return true;
    }
    const auto& stack = navigation->viewControllers();
    // Screens are compared by address; only the bottom one of the stack qualifies.
    return stack.empty() || stack.front().get() == &screen;
}

std::shared_ptr<kit::SideMenuContainer> MenuButton::containerFor(const ui::ViewController& screen) {
    if (auto container = kit::SideMenuContainer::containerOf(screen)) {
        return container;
    }
    const auto app = AppDelegate::sharedDelegate();
    return app ? app->containerViewController() : nullptr;
}
