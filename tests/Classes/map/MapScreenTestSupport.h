#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "support/StandinServerFixture.h"

class AppDelegate;
class KRSpot;
class KRSpotView;
class MapSearchViewController;
namespace ui {
class NavigationController;
}

namespace velmora::test {

// A test of the map screen against a fresh stand-in server: an application
// delegate installed as the services (its settings suite in a fresh home),
// the screen made as at launch, in a navigation controller in a window, in
// the given mode.
class MapScreenTest : public SXScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Server& server() { return standin_->server(); }
    // Shows the screen in `mode` centred on `center` at the screen's zoom
    // `level` (through the requested centre, as the side menu sets it) and
    // lets the first region change pass.
    void showScreen(const std::string& mode, double latitude, double longitude, int level);
    // Moves the map by code and pumps until the region change is handled
    // and every request it sent has been answered.
    void moveTo(double latitude, double longitude);
    // Sets the mode and closes the side menu, as the menu's rows do: the
    // close applies the mode.
    void applyMode(const std::string& mode);
    // Runs the main loop until no request is outstanding and posted work ran.
    [[nodiscard]] bool settle();
    // The spots the map shows, by spot id.
    std::vector<std::shared_ptr<KRSpot>> spotsOnMap() const;
    std::vector<std::shared_ptr<KRSpotView>> markerViews() const;
    std::size_t regionRequestsSent() const;

    std::unique_ptr<StandinServer> standin_;
    std::shared_ptr<AppDelegate> app_;
    std::shared_ptr<MapSearchViewController> screen_;
    std::shared_ptr<ui::NavigationController> navigation_;
};

} // namespace velmora::test
