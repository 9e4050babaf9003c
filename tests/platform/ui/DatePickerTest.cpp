/*
 * Checks a date picker from three sides: the texts on its wheels, the events and limits around its
 * date, and the pixels it draws. Each test starts with a picker in a shown window, holding the
 * same moment in UTC under the US English locale, so the expected texts don't hang on the
 * machine's settings. User choices go through a driver on that window, while code sets the date on
 * the picker itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace date_picker_test {

// 2024-06-07 21:05:00 UTC, a Friday.
constexpr double kJuneEvening = 1717794300;

class DatePickerTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The locale is set by a static call and not on the picker, so it outlives the fixture's
        // objects and TearDown has to set it again.
        fnd::Locale::setCurrentForTests("en_US");
        window = showWindow();
        picker = fnd::make<ui::DatePicker>();
        picker->setTimeZone(fnd::TimeZone::utc());
        picker->setDate(kJuneEvening);
        window->addSubview(picker);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        fnd::Locale::setCurrentForTests("");
        UiTest::TearDown();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::DatePicker> picker;
};

TEST_F(DatePickerTest, TheWheelsShowTheMomentInThePickersZoneByMode) {
    struct Case {
        const char* name;
        ui::DatePickerMode mode;
        const char* zone;
        std::vector<std::string> wheels;
    };
    const std::vector<Case> cases{
        {"date", ui::DatePickerMode::Date, "UTC", {"June", "7", "2024"}},
        {"time", ui::DatePickerMode::Time, "UTC", {"9", "05", "PM"}},
        {"date and time", ui::DatePickerMode::DateAndTime, "UTC", {"Fri Jun 7", "9", "05", "PM"}},
        {"date further east", ui::DatePickerMode::Date, "Asia/Tokyo", {"June", "8", "2024"}},
        {"time further east", ui::DatePickerMode::Time, "Asia/Tokyo", {"6", "05", "AM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->setDatePickerMode(c.mode);
        // The moment stays and the zone moves: 21:05 UTC is 06:05 on June 8 in Tokyo, nine hours
        // ahead, so the day and the AM or PM both change.
        picker->setTimeZone(fnd::TimeZone::named(c.zone));
        EXPECT_EQ(picker->selectedRowTexts(), c.wheels);
    }
}

TEST_F(DatePickerTest, OnlyAUsersChoiceSendsValueChangedAndTheLimitsHold) {
    int changes = 0;
    picker->addTarget([&](ui::Control&) { ++changes; }, ui::ControlEvent::ValueChanged);
    picker->setDate(kJuneEvening + 3600);
    EXPECT_EQ(changes, 0) << "code sets the date silently";

    ui::Driver driver(window);
    // The date stands an hour later here, so picking the evening is a real change and counts once.
    ASSERT_TRUE(driver.pickDate(picker, kJuneEvening));
    EXPECT_EQ(picker->date(), kJuneEvening);
    EXPECT_EQ(changes, 1);
    driver.pickDate(picker, kJuneEvening);
    EXPECT_EQ(changes, 1) << "the same date is no change";

    picker->setMinimumDate(kJuneEvening - 86400);
    picker->setMaximumDate(kJuneEvening + 86400);
    driver.pickDate(picker, kJuneEvening + 10 * 86400);
    EXPECT_EQ(picker->date(), kJuneEvening + 86400);
    EXPECT_EQ(changes, 2);
    // The upper limit goes first, since the new lower limit, two days on, would lie above it. The
    // count of 2 at the end shows that this pull sends no event either.
    picker->setMaximumDate(std::nullopt);
    picker->setMinimumDate(kJuneEvening + 2 * 86400);
    EXPECT_EQ(picker->date(), kJuneEvening + 2 * 86400) << "a new limit pulls the date in";

    picker->setEnabled(false);
    EXPECT_FALSE(driver.pickDate(picker, kJuneEvening + 3 * 86400));
    EXPECT_EQ(changes, 2);
}

TEST_F(DatePickerTest, TheSelectedRowIsDrawnDarkestInTheMiddleBand) {
    picker->setDatePickerMode(ui::DatePickerMode::Date);
    const auto image = ui::Renderer(1).render(*picker);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 320);
    // The band behind the selected row, and plain white above it.
    EXPECT_TRUE(velmora::test::pixelIs(*image, 2, 108, gfx::Color::withWhite(0.93)))
        << velmora::test::describePixel(*image, 2, 108);
    EXPECT_TRUE(velmora::test::pixelIs(*image, 2, 20, gfx::Color::whiteColor()));
    // `bottom` is not read itself: the calls below take rows 87 to 128 and 0 to 85. White runs
    // from 0 to 1, so the minimum starts at 1 and falls to the darkest pixel.
    auto darkest = [&](int top, int bottom) {
        double minimum = 1;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 320; ++x) {
                minimum = std::min(minimum, image->colorAtPixel(x, y).white());
            }
        }
        return minimum;
    };
    EXPECT_LT(darkest(87, 129), 0.2) << "black text on the selected row";
    EXPECT_GT(darkest(0, 86), 0.3) << "only grey text on the rows around it";
}

} // namespace date_picker_test
