#pragma once

#include <functional>
#include <memory>

namespace kit {
class SideMenuContainer;
}
namespace ui {
class Button;
class ViewController;
} // namespace ui

// The button at the left of a centre screen's bar that opens the side
// menu: the "menu_button" picture, or the word "Menu" where the picture is
// missing. Every such button carries the accessibility label
// "menu_button", so that scripts and assistive tools find the way to the
// menu on any screen.
class MenuButton {
public:
    static constexpr const char* kAccessibilityLabel = "menu_button";

    static std::shared_ptr<ui::Button> make(std::function<void()> onTap);
    // Whether `screen` stands where the menu button belongs: anywhere but
    // above another screen of its navigation stack, where the user expects
    // the way back instead.
    static bool belongsOn(const ui::ViewController& screen);
    // The side menu the button opens on `screen`: the container that holds
    // the screen, else the application's (a list shown on its own, as a
    // profile's or a pushed one is).
    static std::shared_ptr<kit::SideMenuContainer> containerFor(const ui::ViewController& screen);
};
