#pragma once

#include <functional>
#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/SpotData.h"

class AppDelegate;
class KRSpot;
class StationDetailViewController;
namespace gfx {
class Image;
struct Rect;
} // namespace gfx
namespace ui {
class NavigationController;
class View;
} // namespace ui

namespace velmora::test {

// A screen test of the station page against a fresh stand-in server, with
// the application delegate installed (the page reads the current spot from
// it) and the page's row actions, the tide host and the overlay starting
// as defaults.
class StationPageTest : public SXScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Server& server() { return standin_->server(); }
    // The first weather station of the stand-in with this status, by a
    // provider other than the own network when `otherProvider`.
    // `except` names a station to pass over.
    const standin::SpotRecord& stationWithStatus(int status, bool otherProvider = false, std::uint64_t except = 0);
    // A spot the way a list row holds it before the page refreshes it:
    // identity, name, type and position, no reading.
    static std::shared_ptr<KRSpot> listSpot(const standin::SpotRecord& record);
    // Makes `spot` the current spot and shows the kept page as the map
    // does: the root of a new navigation controller in the window. Waits
    // for the page's spot-list reply.
    std::shared_ptr<StationDetailViewController> openFromMap(const std::shared_ptr<KRSpot>& spot);
    // Runs the main loop until the page has its reply.
    static bool waitForSpot(StationDetailViewController& page);
    static bool pumpUntil(const std::function<bool()>& done);

    // Pixels of `rect` (points, in `view`) in the window's screenshot that
    // are bright: some channel above 0.6.
    int brightPixelsIn(const gfx::Image& screenshot, const ui::View& view, const gfx::Rect& rect) const;
    // Saves the window's screenshot as a PNG under the test's home and
    // reads it back, as a reviewer would look at it.
    std::shared_ptr<gfx::Image> renderToPng(const std::string& name);

    std::unique_ptr<StandinServer> standin_;
    std::shared_ptr<AppDelegate> app_;
    std::shared_ptr<ui::NavigationController> navigation_;
};

} // namespace velmora::test
