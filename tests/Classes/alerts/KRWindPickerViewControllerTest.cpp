/*
 * Drives the wind range picker as a user would and checks what ends up in its alert. A fixture
 * joins a fresh alert to a picker, the wind unit goes into the shared settings before the picker
 * appears, and wheels, segments and the back button are worked through ui::Driver. Leaving the
 * screen is the step that writes to the alert, so the checks on stored values come after it. The
 * alert keeps metres per second while a wheel row is a whole number of the user's unit, so
 * expectations convert between the two.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/alerts/KRWindPickerViewController.h"
#include "Classes/controls/EditorTestSupport.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include <filesystem>

#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"

namespace wind_picker_test {

// Metres per second in one mile per hour: row 10 of a mph wheel is stored as 4.4704.
constexpr float kMph = 0.44704f;

// Holds the alert and the picker under test. Tests that loop over cases replace the alert, and
// sometimes the picker too, so the helpers read the members anew at each call.
class KRWindPickerViewControllerTest : public velmora::test::EditorTest {
protected:
    // The base fixture is set up first; the alert and the shared KRAPI must be handed over before
    // the picker is shown, as its wheels start from both.
    void SetUp() override {
        EditorTest::SetUp();
        alert = KRAlert::init();
        picker = KRWindPickerViewController::init();
        picker->setAlert(alert);
        picker->setDataManager(KRAPI::sharedKRAPI());
    }
    // The unit is saved before the push because the picker reads it while appearing; saved
    // afterwards, the wheels would still count in the previous unit.
    void showWithUnit(int unit) {
        KRAPI::sharedKRAPI()->saveSettingsValue(unit, "units_wind_speed");
        push(picker);
    }
    // Tapping back starts the store or the refusal, and finishing the transition lets the checks
    // that follow see the closed screen and a warning, if there is one.
    void leave() {
        ui::Driver(window_).tapBackButton();
        finishTransition();
    }
    std::shared_ptr<ui::PickerView> wheel() const { return picker->windPickerView(); }
    // Null when no alert is visible and also when the visible one is not a ui::AlertView, so a
    // test can use the result as a plain yes or no.
    std::shared_ptr<ui::AlertView> warning() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }
    // The segment's rectangle is in the control's own coordinates, while the driver taps in window
    // coordinates, hence the conversion to a null view. It is worked out at each tap, so it still
    // hits after a rotation has moved the control.
    void tapTrigger(long segment) {
        const auto& control = picker->triggerControl();
        const gfx::Rect rect = control->rectForSegmentAtIndex(segment);
        ui::Driver(window_).tapPoint(control->convertPointToView({rect.midX(), rect.midY()}, nullptr));
    }

    std::shared_ptr<KRAlert> alert;
    std::shared_ptr<KRWindPickerViewController> picker;
};

// The top value is 20 m/s rounded to the unit: 20 * 3.6 is 72 km/h, 20 / 0.5144 is 38.9 and gives
// 39 kts, and 20 / 0.44704 is 44.7 and gives 45 mph.
TEST_F(KRWindPickerViewControllerTest, TheWheelsRunFromZeroToTwentyMetresPerSecondInTheUsersUnit) {
    struct Case {
        int unit;
        std::string first;
        std::string lastValue;
        // Counts the maximum wheel, which has the extra "Any" row. For km/h the values 0 to 72
        // take 73 rows and "Any" makes 74; the minimum wheel has the 73.
        long maximumRows;
    };
    const std::vector<Case> cases{
        {0, "0 km/h", "72 km/h", 74},
        {1, "0 kts", "39 kts", 41},
        {2, "0 m/s", "20 m/s", 22},
        {3, "0 mph", "45 mph", 47},
    };
    // This test does not push the picker, so the view is loaded by hand before viewWillAppear is
    // called on it.
    picker->view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        KRAPI::sharedKRAPI()->saveSettingsValue(c.unit, "units_wind_speed");
        // One picker serves all four units, which shows that each appearance reads the setting
        // again and rebuilds the rows.
        picker->viewWillAppear(false);
        EXPECT_EQ(picker->unitSettingsValue(), c.unit);
        EXPECT_EQ(wheel()->numberOfComponents(), 2);
        EXPECT_EQ(wheel()->numberOfRowsInComponent(0), c.maximumRows - 1);
        EXPECT_EQ(wheel()->numberOfRowsInComponent(1), c.maximumRows);
        EXPECT_EQ(wheel()->titleTextForRow(0, 0), c.first);
        EXPECT_EQ(wheel()->titleTextForRow(c.maximumRows - 2, 0), c.lastValue);
        // Row numbers start at 0, so the last value stands at maximumRows - 2 in both wheels (row
        // 72 for km/h) and "Any" follows at maximumRows - 1.
        EXPECT_EQ(wheel()->titleTextForRow(c.maximumRows - 2, 1), c.lastValue);
        EXPECT_EQ(wheel()->titleTextForRow(c.maximumRows - 1, 1), "Any");
        EXPECT_EQ(wheel()->rectForComponent(1).width(), 140);
        EXPECT_EQ(wheel()->rowHeightForComponent(0), 40);
    }
}

TEST_F(KRWindPickerViewControllerTest, ANewAlertShowsItsMinimumAndAnyAndIsStoredBackConverted) {
    struct Case {
        int unit;
        std::string shown;
        float stored;
    };
    // 4.4704 m/s is 10 mph exactly, 16.09 km/h, 8.69 kts and 4.47 m/s.
    const std::vector<Case> cases{
        {3, "10 mph Any", 10 * kMph},
        {0, "16 km/h Any", 16 / 3.6f},
        {1, "9 kts Any", 9 * 0.5144445f},
        {2, "4 m/s Any", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A fresh pair for each unit: the previous pass has stored its rounded minimum, which
        // would otherwise be the starting value here.
        alert = KRAlert::init();
        picker = KRWindPickerViewController::init();
        picker->setAlert(alert);
        picker->setDataManager(KRAPI::sharedKRAPI());
        showWithUnit(c.unit);
        EXPECT_EQ(wheel()->displayedText(), c.shown);
        EXPECT_NE(ui::Driver(window_).dump().find(c.shown), std::string::npos);
        leave();
        EXPECT_FALSE(warning());
        // The tolerance absorbs float conversion but is far below the rounding step, so 4.4704
        // would not pass for 4.4444.
        EXPECT_NEAR(alert->minimumWind(), c.stored, 1e-4);
        EXPECT_TRUE(alert->unboundedMaximumWind());
        // With "Any" the maximum is stored as 0 and the unbounded flag carries the meaning; the
        // number alone must not be read as a limit.
        EXPECT_EQ(alert->maximumWind(), 0);
        EXPECT_TRUE(alert->averageTrigger());
    }
}

TEST_F(KRWindPickerViewControllerTest, ARangeAndTheGustTriggerPickedThroughTheDriverAreStored) {
    showWithUnit(3);
    ui::Driver driver(window_);
    // In mph a row's number is its value, so rows 15 and 25 are 15 and 25 mph, stored as 6.7056
    // and 11.176 m/s.
    ASSERT_TRUE(driver.pickRow(wheel(), 15, 0));
    ASSERT_TRUE(driver.pickRow(wheel(), 25, 1));
    // Segment 1 is the gust trigger, which the alert records as averageTrigger being false.
    tapTrigger(1);
    EXPECT_EQ(picker->triggerControl()->selectedSegmentIndex(), 1);
    leave();
    EXPECT_NEAR(alert->minimumWind(), 15 * kMph, 1e-4);
    EXPECT_NEAR(alert->maximumWind(), 25 * kMph, 1e-4);
    EXPECT_FALSE(alert->unboundedMaximumWind());
    EXPECT_FALSE(alert->averageTrigger());

    // Shown again, the picker starts from the stored values.
    push(picker);
    EXPECT_EQ(wheel()->displayedText(), "15 mph 25 mph");
    EXPECT_EQ(picker->triggerControl()->selectedSegmentIndex(), 1);
}

// The minimum must be strictly smaller, so equal rows are refused as well. A refusal covers the
// whole edit: range and trigger both keep their earlier values.
TEST_F(KRWindPickerViewControllerTest, AMinimumNotBelowTheMaximumIsRefusedWithAWarningAndNothingStored) {
    struct Case {
        const char* name;
        long minimumRow;
        long maximumRow;
    };
    // Zero in the maximum wheel is a real speed and not "Any", so a range from 0 to 0 fails the
    // check like any other pair of equal rows.
    const std::vector<Case> cases{{"same row", 12, 12}, {"minimum above", 20, 5}, {"zero and zero", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alert = KRAlert::init();
        // A valid bounded range that differs from the rows picked in each case, so a partial store
        // would show up in the checks below.
        alert->setMinimumWind(3);
        alert->setMaximumWind(9);
        alert->setUnboundedMaximumWind(false);
        picker->setAlert(alert);
        showWithUnit(2);
        ui::Driver driver(window_);
        ASSERT_TRUE(driver.pickRow(wheel(), c.minimumRow, 0));
        ASSERT_TRUE(driver.pickRow(wheel(), c.maximumRow, 1));
        // Gust is chosen although the range will be refused, to prove that the trigger is not
        // stored by itself.
        tapTrigger(1);
        leave();
        const auto shown = warning();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title(), "Warning");
        EXPECT_EQ(shown->message(), "Minimum speed must be smaller than maximum wind speed.");
        EXPECT_EQ(shown->buttonTitleAtIndex(0), "OK");
        // The picker closed anyway; range and trigger are kept.
        EXPECT_TRUE(editorClosed());
        EXPECT_EQ(alert->minimumWind(), 3);
        EXPECT_EQ(alert->maximumWind(), 9);
        EXPECT_FALSE(alert->unboundedMaximumWind());
        EXPECT_TRUE(alert->averageTrigger());
        // The warning has to be dismissed before the next case, which would otherwise find the old
        // one still visible.
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    }
}

TEST_F(KRWindPickerViewControllerTest, AnyMinimumWithAnyIsStoredWithoutACheck) {
    alert->setMinimumWind(8);
    alert->setMaximumWind(9);
    alert->setUnboundedMaximumWind(false);
    showWithUnit(2);
    ui::Driver driver(window_);
    ASSERT_TRUE(driver.pickRow(wheel(), 0, 0));
    // In m/s the values fill rows 0 to 20, which leaves row 21 for "Any".
    ASSERT_TRUE(driver.pickRow(wheel(), 21, 1));
    EXPECT_EQ(wheel()->displayedText(), "0 m/s Any");
    leave();
    EXPECT_FALSE(warning());
    // Both numbers are 0 here, a pair that is refused when the maximum is bounded; the unbounded
    // flag is what lets it through.
    EXPECT_EQ(alert->minimumWind(), 0);
    EXPECT_EQ(alert->maximumWind(), 0);
    EXPECT_TRUE(alert->unboundedMaximumWind());
}

TEST_F(KRWindPickerViewControllerTest, StoredThresholdsBeyondTheWheelAreReportedAndShowTheNearestEnd) {
    // 50 mph and 30 m/s (67 mph) lie beyond the 45 mph of the wheel.
    alert->setMinimumWind(50 * kMph);
    // Set in m/s directly; 30 / 0.44704 is about 67 mph, so this threshold lies past the end just
    // as the minimum does.
    alert->setMaximumWind(30);
    alert->setUnboundedMaximumWind(false);
    showWithUnit(3);
    // Row 45 is the last speed in both wheels. The maximum must stop there and not run on to row
    // 46, which would turn a bounded threshold into "Any".
    EXPECT_EQ(wheel()->selectedRowInComponent(0), 45);
    EXPECT_EQ(wheel()->selectedRowInComponent(1), 45);
    // One report for each threshold. They are counted before the direct getRowNumber calls below,
    // so the number covers what showing the picker reported.
    EXPECT_EQ(reports_->countContaining("Invalid wind threshold value: "), 2u);
    EXPECT_EQ(reports_->countContaining("(0.000000 - 45.000000)"), 2u);
    // A negative threshold shows the first row.
    EXPECT_EQ(picker->getRowNumber(-3), 0);
    // Rounding: a half goes up.
    EXPECT_EQ(picker->getRowNumber(9.5f), 10);
    // The argument is already in the shown unit, not in m/s: 9.5 gives row 10, whereas 9.5 m/s
    // would be about 21 mph.
    EXPECT_EQ(picker->getRowNumber(9.49f), 9);
}

// Both wheels stand at their end for thresholds they cannot show; leaving
// them there is no choice of the user's, but turning back to the end is.
TEST_F(KRWindPickerViewControllerTest, ThresholdsBeyondTheWheelStayUnlessTheirWheelIsTurned) {
    // The rows are picked in the order given, and an empty list leaves that wheel alone. The
    // speeds are what the alert must hold after leaving.
    struct Case {
        const char* name;
        std::vector<long> minimumRows;
        std::vector<long> maximumRows;
        float minimum;
        float maximum;
        bool warned;
    };
    // Both wheels start at row 45, yet "untouched" is accepted, so the check compares the kept
    // thresholds and not the rows. Likewise a minimum turned back to 45 passes because the
    // untouched maximum still counts as 90 mph. A maximum of 30 mph fails against the kept 70.
    const std::vector<Case> cases{
        {"untouched", {}, {}, 70 * kMph, 90 * kMph, false},
        {"maximum turned below the minimum", {}, {30}, 70 * kMph, 90 * kMph, true},
        {"minimum turned", {20}, {}, 20 * kMph, 90 * kMph, false},
        {"minimum turned away and back to its end", {30, 45}, {}, 45 * kMph, 90 * kMph, false},
        {"maximum turned away and back to its end", {20}, {30, 45}, 20 * kMph, 45 * kMph, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alert = KRAlert::init();
        alert->setMinimumWind(70 * kMph);
        alert->setMaximumWind(90 * kMph);
        alert->setUnboundedMaximumWind(false);
        // The alert starts with the average trigger, so that the tap on gust below is a change
        // that can be seen to be stored or refused.
        alert->setAverageTrigger(true);
        picker->setAlert(alert);
        showWithUnit(3);
        // The wheels cannot tell 70 from 90 mph: both show their last value, which is why the
        // picker has to know whether a wheel was turned.
        EXPECT_EQ(wheel()->displayedText(), "45 mph 45 mph");
        ui::Driver driver(window_);
        // Picking 30 and then 45 ends on the row where the wheel began, so comparing the first and
        // last row would miss the turn.
        for (const long row : c.minimumRows) {
            ASSERT_TRUE(driver.pickRow(wheel(), row, 0));
        }
        for (const long row : c.maximumRows) {
            ASSERT_TRUE(driver.pickRow(wheel(), row, 1));
        }
        tapTrigger(1);
        leave();
        EXPECT_EQ(warning() != nullptr, c.warned);
        EXPECT_FLOAT_EQ(alert->minimumWind(), c.minimum);
        EXPECT_FLOAT_EQ(alert->maximumWind(), c.maximum);
        EXPECT_FALSE(alert->unboundedMaximumWind());
        // averageTrigger stays true exactly when the range was refused; an accepted range stores
        // the gust choice and makes it false.
        EXPECT_EQ(alert->averageTrigger(), c.warned) << "the gust trigger goes with an accepted range";
        if (c.warned) {
            ASSERT_TRUE(driver.pressAlertButton(0));
        }
    }
}

TEST_F(KRWindPickerViewControllerTest, APickerWithoutAnAlertReportsAndStoresNothing) {
    // An empty weak pointer stands for an alert that no longer exists, which the picker must
    // survive both when shown and when left.
    picker->setAlert(std::weak_ptr<KRAlert>());
    showWithUnit(3);
    leave();
    // Reports are counted by the source file they come from; showing and leaving the picker add up
    // to one.
    EXPECT_EQ(assertionsFrom("KRWindPickerViewController.cpp"), 1u);
    EXPECT_FALSE(warning());
}

// Some white text in the rectangle (in window points) of a scale-2 screenshot.
bool showsWhiteTextIn(const gfx::Image& image, const gfx::Rect& rect) {
    // Points are doubled to reach pixels, and the upper edges are excluded. One white pixel is
    // enough, and an empty rectangle gives false.
    for (int y = static_cast<int>(rect.minY() * 2); y < static_cast<int>(rect.maxY() * 2); ++y) {
        for (int x = static_cast<int>(rect.minX() * 2); x < static_cast<int>(rect.maxX() * 2); ++x) {
            const gfx::Color c = image.colorAtPixel(x, y);
            if (c.red() > 0.9 && c.green() > 0.9 && c.blue() > 0.9) {
                return true;
            }
        }
    }
    return false;
}

// Opened sideways, turned upright and back: each heading stands over its
// own wheel, and the switch and the note lie within the screen as it is
// held (below the wheels, spanning the screen, upright; beside them on a
// phone held sideways), where a tap on either segment chooses it.
TEST_F(KRWindPickerViewControllerTest, EachTurnKeepsTheHeadingsOverTheirWheelsAndTheSwitchInReach) {
    auto& application = ui::Application::shared();
    // Turned before the picker is pushed, so that its first layout is the sideways one and not a
    // portrait layout that was rotated later.
    ASSERT_TRUE(application.rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    showWithUnit(3);
    const ui::Driver driver(window_);
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait,
          fnd::InterfaceOrientation::LandscapeLeft}) {
        const bool upright = orientation == fnd::InterfaceOrientation::Portrait;
        SCOPED_TRACE(upright ? "upright" : "sideways");
        ASSERT_TRUE(application.rotateTo(orientation));
        // The frames are read straight after the turn, so pending layout has to be done first or
        // the old positions would be measured.
        window_->layoutIfNeeded();
        const double windowWidth = window_->bounds().width();
        const std::pair<long, const char*> headings[] = {{0, "Minimum"}, {1, "Maximum"}};
        for (const auto& [component, text] : headings) {
            SCOPED_TRACE(text);
            const auto heading = driver.findByText(text);
            ASSERT_TRUE(heading);
            // Wheel, heading, switch and note sit in different views; converting each rectangle to
            // window coordinates makes them comparable.
            const gfx::Rect wheelRect =
                wheel()->convertRectToView(wheel()->rectForComponent(component), nullptr);
            const gfx::Rect headingRect = heading->convertRectToView(heading->bounds(), nullptr);
            EXPECT_NEAR(headingRect.midX(), wheelRect.midX(), 1);
        }
        const auto& screen = picker->view();
        const gfx::Rect shown = screen->convertRectToView(screen->bounds(), nullptr);
        const auto& trigger = picker->triggerControl();
        const gfx::Rect triggerRect = trigger->convertRectToView(trigger->bounds(), nullptr);
        const auto note = driver.findByText(
            "Some spots do not report \"Gust\". Consequently a trigger \"Gust\" will not fire.");
        ASSERT_TRUE(note);
        const gfx::Rect noteRect = note->convertRectToView(note->bounds(), nullptr);
        EXPECT_TRUE(shown.contains(triggerRect)) << triggerRect << " in " << shown;
        EXPECT_TRUE(shown.contains(noteRect)) << noteRect << " in " << shown;
        EXPECT_TRUE(driver.checkLayout().empty()) << ui::LayoutCheck::describe(driver.checkLayout());
        if (upright) {
            // Upright, the switch keeps 20 points free on both sides: in a window 320 points wide
            // it runs from 20 to 300. Sideways it stands beside the wheels, so this rule is not
            // checked there.
            EXPECT_EQ(triggerRect.minX(), 20);
            EXPECT_EQ(triggerRect.maxX(), windowWidth - 20);
        }
        // Segment 1 comes first because 0 is selected at the start, so both taps are real changes;
        // ending on 0 restores that state for the next orientation.
        for (const long segment : {1L, 0L}) {
            tapTrigger(segment);
            EXPECT_EQ(trigger->selectedSegmentIndex(), segment);
        }
    }
}

TEST_F(KRWindPickerViewControllerTest, TheScreenShowsBothWheelsTheSwitchAndTheWarning) {
    showWithUnit(3);
    ui::Driver driver(window_);
    for (const char* text : {"Minimum", "Maximum"}) {
        EXPECT_TRUE(driver.findByText(text)) << text;
    }
    // The star marks the selected segment, here the average trigger that a new alert begins with.
    EXPECT_NE(driver.dump().find("[*Average|GUST]"), std::string::npos);
    auto screen = driver.screenshot(2);
    ASSERT_TRUE(screen);
    // The pictures go to the temporary directory for a person to look at; the checks use the image
    // in memory.
    screen->writePng(std::filesystem::temp_directory_path() / "velmora-wind-picker.png");
    // "10 mph" in the left wheel's band and "Any" in the right one's.
    const auto& wheelView = wheel();
    for (long component : {0L, 1L}) {
        SCOPED_TRACE(component);
        // The selection band is cut to one wheel's column, so text in the other wheel cannot
        // satisfy the check. The inset of 2 points keeps the band's edges out of it.
        const gfx::Rect band = wheelView->convertRectToView(
            wheelView->selectionBandRect().intersection(wheelView->rectForComponent(component)), nullptr);
        EXPECT_TRUE(showsWhiteTextIn(*screen, band.insetBy(2, 2)));
    }

    // Row 10 equals the minimum of 10 mph that a new alert shows, so leaving is refused and brings
    // up the warning to be photographed.
    ASSERT_TRUE(driver.pickRow(wheelView, 10, 1));
    leave();
    screen = driver.screenshot(2);
    screen->writePng(std::filesystem::temp_directory_path() / "velmora-wind-picker-warning.png");
    const auto shown = warning();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message(), "Minimum speed must be smaller than maximum wind speed.");
    // The alert's box lies light over the dimmed screen.
    EXPECT_GT(screen->colorAtPixel(320, 600).red(), 0.8) << velmora::test::describePixel(*screen, 320, 600);
}

} // namespace wind_picker_test
