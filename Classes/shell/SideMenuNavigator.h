#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace fnd {
class SettingsSuite;
}
namespace kit {
class SideMenuContainer;
}
namespace ui {
class ViewController;
}
class MapSearchScreen;

// What the side menu's rows and commands do to the side-menu container the
// menu sits in: which screen becomes the centre screen, in which map mode,
// with which options menu, and which menu id is stored as the current place
// (from which the next launch picks its start screen). Main thread only.
class SideMenuNavigator {
public:
    // `menuScreen` is the screen whose container the commands act on.
    explicit SideMenuNavigator(std::weak_ptr<ui::ViewController> menuScreen);

    // A row of the "More Maps" section: the map mode it shows and the label
    // it is counted under.
    struct MapRow {
        std::int64_t menuId;
        const char* mode;
        const char* label;
    };
    // In the section's order.
    static std::span<const MapRow> mapRows();
    static const MapRow* mapRow(std::int64_t menuId);
    // The row that names the shared map in `mode`: a customised map is its
    // kind's, the favourites map the profile row's; no id for a mode that
    // no row names.
    static std::int64_t menuIdForMapMode(const std::string& mode);

    // Screens owned by other parts of the application. Until a part registers
    // its own, a plain page with the row's title stands in.
    struct Screens {
        // Empty: the home screen.
        std::function<std::shared_ptr<ui::ViewController>()> home;
        std::function<std::shared_ptr<ui::ViewController>(const std::optional<std::string>& term)> lead;
        std::function<std::shared_ptr<ui::ViewController>()> operationalForecasts;
        std::function<std::shared_ptr<ui::ViewController>(const std::string& id, const std::string& name)>
            operationalForecast;
        std::function<std::shared_ptr<ui::ViewController>()> alertsMenu;
        // What the profile row opens; empty: the favourites list.
        std::function<std::shared_ptr<ui::ViewController>()> profileMenu;
    };
    // Empty members keep the stand-ins.
    static void setScreens(Screens screens);

    // The settings the menu id is stored in: the application's, else the facade's.
    static std::shared_ptr<fnd::SettingsSuite> userDefaults();
    static std::int64_t activeMenuId();
    // The start screen for the stored menu id (the observation map for none
    // or an unknown id).
    static std::shared_ptr<ui::ViewController> getActiveViewController();
    // The screen a menu id opens as the centre screen; none for the ids that
    // open the shared map screen or open nothing.
    static std::shared_ptr<ui::ViewController> makeScreenForMenuId(std::int64_t menuId);
    // The addresses of the community rows; the community page opens with the
    // session token, and goes to the outside browser without it.
    static std::string communityAddress();
    static std::string communityPage();
    static std::string schoolsAddress();

    // A row's action; false when it did nothing (a guest's sea-temperature
    // map), so that nothing is recorded.
    bool performRowAction(std::int64_t menuId);
    void storeActiveMenuId(std::int64_t menuId);
    void closeMenu();
    // The centre screen changed without a tap on a row: the row that names
    // what it shows now is the marked one, which a tap then only closes,
    // and the place the next launch opens.
    void markCurrentPlace(std::int64_t menuId);
    void markPlaceOfShownMap();

    void navigateToNowcast();
    void navigateToSettings();
    void navigateToCustomize();
    void navigateToOperationalForecast(const std::string& forecastID, const std::string& forecastName);
    void navigateToTheLead(const std::optional<std::string>& searchTerm);
    void navigateToObservationsMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                              bool keepCustom);
    // Leaves reloading the menu's rows to the menu.
    void navigateToForecastMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                          bool keepCustom);
    void navigateToOnsiteReportMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                              bool keepCustom);

    // The container the menu screen sits in.
    std::shared_ptr<kit::SideMenuContainer> container() const;

private:
    void showMapMode(const std::string& mode);
    // The shared map at the place as the centre screen; in `mode` with empty
    // options unless the user's customised view is kept.
    std::shared_ptr<MapSearchScreen> showMapAt(double latitude, double longitude, std::int64_t zoomLevel,
                                               bool keepCustom, const std::string& mode);
    // Closes the menu on a map row now current, stored and shown by the menu.
    void makeMapRowCurrent(std::int64_t menuId);
    void setCenterScreen(const std::shared_ptr<ui::ViewController>& screen);
    void reloadShownMenu();
    void reloadMenuRows();

    std::weak_ptr<ui::ViewController> menuScreen_;
};
