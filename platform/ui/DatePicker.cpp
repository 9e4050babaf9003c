/*
 * Shows a moment as columns of five formatted rows and reads the same columns back as text. No
 * rows are stored: wheels() builds them anew from the date, the mode and the zone, so drawing,
 * selectedRowTexts and displayedText agree. The setters store a value, pull the date inside the
 * limits where needed and ask for a redraw, without telling targets. selectDateByUser goes through
 * setDate too, but then sends ValueChanged if the date really moved.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/Describe.h"

namespace ui {

namespace {

// Rows above and below the selected one, so a wheel has 2 * 2 + 1 = 5 rows and index 2 is the
// selection. The AM/PM wheel spells out its five entries by hand and has to change along with this
// number.
constexpr int kPickerRowsAround = 2;
constexpr double kSecondsPerDay = 86400;
constexpr double kSecondsPerHour = 3600;
constexpr double kSecondsPerMinute = 60;

// Leading zeros are fine ("07" gives 7); text that doesn't start with a number gives 0.
int numberIn(const std::string& text) {
    return std::atoi(text.c_str());
}

// The skeleton "j" stands for the locale's preferred hour style. Its pattern holds an 'a' (the
// AM/PM field) only where the clock has twelve hours, as in "h a" against "HH".
bool usesTwelveHourClock() {
    const fnd::Locale locale = fnd::Locale::current();
    return fnd::DateFormatter::patternFromSkeleton("j", locale).find('a') != std::string::npos;
}

} // namespace

// A frame without a positive width keeps its origin but gets the default width and height; its own
// height is then ignored. The date starts at the current time, with no limits set.
DatePicker::DatePicker(fnd::Passkey key, const gfx::Rect& frame)
    : Control(key, frame.size.width > 0
                       ? frame
                       : gfx::Rect(frame.origin.x, frame.origin.y, kDefaultWidth, kDefaultHeight)),
      date_(fnd::Clock::now()) {
    setBackgroundColor(gfx::Color::whiteColor());
}

std::string DatePicker::className() const {
    return "DatePicker";
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    setNeedsDisplay();
}

// The animation flag has no effect: the new date shows at the next redraw. No event goes out, even
// when the limits change the date.
void DatePicker::setDate(double date, bool) {
    date_ = clamped(date);
    setNeedsDisplay();
}

// A new limit can move the date at once: with the date at 100, a minimum of 150 makes it 150.
// Removing the limit later doesn't bring the old date back.
void DatePicker::setMinimumDate(std::optional<double> date) {
    minimumDate_ = date;
    date_ = clamped(date_);
    setNeedsDisplay();
}

void DatePicker::setMaximumDate(std::optional<double> date) {
    maximumDate_ = date;
    date_ = clamped(date_);
    setNeedsDisplay();
}

void DatePicker::setTimeZone(std::optional<fnd::TimeZone> zone) {
    timeZone_ = std::move(zone);
    setNeedsDisplay();
}

// The maximum is applied last, so it wins if the limits cross: with minimum 200 and maximum 100, a
// date of 150 goes to 200 and then to 100. A limit that isn't set is skipped.
double DatePicker::clamped(double date) const {
    if (minimumDate_ && date < *minimumDate_) {
        date = *minimumDate_;
    }
    if (maximumDate_ && date > *maximumDate_) {
        date = *maximumDate_;
    }
    return date;
}

fnd::TimeZone DatePicker::zone() const {
    return timeZone_ ? *timeZone_ : fnd::TimeZone::device();
}

// Compares the dates after clamping, so a choice beyond a limit that already holds sends nothing:
// at the maximum 100, picking 150 leaves 100. Targets run once date_ has its new value and can
// read it from the sender.
void DatePicker::selectDateByUser(double date) {
    if (!isEnabled()) {
        return;
    }
    const double before = date_;
    setDate(date, true);
    if (date_ != before) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

// Adds month, day and year in that order, which is also their order on screen. Each wheel steps on
// its own: the day rows come from real neighbouring dates, so 30 June is followed by 1, while the
// month and year rows are counted from the selected ones.
void DatePicker::addDateWheels(std::vector<Wheel>& wheels) const {
    const fnd::DateFormatter formatter("M", zone());
    const std::vector<std::string> months = formatter.monthSymbols();
    const int month = numberIn(formatter.format(date_)) - 1;
    const int year = numberIn(fnd::DateFormatter("yyyy", zone()).format(date_));
    const fnd::DateFormatter day("d", zone());
    Wheel monthWheel{2.2, gfx::TextAlignment::Left, {}};
    Wheel dayWheel{0.8, gfx::TextAlignment::Right, {}};
    Wheel yearWheel{1.2, gfx::TextAlignment::Right, {}};
    for (int k = -kPickerRowsAround; k <= kPickerRowsAround; ++k) {
        // C++ keeps the sign of a remainder, hence the extra + 12. In January month is 0, and k =
        // -2 gives (-2 + 12) % 12 = 10, November.
        const int m = ((month + k) % 12 + 12) % 12;
        // A missing month name becomes an empty row, as the wheel must keep its five rows for the
        // readers that index them.
        monthWheel.rows.push_back(m < static_cast<int>(months.size()) ? months[static_cast<size_t>(m)] : "");
        dayWheel.rows.push_back(day.format(date_ + k * kSecondsPerDay));
        yearWheel.rows.push_back(std::to_string(year + k));
    }
    wheels.push_back(std::move(monthWheel));
    wheels.push_back(std::move(dayWheel));
    wheels.push_back(std::move(yearWheel));
}

// Rows are formatted from shifted moments, so they wrap by themselves: at 9:05 PM the hours read 7
// to 11 and the minutes 03 to 07, and 59 is followed by 00.
void DatePicker::addTimeWheels(std::vector<Wheel>& wheels) const {
    const bool twelveHours = usesTwelveHourClock();
    const fnd::DateFormatter hour(twelveHours ? "h" : "HH", zone());
    const fnd::DateFormatter minute("mm", zone());
    Wheel hourWheel{1, gfx::TextAlignment::Right, {}};
    Wheel minuteWheel{1, gfx::TextAlignment::Left, {}};
    for (int k = -kPickerRowsAround; k <= kPickerRowsAround; ++k) {
        hourWheel.rows.push_back(hour.format(date_ + k * kSecondsPerHour));
        minuteWheel.rows.push_back(minute.format(date_ + k * kSecondsPerMinute));
    }
    wheels.push_back(std::move(hourWheel));
    wheels.push_back(std::move(minuteWheel));
    if (twelveHours) {
        // Morning sits above afternoon on its wheel.
        const fnd::DateFormatter half("a", zone());
        const std::string now = half.format(date_);
        const std::string other = half.format(date_ + 12 * kSecondsPerHour);
        // Decided from the 0 to 23 hour, since the text of the "a" field depends on the locale.
        const bool morning = numberIn(fnd::DateFormatter("H", zone()).format(date_)) < 12;
        // The current half has to sit at index 2, where the selection is read. At 9 PM the rows
        // are "", "AM", "PM", "", ""; at 9 AM the other half goes to index 3 instead.
        Wheel halfWheel{1, gfx::TextAlignment::Left, {"", "", now, "", ""}};
        halfWheel.rows[morning ? 3 : 1] = other;
        wheels.push_back(std::move(halfWheel));
    }
}

std::vector<DatePicker::Wheel> DatePicker::wheels() const {
    std::vector<Wheel> wheels;
    switch (mode_) {
    case DatePickerMode::Date:
        addDateWheels(wheels);
        break;
    case DatePickerMode::Time:
        addTimeWheels(wheels);
        break;
    case DatePickerMode::DateAndTime: {
        const fnd::DateFormatter day("EEE MMM d", zone());
        Wheel dayWheel{2.4, gfx::TextAlignment::Right, {}};
        for (int k = -kPickerRowsAround; k <= kPickerRowsAround; ++k) {
            dayWheel.rows.push_back(day.format(date_ + k * kSecondsPerDay));
        }
        wheels.push_back(std::move(dayWheel));
        addTimeWheels(wheels);
        break;
    }
    }
    return wheels;
}

// Relies on each wheel having its selected row at index 2, as the functions that build them
// ensure.
std::vector<std::string> DatePicker::selectedRowTexts() const {
    std::vector<std::string> texts;
    for (const Wheel& wheel : wheels()) {
        texts.push_back(wheel.rows[kPickerRowsAround]);
    }
    return texts;
}

gfx::Size DatePicker::sizeThatFits(gfx::Size) const {
    return {kDefaultWidth, kDefaultHeight};
}

// Lays the wheels out in the given rect, so its size sets theirs: a height of 216 gives rows of
// 43.2 and a selection band from 86.4 to 129.6. The band is painted first to lie beneath the text.
void DatePicker::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const int rowCount = 2 * kPickerRowsAround + 1;
    const double rowHeight = rect.height() / rowCount;
    const gfx::Rect band(rect.minX(), rect.minY() + kPickerRowsAround * rowHeight, rect.width(), rowHeight);
    context.setFillColor(gfx::Color::withWhite(0.93));
    context.fillRect(band);
    context.setFillColor(gfx::Color::withWhite(0.8));
    context.fillRect({band.minX(), band.minY(), band.width(), 0.5});
    context.fillRect({band.minX(), band.maxY() - 0.5, band.width(), 0.5});

    const std::vector<Wheel> all = wheels();
    double totalWeight = 0;
    for (const Wheel& wheel : all) {
        totalWeight += wheel.weight;
    }
    constexpr double kWheelPadding = 8;
    double x = rect.minX() + kWheelPadding;
    const double room = std::max(0.0, rect.width() - 2 * kWheelPadding);
    for (const Wheel& wheel : all) {
        // Weights share out the room left between the paddings. In date mode they add up to 4.2,
        // so at width 320 the month wheel gets 304 * 2.2 / 4.2, about 159.
        const double width = room * wheel.weight / totalWeight;
        for (int row = 0; row < rowCount; ++row) {
            const bool selected = row == kPickerRowsAround;
            gfx::TextStyle style;
            style.font = gfx::Font::systemFont(selected ? 21 : 17);
            style.color = selected ? gfx::Color::blackColor() : gfx::Color::withWhite(0.6);
            style.alignment = wheel.alignment;
            style.verticalAlignment = gfx::VerticalAlignment::Center;
            style.numberOfLines = 1;
            style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
            context.drawText(wheel.rows[static_cast<size_t>(row)],
                             {x + 4, rect.minY() + row * rowHeight, std::max(0.0, width - 8), rowHeight},
                             style);
        }
        x += width;
    }
}

// Joins the selected rows with single spaces, as in "9 05 PM". The driver's search by text
// compares against this.
std::string DatePicker::displayedText() const {
    std::string text;
    for (const std::string& part : selectedRowTexts()) {
        text += (text.empty() ? "" : " ") + part;
    }
    return text;
}

std::string DatePicker::description() const {
    return View::description() + " " + describeText(displayedText());
}

} // namespace ui
