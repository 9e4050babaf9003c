#pragma once

namespace kit {

// Which panel of a SideMenuContainer is open. The numbers are the ones
// screens compare with and store.
enum class SideMenuState { Closed = 0, LeftMenuOpen = 1, RightMenuOpen = 2 };

// The "eventType" of the container's state notification.
enum class SideMenuEvent { MenuWillOpen = 0, MenuDidOpen = 1, MenuWillClose = 2, MenuDidClose = 3 };

// Where a horizontal drag moves the menus: a bit set. CenterView lets a drag
// that starts on the centre screen open or close a panel; SideMenu one that
// starts on an open panel.
enum class SideMenuPanMode { None = 0, CenterView = 1, SideMenu = 2, Default = 3 };

constexpr bool hasPanMode(SideMenuPanMode set, SideMenuPanMode mode) {
    return (static_cast<int>(set) & static_cast<int>(mode)) != 0;
}

} // namespace kit
