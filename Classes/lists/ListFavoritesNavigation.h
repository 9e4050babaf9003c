#pragma once

#include <memory>
#include <string>

namespace ui {
class NavigationController;
class ViewController;
} // namespace ui
class ListFavoritesViewController;

// The screens and shell services the favourites list opens that live in
// other subsystems: the station page and the meteorologists' forecast page,
// the profile list, the in-app browser, the map in its profile mode and the
// side menu's map commands, the sign-in prompt and the empty options form.
// Each subsystem's real screen replaces a default here as it lands; the
// defaults keep the list usable on its own: plain pages naming what they
// stand for, the side menu's map command and the options menu's empty form
// where the application delegate has them, nothing for the rest. Main
// thread only.
class ListFavoritesNavigation {
public:
    virtual ~ListFavoritesNavigation() = default;

    // The station page of the application's current spot. The default is a
    // plain page titled with the spot's name.
    virtual std::shared_ptr<ui::ViewController> makeStationDetailViewController();
    // The page of one meteorologists' forecast; the default is a plain page
    // titled with its name.
    virtual std::shared_ptr<ui::ViewController>
    makeOperationalForecastViewController(const std::string& forecastID, const std::string& name);
    // The account's profile list, working for `favorites`; none by default.
    virtual std::shared_ptr<ui::ViewController>
    makeProfileListViewController(const std::shared_ptr<ListFavoritesViewController>& favorites);
    // Presents the in-app browser on `url` over `presenter`.
    virtual void presentBrowser(ui::ViewController& presenter, const std::string& url);
    // Pushes the shared map screen, already in its "profiles" mode.
    virtual void pushFavoritesMap(ui::NavigationController& navigation);
    virtual void navigateToObservationsMapWithOptions(float latitude, float longitude, int zoomLevel,
                                                      bool keepCustom);
    virtual void navigateToCustomize();
    virtual void showSignInAlertView();
    // Makes the empty detail form the root of the right-hand options menu.
    virtual void installNoDetailOptionsMenu();

    static std::shared_ptr<ListFavoritesNavigation> current();
    // None restores the defaults.
    static void setCurrent(std::shared_ptr<ListFavoritesNavigation> navigation);
};
