#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "support/app/AppDelegateWindowTest.h"

class SampleHistoryDetailTableViewController;
namespace gfx {
class Image;
}
namespace ui {
class AlertView;
class NavigationController;
class TableViewCell;
} // namespace ui

namespace velmora::test {

// The onsite report screens against the stand-in: the application delegate
// answering the URL scheme, a window whose root presents the composer as
// the map and the wind list do, and the wind-meter speed unit chosen
// (miles per hour) so that the locale does not choose it.
class OnsiteReportTest : public AppDelegateWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Empties the pending report and presents a composer for the position
    // in a rotating navigation controller, as the openers do; waits for its
    // nowcast. The fixture lets go of the composer before afterwards.
    void openComposer(double latitude = 37.8, double longitude = -122.45, bool waitForNowcast = true);
    // Lets every nowcast request reach the main loop.
    void finishNowcasts();
    // Runs transitions and delayed work forward.
    static void advance(double seconds);
    bool waitFor(const std::function<bool()>& done);

    std::string setting(const char* key) const;
    void setSetting(const char* key, const std::string& value);
    // The six pending-report texts, "(none)" for an absent one.
    std::map<std::string, std::string> pendingReport() const;

    std::shared_ptr<ui::TableViewCell> composerCell(long section, long row);
    std::string composerRowText(long section, long row);
    bool tapComposerRow(long section, long row);
    std::shared_ptr<ui::AlertView> visibleAlertView() const;
    // The window as a PNG in the test's home (and in VELMORA_TEST_RENDER_DIR
    // when set), read back.
    std::shared_ptr<gfx::Image> renderToPng(const std::string& name);
    bool shows(const std::string& text) const;

    std::shared_ptr<SampleHistoryDetailTableViewController> composer;
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace velmora::test
