/*
 * Implements the fixture that puts the report composer on screen and lets tests drive it. SetUp
 * fixes the settings, openComposer presents a composer inside a navigation controller, and the row
 * helpers then scroll, read and tap its table. Time is virtual and moves on through the main loop,
 * so delayed work runs when a test advances or pumps the loop. The composer and navigation
 * pointers are shared by the helpers, and those that use the table need openComposer to have run.
 */
#include "Classes/AnemometerSDK/OnsiteReportTestSupport.h"

#include <cstdlib>

#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"
#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace velmora::test {

void OnsiteReportTest::SetUp() {
    AppDelegateWindowTest::SetUp();
    kit::Analytics::shared().resetForTests();
    // Marking the units as initialized keeps the speed unit set on the next line, 0 for miles per
    // hour, from being chosen by the locale.
    KRAPI::userDefaults()->setObject("unitsInitialized", 1);
    KRAPI::userDefaults()->setObject("sensor_speed_settings_key", 0);
}

void OnsiteReportTest::TearDown() {
    // Requests are finished while the composer and window still exist, since their answers may
    // reach back into them.
    finishNowcasts();
    if (root->presentedViewController()) {
        root->dismissViewController(false);
    }
    navigation.reset();
    composer.reset();
    auto& loop = fnd::MainLoop::main();
    // Letting go of the controllers can leave work queued on the loop, and analytics may still be
    // sending. Both are drained before the analytics state and the window are taken down.
    loop.runPending();
    (void)loop.pumpUntil([] { return !kit::Analytics::shared().isDispatching(); });
    kit::Analytics::shared().resetForTests();
    AppDelegateWindowTest::TearDown();
}

void OnsiteReportTest::openComposer(double latitude, double longitude, bool waitForNowcast) {
    // The pending report is emptied before the composer is built, so the new one cannot pick up
    // values from an earlier report.
    SampleHistoryDetailTableViewController::emptyPendingReport();
    // Locals hold the new pair until the navigation controller has taken the composer as its root;
    // the move into the member comes after that.
    auto opened = SampleHistoryDetailTableViewController::initWithPosition(latitude, longitude);
    auto openedNavigation = RotatingNavigationController::initWithRootViewController(opened);
    // The composer before goes only now, as it does in the application when
    // the answer of its upload still holds it.
    composer = std::move(opened);
    navigation = std::move(openedNavigation);
    root->presentViewController(navigation, false);
    window->layoutIfNeeded();
    // Without the wait the request stays in flight, so a test can look at the composer before the
    // answer; TearDown finishes it.
    if (waitForNowcast) {
        finishNowcasts();
    }
}

void OnsiteReportTest::finishNowcasts() {
    // This waits for the loop's whole count of work in flight, not just nowcasts, then runs what
    // the finished work has queued.
    EXPECT_TRUE(pumpUntil([] { return fnd::MainLoop::main().workInFlight() == 0; }));
    fnd::MainLoop::main().runPending();
}

void OnsiteReportTest::advance(double seconds) {
    fnd::MainLoop::main().advance(seconds);
}

// The condition is checked before each round, so one that already holds costs no virtual time. Up
// to 100 rounds of half a second move the clock by at most 50 virtual seconds.
bool OnsiteReportTest::waitFor(const std::function<bool()>& done) {
    for (int round = 0; round < 100 && !done(); ++round) {
        advance(0.5);
        (void)fnd::MainLoop::main().pumpUntil(done, 0.2);
    }
    // The rounds move the virtual clock on by a bounded stretch; what still
    // waits on real work (a slow machine's server or worker) gets the main
    // loop's hang limit, without more virtual time.
    return fnd::MainLoop::main().pumpUntil(done);
}

std::string OnsiteReportTest::setting(const char* key) const {
    return KRAPI::userDefaults()->stringForKey(key).value_or("(none)");
}

void OnsiteReportTest::setSetting(const char* key, const std::string& value) {
    KRAPI::userDefaults()->setObject(key, value);
}

std::map<std::string, std::string> OnsiteReportTest::pendingReport() const {
    std::map<std::string, std::string> values;
    for (const char* key : {SampleHistoryDetailTableViewController::kPendingAverageKey,
                            SampleHistoryDetailTableViewController::kPendingGustKey,
                            SampleHistoryDetailTableViewController::kPendingDirectionKey,
                            SampleHistoryDetailTableViewController::kPendingTemperatureKey,
                            SampleHistoryDetailTableViewController::kPendingSkyKey,
                            SampleHistoryDetailTableViewController::kPendingDescriptionKey}) {
        // An absent key still gets an entry, so comparing two snapshots also notices a key that
        // was added or removed.
        values[key] = setting(key);
    }
    return values;
}

std::shared_ptr<ui::TableViewCell> OnsiteReportTest::composerCell(long section, long row) {
    const auto table = composer->tableView();
    // The helpers take section then row, while forRow takes row then section.
    const auto path = ui::IndexPath::forRow(row, section);
    // The row is scrolled into view and laid out first, because a table may have no cell for a row
    // outside its visible part.
    table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
    window->layoutIfNeeded();
    return table->cellForRowAtIndexPath(path);
}

std::string OnsiteReportTest::composerRowText(long section, long row) {
    const auto cell = composerCell(section, row);
    return cell ? cell->textLabel()->text() : std::string("(no cell)");
}

bool OnsiteReportTest::tapComposerRow(long section, long row) {
    const bool tapped = ui::Driver(window).tapRow(composer->tableView(), ui::IndexPath::forRow(row, section));
    // Laying out after the tap gives a screen pushed by the row its frames before the caller looks
    // at it.
    window->layoutIfNeeded();
    return tapped;
}

std::shared_ptr<ui::AlertView> OnsiteReportTest::visibleAlertView() const {
    // The result is null both when no alert is visible and when the visible one is not an
    // AlertView.
    return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window).visibleAlert());
}

std::shared_ptr<gfx::Image> OnsiteReportTest::renderToPng(const std::string& name) {
    const auto path = home.path() / (name + ".png");
    ui::Driver driver(window);
    driver.layout();
    if (!driver.saveScreenshot(path)) {
        // The failure is recorded without stopping the test, so callers still check the returned
        // image for null.
        ADD_FAILURE() << "no screenshot at " << path;
        return nullptr;
    }
    if (const char* keep = std::getenv("VELMORA_TEST_RENDER_DIR")) {
        // Keeping a copy is a convenience: the error code overload does not throw, and a folder
        // that cannot be written leaves the test result alone.
        std::error_code ignored;
        std::filesystem::copy_file(path, std::filesystem::path(keep) / path.filename(),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
    return gfx::Image::fromFile(path);
}

bool OnsiteReportTest::shows(const std::string& text) const {
    return ui::Driver(window).findByText(text) != nullptr;
}

} // namespace velmora::test
