#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the application delegate and the options menu ask of the side menu. The side menu implements it.
class SideMenuScreen {
public:
    virtual ~SideMenuScreen() = default;

    // The name of the active profile as the menu shows it; none when unknown.
    virtual std::optional<std::string> activeProfileName() { return std::nullopt; }
    // Rebuilds the menu rows (some depend on the primary activity).
    virtual void reloadMenuData() {}
    // The count of the profile menu's entries.
    virtual void updateContainerCountBadge([[maybe_unused]] std::int64_t count) {}
    // The menu's navigation controller goes back to its first screen.
    virtual void popToRootViewController([[maybe_unused]] bool animated) {}
    // Shows the map in nowcast mode with the empty options menu and opens
    // the right-hand panel.
    virtual void navigateToNowcast() {}
    // The menu header shows the signed-in user or the guest.
    virtual void updateUserInfo() {}
    // The settings screen, with its sign-in rows, becomes the centre screen.
    virtual void navigateToSettings() {}
    // The wind list becomes the centre screen, searching for the term when
    // there is one (a place, a post code or "latitude,longitude").
    virtual void navigateToTheLead([[maybe_unused]] const std::optional<std::string>& searchTerm) {}
    // The shared map became the centre screen without a tap on a row (the
    // forecast list's search, the favourites map): the row naming the map's
    // mode becomes the marked one and the next launch's place.
    virtual void markPlaceOfShownMap() {}
    // The map's layers were changed in the Customize form: leaving the map
    // through a row outside the menu's main section offers to save it.
    virtual void setCustomizeChanged([[maybe_unused]] bool changed) {}
    // Shows the observation (forecast) map at the centre and zoom given (0 for
    // the present ones), keeping the customised layers when asked.
    virtual void navigateToObservationsMapWithOptions([[maybe_unused]] double latitude,
                                                      [[maybe_unused]] double longitude,
                                                      [[maybe_unused]] std::int64_t zoomLevel,
                                                      [[maybe_unused]] bool keepCustomization) {}
    virtual void navigateToForecastMapWithOptions([[maybe_unused]] double latitude,
                                                  [[maybe_unused]] double longitude,
                                                  [[maybe_unused]] std::int64_t zoomLevel,
                                                  [[maybe_unused]] bool keepCustomization) {}
    // The onsite-report map at that centre and zoom; unless keeping the
    // customised layers, also in the onsite mode with the menu closed.
    virtual void navigateToOnsiteReportMapWithOptions([[maybe_unused]] double latitude,
                                                      [[maybe_unused]] double longitude,
                                                      [[maybe_unused]] std::int64_t zoomLevel,
                                                      [[maybe_unused]] bool keepCustomization) {}
};
