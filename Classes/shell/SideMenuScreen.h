#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the application delegate asks of the side menu when a map view was
// saved. The side menu implements it.
class SideMenuScreen {
public:
    virtual ~SideMenuScreen() = default;

    // The name of the active profile as the menu shows it; none when unknown.
    virtual std::optional<std::string> activeProfileName() { return std::nullopt; }
    // The count of the profile menu's entries.
    virtual void updateContainerCountBadge([[maybe_unused]] std::int64_t count) {}
    // The menu's navigation controller goes back to its first screen.
    virtual void popToRootViewController([[maybe_unused]] bool animated) {}
    // Shows the map in nowcast mode with the empty options menu and opens
    // the right-hand panel.
    virtual void navigateToNowcast() {}
};
