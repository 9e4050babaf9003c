/*
 * Holds the fallback behaviour behind the favourites list's way out to other screens, and the one
 * shared object that carries it. Callers fetch the object through `current()`, which makes a
 * default when none is set; `setCurrent()` swaps in another. The fallbacks keep no state of their
 * own: they read the application delegate at each call and do nothing, or give an empty title,
 * when it is absent.
 */
#include "Classes/lists/ListFavoritesNavigation.h"

#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

// Returned by reference so that `current()` and `setCurrent()` work on the same pointer; the
// function-local static is built on first use.
std::shared_ptr<ListFavoritesNavigation>& favoritesNavigationSlot() {
    static std::shared_ptr<ListFavoritesNavigation> navigation;
    return navigation;
}

} // namespace

// Reads the current spot at the time of the call, so the caller has to set it first. A spot
// without a name gives an empty title.
std::shared_ptr<ui::ViewController> ListFavoritesNavigation::makeStationDetailViewController() {
    const auto app = AppDelegate::sharedDelegate();
    const auto spot = app ? app->currentSpot() : nullptr;
    return PlaceholderScreen::make(spot ? spot->name().value_or("") : std::string());
}

std::shared_ptr<ui::ViewController>
ListFavoritesNavigation::makeOperationalForecastViewController([[maybe_unused]] const std::string& forecastID,
                                                               const std::string& name) {
    return PlaceholderScreen::make(name);
}

std::shared_ptr<ui::ViewController> ListFavoritesNavigation::makeProfileListViewController(
    [[maybe_unused]] const std::shared_ptr<ListFavoritesViewController>& favorites) {
    return nullptr;
}

void ListFavoritesNavigation::presentBrowser([[maybe_unused]] ui::ViewController& presenter,
                                             [[maybe_unused]] const std::string& url) {}

// Switches the mode of the map screen the delegate already holds; `navigation` is left as it was.
void ListFavoritesNavigation::pushFavoritesMap([[maybe_unused]] ui::NavigationController& navigation) {
    if (const auto app = AppDelegate::sharedDelegate(); app && app->mapSearchViewController()) {
        app->mapSearchViewController()->setMode("profiles");
    }
}

void ListFavoritesNavigation::navigateToObservationsMapWithOptions(float latitude, float longitude,
                                                                   int zoomLevel, bool keepCustom) {
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->navigateToObservationsMapWithOptions(latitude, longitude, zoomLevel,
                                                                            keepCustom);
    }
}

void ListFavoritesNavigation::navigateToCustomize() {}

void ListFavoritesNavigation::showSignInAlertView() {}

void ListFavoritesNavigation::installNoDetailOptionsMenu() {
    OptionsMenuBuilder::installNoDetail();
}

// After `setCurrent(nullptr)` the slot is empty, so the next call here makes a fresh default.
std::shared_ptr<ListFavoritesNavigation> ListFavoritesNavigation::current() {
    auto& slot = favoritesNavigationSlot();
    if (!slot) {
        slot = std::make_shared<ListFavoritesNavigation>();
    }
    return slot;
}

void ListFavoritesNavigation::setCurrent(std::shared_ptr<ListFavoritesNavigation> navigation) {
    favoritesNavigationSlot() = std::move(navigation);
}
