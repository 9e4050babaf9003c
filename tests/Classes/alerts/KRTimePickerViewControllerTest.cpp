/*
 * Drives the time picker, in which one wheel edits either the Begin or the End time, and checks
 * the rows, the stored times and the warning. The fixture fixes locale and time zone, since the
 * shown texts and the times of day depend on both. A test pushes the picker, selects a row with
 * tapRow(), turns the wheel with pick() and calls leave(), after which the alert holds the new
 * times or, for a refused window, its old ones. Moments travel as doubles; at() makes them from
 * local text and timeOfDay() reduces them to hours and minutes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/alerts/KRTimePickerViewController.h"
#include "Classes/controls/EditorTestSupport.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/server/KRAlert.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include <filesystem>

#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace time_picker_test {

// The device sits in a zone whose midnight is not UTC's.
constexpr const char* kSpotZone = "America/Los_Angeles";

class KRTimePickerViewControllerTest : public velmora::test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The en_US locale yields texts such as "6:00 AM"; another one could show the same time in
        // 24-hour form and break the comparisons.
        fnd::Locale::setCurrentForTests("en_US");
        fnd::TimeZone::setDeviceForTests(fnd::TimeZone::named(kSpotZone));
        alert = KRAlert::init();
        picker = KRTimePickerViewController::init();
        picker->setAlert(alert);
    }
    // Both overrides are static and would carry over into later tests, so they are taken back
    // before the base class tears down.
    void TearDown() override {
        fnd::TimeZone::setDeviceForTests(std::nullopt);
        fnd::Locale::setCurrentForTests("");
        EditorTest::TearDown();
    }
    // A local moment "yyyy-MM-dd HH:mm" in the device's zone.
    static double at(const std::string& text) {
        // The text must match the pattern, as the parse result is dereferenced directly.
        return *fnd::DateFormatter("yyyy-MM-dd HH:mm", *fnd::TimeZone::named(kSpotZone)).parse(text);
    }
    // Drops the date, so 05:00 on 9 June and 05:00 on 7 June both give "05:00". An unset time
    // gives "none", which matches no real time.
    static std::string timeOfDay(std::optional<double> time) {
        return time ? fnd::DateFormatter("HH:mm", *fnd::TimeZone::named(kSpotZone)).format(*time) : "none";
    }
    // Row 0 is Begin and row 1 is End, both in section 0.
    void tapRow(long row) { ui::Driver(window_).tapRow(picker->tableView(), ui::IndexPath::forRow(row, 0)); }
    // Changes the time of whichever row is selected, so a test that means End taps row 1 first.
    void pick(const std::string& moment) {
        ASSERT_TRUE(ui::Driver(window_).pickDate(picker->timePicker(), at(moment)));
    }
    void leave() {
        ui::Driver(window_).tapBackButton();
        finishTransition();
    }
    std::string beginText() const { return picker->startTimeCell()->value()->text(); }
    std::string endText() const { return picker->endTimeCell()->value()->text(); }
    std::shared_ptr<ui::AlertView> warning() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }

    std::shared_ptr<KRAlert> alert;
    std::shared_ptr<KRTimePickerViewController> picker;
};

// A phone turned sideways is too short for the Begin and End rows below the
// wheel: they stand beside it, whole and within the screen, and go back
// below it upright.
TEST_F(KRTimePickerViewControllerTest, SidewaysOnAPhoneTheRowsStandBesideTheWheel) {
    push(picker);
    const ui::Driver driver(window_);
    // Sideways comes first; the second turn then checks that the rows return to their place, and
    // leaves the device upright.
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        window_->layoutIfNeeded();
        const auto& wheel = picker->timePicker();
        // Converted to window coordinates, in which the rows' visible rectangles are compared with
        // it.
        const gfx::Rect wheelRect = wheel->convertRectToView(wheel->bounds(), nullptr);
        for (const auto& row : {picker->startTimeCell(), picker->endTimeCell()}) {
            // The visible part must be as high as the row itself, so a row clipped by the screen
            // or a parent fails here even if some of it shows.
            const gfx::Rect shown = driver.visibleRect(*row);
            EXPECT_EQ(shown.height(), row->bounds().height()) << row->description();
            EXPECT_FALSE(shown.intersects(wheelRect)) << shown << " over the wheel at " << wheelRect;
            EXPECT_LE(shown.maxX(), window_->bounds().maxX());
        }
        const auto note = driver.findByText("Times are local to spot.");
        ASSERT_TRUE(note);
        EXPECT_LE(note->convertRectToView(note->bounds(), nullptr).maxY(), window_->bounds().maxY());
    }
}

TEST_F(KRTimePickerViewControllerTest, TheDefaultsShowInTheShortTimeStyleAndAreKeptWhenLeftUnchanged) {
    // Taken before the push, so the checks at the end show that opening and leaving without a pick
    // does not alter the stored values, not even in their date part.
    const auto start = alert->startTime();
    const auto end = alert->endTime();
    push(picker);
    EXPECT_EQ(beginText(), "6:00 AM");
    EXPECT_EQ(endText(), "6:00 PM");
    // Begin is selected without a tap, which is why the wheel opens on 6:00 AM.
    EXPECT_EQ(picker->tableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(picker->timePicker()->selectedRowTexts(), (std::vector<std::string>{"6", "00", "AM"}));
    const std::string screen = ui::Driver(window_).dump();
    for (const char* text : {"Begin", "End", "Times are local to spot."}) {
        EXPECT_NE(screen.find(text), std::string::npos) << text;
    }
    const auto image = ui::Driver(window_).screenshot(2);
    ASSERT_TRUE(image);
    image->writePng(std::filesystem::temp_directory_path() / "velmora-time-picker.png");
    leave();
    EXPECT_FALSE(warning());
    EXPECT_EQ(alert->startTime(), start);
    EXPECT_EQ(alert->endTime(), end);
    // Both stay empty as long as the wheel is not turned, even after the picker has closed.
    EXPECT_FALSE(picker->newStartTime());
    EXPECT_FALSE(picker->newEndTime());
}

TEST_F(KRTimePickerViewControllerTest, TheSelectedRowDecidesWhichTimeTheWheelEdits) {
    push(picker);
    tapRow(1);
    // Selecting a row must load its time into the wheel; otherwise the wheel would still show
    // Begin's 6:00 AM here.
    EXPECT_EQ(picker->timePicker()->selectedRowTexts(), (std::vector<std::string>{"6", "00", "PM"}));
    pick("2024-06-07 19:30");
    EXPECT_EQ(beginText(), "6:00 AM");
    EXPECT_EQ(endText(), "7:30 PM");
    tapRow(0);
    // Going back to Begin brings back 6:00 AM, not the 7:30 PM just picked for End.
    EXPECT_EQ(picker->timePicker()->selectedRowTexts(), (std::vector<std::string>{"6", "00", "AM"}));
    pick("2024-06-07 05:15");
    EXPECT_EQ(beginText(), "5:15 AM");
    EXPECT_EQ(endText(), "7:30 PM");
    leave();
    EXPECT_FALSE(warning());
    EXPECT_EQ(timeOfDay(alert->startTime()), "05:15");
    EXPECT_EQ(timeOfDay(alert->endTime()), "19:30");
}

TEST_F(KRTimePickerViewControllerTest, WindowsAreComparedAsTimesOfDayAndOnlyEarlierStartsAreStored) {
    // One window to pick; stored tells whether leaving writes it to the alert or refuses it with
    // the warning.
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        bool stored;
    };
    // The wheel's moments fall on whatever day it was: only the time counts.
    const std::vector<Case> cases{
        {"begin after end", "2024-06-07 08:00", "2024-06-07 07:00", false},
        {"equal times", "2024-06-07 12:00", "2024-06-07 12:00", false},
        {"across midnight", "2024-06-07 22:00", "2024-06-08 02:00", false},
        {"just before midnight to just after", "2024-06-07 23:00", "2024-06-08 00:30", false},
        {"midnight to a minute before the next", "2024-06-07 00:00", "2024-06-07 23:59", true},
        {"earlier time on a later day", "2024-06-09 05:00", "2024-06-07 21:00", true},
        {"later time on an earlier day", "2024-06-01 21:00", "2024-06-07 05:00", false},
    };
    // Dates are ignored: 05:00 on the 9th against 21:00 on the 7th compares 18000 with 75600
    // seconds and is stored, while 22:00 to 02:00 the next day compares 79200 with 7200 and is
    // refused. Equal times are refused as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alert = KRAlert::init();
        picker->setAlert(alert);
        // The same picker is pushed again for each case, although the previous one ended with End
        // selected. The first pick reaches Begin only if reopening selects row 0 again.
        push(picker);
        pick(c.start);
        tapRow(1);
        pick(c.end);
        leave();
        // The picker closes for a refused window too; the warning shows after it has gone.
        EXPECT_TRUE(editorClosed());
        if (c.stored) {
            EXPECT_FALSE(warning());
            EXPECT_EQ(timeOfDay(alert->startTime()), timeOfDay(at(c.start)));
            EXPECT_EQ(timeOfDay(alert->endTime()), timeOfDay(at(c.end)));
        } else {
            const auto shown = warning();
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->title(), "Warning");
            EXPECT_EQ(shown->message(), "Start time must be prior end time.");
            // A refused window leaves both defaults in place, not just the time that was picked
            // wrongly.
            EXPECT_EQ(timeOfDay(alert->startTime()), "06:00");
            EXPECT_EQ(timeOfDay(alert->endTime()), "18:00");
            // The warning is dismissed so that it is not still up when the next case runs and
            // calls warning().
            ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        }
    }
}

TEST_F(KRTimePickerViewControllerTest, SecondsSinceMidnightAreLocalToTheDevice) {
    // Midnight in Los Angeles on this June day is 07:00 UTC, so counting in UTC would give 25200
    // instead of 0.
    EXPECT_EQ(KRTimePickerViewController::secondsSinceMidnight(at("2024-06-07 00:00")), 0);
    // 23 hours and 59 minutes are 82800 + 3540 seconds. The January date falls in standard time,
    // the June one above in daylight time, so a single fixed offset cannot satisfy both.
    EXPECT_EQ(KRTimePickerViewController::secondsSinceMidnight(at("2024-01-15 23:59")), 86340);
    // The year lies before 1970, where a count from the Unix epoch is negative; the result must
    // still be 6.5 hours, or 23400 seconds.
    EXPECT_EQ(KRTimePickerViewController::secondsSinceMidnight(at("1960-03-01 06:30")), 23400);
}

TEST_F(KRTimePickerViewControllerTest, APickerWithoutAnAlertReports) {
    // The empty pointer replaces the alert given in SetUp. Opening and leaving must then report
    // exactly one assertion from the picker's source and show no warning.
    picker->setAlert(std::weak_ptr<KRAlert>());
    push(picker);
    leave();
    EXPECT_EQ(assertionsFrom("KRTimePickerViewController.cpp"), 1u);
    EXPECT_FALSE(warning());
}

} // namespace time_picker_test
