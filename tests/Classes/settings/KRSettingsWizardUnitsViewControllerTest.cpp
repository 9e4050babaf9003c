/*
 * Exercises the units page of the settings wizard by tapping through it in a test window, then
 * checks what the taps leave behind. A shared fixture opens the page, and its helpers open a row's
 * list, pick a unit and go back. The tests then read the row texts, the stored settings, the
 * captured log and the pending analytics hits. One test checks the tablet layout, and the last
 * enters through the wizard itself to check its summary. The rows, stored settings and analytics
 * are shared state, so the order of the steps within a test matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/settings/KRSettingsWizardUnitsViewController.h"
#include "Classes/settings/KRSettingsWizardViewController.h"
#include "Classes/settings/SettingsScreenTest.h"
#include "SXLibrary/TableViewController/SXBaseTableCell.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsHit.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"

namespace settings_wizard_units_test {

using UnitRow =
    const std::shared_ptr<KRLabelValueTableCell>& (KRSettingsWizardUnitsViewController::*)() const;

class KRSettingsWizardUnitsViewControllerTest : public velmora::test::SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        // The reset comes before the tracker is created, so the tracker belongs to the fresh
        // analytics state and not to one a previous test left.
        kit::Analytics::shared().resetForTests();
        kit::Analytics::shared().trackerWithTrackingId("UA-units-page");
    }
    void TearDown() override {
        // Undoes the setup in reverse: analytics first, then the base fixture.
        kit::Analytics::shared().resetForTests();
        SettingsScreenTest::TearDown();
    }
    void showUnits() {
        page = KRSettingsWizardUnitsViewController::init();
        show(page);
    }
    // Returns false both when the screen has no index path for the row and when the tap itself
    // fails. The path is tested before it is dereferenced.
    bool tapRow(const std::shared_ptr<SXTableViewRow>& row,
                const std::shared_ptr<SXTableViewController>& screen) {
        const auto path = screen->indexPathOfRow(*row);
        return path && ui::Driver(window_).tapRow(screen->tableView(), *path);
    }
    // Opens the row's list, taps the choice (none: no tap) and leaves it.
    void choose(const std::shared_ptr<KRLabelValueTableCell>& row, std::optional<long> choice,
                const std::shared_ptr<SXTableViewController>& screen) {
        // A failed ASSERT_ returns from this helper only; the calling test carries on with its
        // next statement.
        ASSERT_TRUE(tapRow(row, screen));
        // The pushed list has to be the top controller before the check below, so the transition
        // is finished first.
        finishTransition();
        const auto& list = row->subCellListViewController();
        ASSERT_EQ(navigation->topViewController(), list);
        // Tests whether a choice was given, not its value: index 0 is a real choice and still taps
        // the first unit.
        if (choice) {
            ASSERT_TRUE(ui::Driver(window_).tapRow(list->tableView(), {0, *choice}));
        }
        ASSERT_TRUE(ui::Driver(window_).tapBackButton());
        finishTransition();
    }
    // Searches from the newest hit backwards and skips hits of other types, such as screen views.
    // Gives nullopt when no event is pending, so callers must test the result before reading it.
    static std::optional<kit::AnalyticsHit> lastEvent() {
        const auto hits = kit::Analytics::shared().pendingHits();
        const auto found = std::find_if(hits.rbegin(), hits.rend(), [](const auto& hit) {
            return hit.type == kit::AnalyticsHitType::Event;
        });
        return found == hits.rend() ? std::nullopt : std::optional<kit::AnalyticsHit>(*found);
    }
    static std::size_t cacheClears(const velmora::test::LogCapture& log) {
        const auto lines = log.lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("clear cache called") != std::string::npos;
            }));
    }

    // Set by showUnits() and replaced on each call. It stays null in a test that reaches the page
    // through the wizard.
    std::shared_ptr<KRSettingsWizardUnitsViewController> page;
};

TEST_F(KRSettingsWizardUnitsViewControllerTest, WithNothingStoredEachRowShowsItsFirstUnit) {
    showUnits();
    struct Case {
        UnitRow row;
        const char* label;
        const char* value;
        std::size_t options;
    };
    const std::vector<Case> cases{
        {&KRSettingsWizardUnitsViewController::distanceUnitCell, "Distance", "Kilometers - km", 2},
        {&KRSettingsWizardUnitsViewController::speedUnitCell, "Speed", "Kilometers/Hours - km/h", 4},
        {&KRSettingsWizardUnitsViewController::temperatureUnitCell, "Temperature", "\u00b0Celsius - \u00b0C",
         2},
        {&KRSettingsWizardUnitsViewController::pressureUnitCell, "Pressure", "Millibar - MB", 2},
        {&KRSettingsWizardUnitsViewController::waveHeightUnitCell, "Wave Height", "Meter - m", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The table holds pointers to the row getters, so each one is applied to the page here.
        const auto& row = (page.get()->*c.row)();
        EXPECT_EQ(row->label()->text(), c.label);
        EXPECT_EQ(row->value()->text(), c.value);
        // Exactly one unit is marked in each list, even though nothing has been stored yet.
        EXPECT_EQ(row->subCellListViewController()->copyMarkedSubCellsArray().size(), 1u);
    }
    EXPECT_EQ(page->title(), "Units");
    ui::Driver driver(window_);
    // Looks the text up in the window as well, since a cell can hold the right value without being
    // visible on screen.
    const auto shown = driver.findByText("Kilometers/Hours - km/h");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(driver.isVisible(*shown));
    const auto hits = kit::Analytics::shared().pendingHits();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().screenName, "/velmora/initialsetup");
}

// On a tablet, upright or sideways, the page lies within the screen: its
// rows' values and disclosure marks whole, nothing past the right edge.
TEST_F(KRSettingsWizardUnitsViewControllerTest, OnATabletThePageLiesWithinTheScreenEitherWay) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    // Idiom and orientation are static device state that outlives the test, so the guard puts them
    // back on every way out, including an early return.
    const fnd::ScopeGuard restore([] {
        fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
        fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    });
    for (const auto orientation :
         {fnd::InterfaceOrientation::Portrait, fnd::InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(fnd::Device::isLandscape(orientation) ? "sideways" : "upright");
        // Set before showUnits(), so a new page is built and shown under each orientation.
        fnd::Device::setStatusBarOrientation(orientation);
        showUnits();
        ui::Driver driver(window_);
        // Layout has to be up to date before the frames are measured.
        window_->layoutIfNeeded();
        const gfx::Rect table = page->tableView()->convertRectToView(page->tableView()->bounds(), nullptr);
        EXPECT_LE(table.maxX(), window_->bounds().maxX());
        EXPECT_TRUE(driver.checkLayout().empty()) << ui::LayoutCheck::describe(driver.checkLayout());
    }
}

TEST_F(KRSettingsWizardUnitsViewControllerTest, EachRowStoresItsIndexClearsTheCacheAndReports) {
    struct Case {
        UnitRow row;
        const char* key;
        std::optional<long> choice;
        int stored;
        const char* action;
        const char* label;
    };
    // The cases run in order against one page and one store. Pressure goes to 1 and then back to
    // 0, and the last case expects the 1 that the wave height case before it stored.
    const std::vector<Case> cases{
        {&KRSettingsWizardUnitsViewController::distanceUnitCell, "units_distance", 1, 1,
         "distanceUnitChanged", ""},
        {&KRSettingsWizardUnitsViewController::speedUnitCell, "units_wind_speed", 1, 1, "speedUnitChanged",
         ""},
        {&KRSettingsWizardUnitsViewController::temperatureUnitCell, "units_temperature", 1, 1,
         "temperatureUnitChanged", ""},
        {&KRSettingsWizardUnitsViewController::pressureUnitCell, "units_pressure", 1, 1,
         "pressureUnitChanged", "hg"},
        {&KRSettingsWizardUnitsViewController::pressureUnitCell, "units_pressure", 0, 0,
         "pressureUnitChanged", "mbar"},
        {&KRSettingsWizardUnitsViewController::waveHeightUnitCell, "units_wave_height", 1, 1,
         "waveHeightUnitChanged", "ft"},
        // Left without a tap: the stored index again, reported all the same.
        {&KRSettingsWizardUnitsViewController::waveHeightUnitCell, "units_wave_height", std::nullopt, 1,
         "waveHeightUnitChanged", "ft"},
    };
    showUnits();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.label);
        // A new capture for each case, so the count below covers one visit to one list: opening,
        // tapping and leaving together clear the cache once.
        velmora::test::LogCapture log;
        choose((page.get()->*c.row)(), c.choice, page);
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_EQ(KRAPI::sharedKRAPI()->settingsValueForKey(c.key), fnd::Value(c.stored));
        EXPECT_EQ(cacheClears(log), 1u);
        const auto event = lastEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->category, "settings");
        EXPECT_EQ(event->action, c.action);
        EXPECT_EQ(event->label, c.label);
        EXPECT_EQ(event->value, -1);
    }
    EXPECT_TRUE(received("profile/updateUserSettings").empty()) << "the page uploads nothing";
}

TEST_F(KRSettingsWizardUnitsViewControllerTest, TheWizardSummaryShowsTheUnitsChosenOnThePage) {
    // Kilometres by the server's default for the locale.
    fnd::Locale::setCurrentForTests("de_DE");
    // The destructor restores the locale even when an ASSERT_ ends the test early.
    struct LocaleRestore {
        ~LocaleRestore() { fnd::Locale::setCurrentForTests("en_US"); }
    } restore;
    auto wizard = KRSettingsWizardViewController::init();
    show(wizard);
    // Lets queued work finish before the units row is opened, so the locale's defaults are in
    // place.
    ASSERT_TRUE(waitForIdleQueue());
    ASSERT_TRUE(tapRow(wizard->unitsCell(), wizard));
    finishTransition();
    // The wizard creates this page itself, so it is taken from the navigation stack; the cast
    // gives null if another screen is on top.
    const auto units =
        std::dynamic_pointer_cast<KRSettingsWizardUnitsViewController>(navigation->topViewController());
    ASSERT_TRUE(units);
    choose(units->speedUnitCell(), 1, units);
    choose(units->temperatureUnitCell(), 1, units);
    // Each choose() ends back on the units page, so one more step back leads to the wizard.
    ASSERT_TRUE(ui::Driver(window_).tapBackButton());
    finishTransition();
    EXPECT_EQ(navigation->topViewController(), wizard);
    EXPECT_EQ(wizard->currentUnits()->text(), "km,   kts,   \u00b0F");
}

} // namespace settings_wizard_units_test
