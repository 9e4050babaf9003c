/*
 * Checks an editor that shows a date both in a picker and in a table row, and hands it to a
 * delegate on Save. The fixture pins the locale and the time zone, because the row's text depends
 * on both. Tests set the date before pushing the editor, change it through the picker, and then
 * leave by Save or Cancel. A recording delegate shows what was handed over, if anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Classes/controls/DateViewController.h"
#include "EditorTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace date_view_controller_test {

// 2024-06-07 21:05:00 UTC.
constexpr double kJuneEvening = 1717794300;

class DateRecorder : public DateViewControllerDelegate {
public:
    // Keeping a list and not just the last date lets a test notice a second call as well as a
    // missing one.
    void takeNewDate(double date) override { dates.push_back(date); }
    std::vector<double> dates;
};

class DateViewControllerTest : public velmora::test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        fnd::Locale::setCurrentForTests("en_US");
        // The sample time is 21:05 UTC, close to midnight. On a device three hours ahead it would
        // already be 00:05 on June 8, and the expected texts would be wrong.
        fnd::TimeZone::setDeviceForTests(fnd::TimeZone::utc());
        recorder = std::make_shared<DateRecorder>();
        editor = DateViewController::init();
        editor->setDelegate(recorder);
    }
    void TearDown() override {
        // Both settings are global to the process, so they are undone here before the base fixture
        // is taken down.
        fnd::TimeZone::setDeviceForTests(std::nullopt);
        fnd::Locale::setCurrentForTests("");
        EditorTest::TearDown();
    }
    std::string rowText() {
        const auto cell = editor->dateTableView()->cellForRowAtIndexPath({0, 0});
        // A missing cell becomes a text that matches no date, so the comparison fails with a
        // readable message instead of a null pointer being followed.
        return cell ? cell->textLabel()->text() : "(no row)";
    }
    std::shared_ptr<DateRecorder> recorder;
    std::shared_ptr<DateViewController> editor;
};

TEST_F(DateViewControllerTest, ThePickerAndTheRowShowTheDateOrTodayInDateMode) {
    struct Case {
        const char* name;
        std::optional<double> date;
        std::string row;
    };
    // Today as the test clock has it: the full month, a two-digit day, a
    // comma and the four-digit year.
    const std::string today = fnd::DateFormatter("MMMM dd, yyyy").format(fnd::Clock::now());
    // The expected text comes from a formatter, so its shape is checked on its own; otherwise a
    // fault in the formatter could appear on both sides and cancel out.
    ASSERT_TRUE(std::regex_match(today, std::regex("[A-Z][a-z]+ [0-9]{2}, [0-9]{4}"))) << today;
    const std::vector<Case> cases{{"a given date", kJuneEvening, "June 07, 2024"},
                                  {"no date", std::nullopt, today}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case, as the date has to be set before the view loads. It has no
        // delegate, since nothing is saved here.
        editor = DateViewController::init();
        editor->setDate(c.date);
        push(editor);
        EXPECT_EQ(editor->datePicker()->datePickerMode(), ui::DatePickerMode::Date);
        EXPECT_EQ(editor->datePicker()->frame(), gfx::Rect(0, 200, 320, 216));
        EXPECT_EQ(editor->dateTableView()->frame(), gfx::Rect(0, 67, 320, 480));
        EXPECT_EQ(editor->dateTableView()->style(), ui::TableViewStyle::Grouped);
        // Without a date the picker starts at the current time. The comparison is exact, so the
        // test clock must not move between the push and this line.
        EXPECT_EQ(editor->datePicker()->date(), c.date.value_or(fnd::Clock::now()));
        EXPECT_EQ(rowText(), c.row);
        const auto cell = editor->dateTableView()->cellForRowAtIndexPath({0, 0});
        EXPECT_EQ(cell->reuseIdentifier(), "DateCellIdentifier");
        EXPECT_EQ(cell->textLabel()->font(), gfx::Font::systemFont(17));
        EXPECT_EQ(cell->textLabel()->textColor(), gfx::Color::withRGB(0.243, 0.306, 0.435));
        // Popping without animation leaves just the root, so the next case starts from the same
        // stack.
        navigation->popToRootViewController(false);
    }
    EXPECT_TRUE(editor->shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation::Portrait));
    EXPECT_FALSE(editor->shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation::LandscapeLeft));
}

TEST_F(DateViewControllerTest, APickedDateShowsAtOnceAndSaveHandsItOver) {
    editor->setDate(kJuneEvening);
    push(editor);
    ui::Driver driver;
    // Three whole days move the row from June 07 to June 10 and keep the time of day. The full
    // value, not just the day, must reach the delegate.
    ASSERT_TRUE(driver.pickDate(editor->datePicker(), kJuneEvening + 3 * 86400));
    EXPECT_EQ(rowText(), "June 10, 2024");
    // The editor's own date follows the picker before Save; the delegate hears of it afterwards.
    EXPECT_EQ(editor->date(), kJuneEvening + 3 * 86400);
    ASSERT_TRUE(driver.tapBarButton("Save"));
    finishTransition();
    EXPECT_EQ(recorder->dates, std::vector<double>{kJuneEvening + 3 * 86400});
    EXPECT_TRUE(editorClosed());
}

TEST_F(DateViewControllerTest, CancelLeavesWithoutTellingTheDelegate) {
    editor->setDate(kJuneEvening);
    push(editor);
    ui::Driver driver;
    // The picked date differs from the first one, so Cancel is tested with a change really
    // pending.
    driver.pickDate(editor->datePicker(), kJuneEvening + 86400);
    ASSERT_TRUE(driver.tapBarButton("Cancel"));
    finishTransition();
    EXPECT_TRUE(recorder->dates.empty());
    EXPECT_TRUE(editorClosed());
}

} // namespace date_view_controller_test
