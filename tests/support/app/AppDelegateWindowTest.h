#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/shell/SideMenuScreen.h"
#include "support/app/AppDelegateTest.h"

namespace ui {
class AlertView;
class ViewController;
class Window;
} // namespace ui

namespace velmora::test {

// The side menu's map commands, recorded as "obs", "fx" or "os" with their
// arguments.
class MapCommandSideMenu : public SideMenuScreen {
public:
    struct MapCommand {
        std::string mode;
        double latitude = 0;
        double longitude = 0;
        std::int64_t zoomLevel = 0;
        bool keepCustomization = false;

        bool operator==(const MapCommand&) const = default;
    };

    void navigateToObservationsMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                              bool keep) override {
        commands.push_back({"obs", latitude, longitude, zoomLevel, keep});
    }
    void navigateToForecastMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                          bool keep) override {
        commands.push_back({"fx", latitude, longitude, zoomLevel, keep});
    }
    void navigateToOnsiteReportMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                              bool keep) override {
        commands.push_back({"os", latitude, longitude, zoomLevel, keep});
    }

    std::vector<MapCommand> commands;
};

// An application delegate test with the delegate as the application's
// delegate, a visible key window whose root is a plain screen, a recording
// side menu, and the platform's push service and recordings (opened URLs)
// fresh.
class AppDelegateWindowTest : public AppDelegateTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen presented over the window's root, inside its navigation
    // controller; none when nothing is presented.
    std::shared_ptr<ui::ViewController> presentedScreen() const;
    // The alerts on screen with `tag`, oldest first.
    std::vector<std::shared_ptr<ui::AlertView>> alertsWithTag(int tag) const;

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<MapCommandSideMenu> menu;
};

} // namespace velmora::test
