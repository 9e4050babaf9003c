#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/TimeZone.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/Control.h"

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime };

// A moment (seconds since 1970) chosen on spinning wheels: month, day and
// year in date mode; hour, minute and, on a 12-hour clock, the half of the
// day in time mode; both in date-and-time mode. The wheels show the moment
// in the picker's time zone (the device's unless set).
//
// Code sets the date silently; a user's choice (the driver's pickDate)
// sends ValueChanged. A date outside the minimum and maximum is pulled in.
class DatePicker : public Control {
public:
    explicit DatePicker(fnd::Passkey, const gfx::Rect& frame = {});

    std::string className() const override;

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    double date() const { return date_; }
    void setDate(double date, bool animated = false);
    const std::optional<double>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<double> date);
    const std::optional<double>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<double> date);
    const std::optional<fnd::TimeZone>& timeZone() const { return timeZone_; }
    void setTimeZone(std::optional<fnd::TimeZone> zone);

    // What a user's spin of the wheels to `date` does: the date changes and,
    // when it did, ValueChanged goes out. Disabled pickers do nothing.
    void selectDateByUser(double date);

    // The texts of the wheels' selected rows, left to right ("June", "07",
    // "2024"; "9", "05", "PM").
    std::vector<std::string> selectedRowTexts() const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;
    std::string displayedText() const override;

    static constexpr double kDefaultWidth = 320;
    static constexpr double kDefaultHeight = 216;

private:
    struct Wheel {
        // Relative width of the wheel.
        double weight;
        gfx::TextAlignment alignment;
        // The rows from two above the selected one to two below it.
        std::vector<std::string> rows;
    };

    double clamped(double date) const;
    fnd::TimeZone zone() const;
    std::vector<Wheel> wheels() const;
    void addDateWheels(std::vector<Wheel>& wheels) const;
    void addTimeWheels(std::vector<Wheel>& wheels) const;

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    double date_;
    std::optional<double> minimumDate_;
    std::optional<double> maximumDate_;
    std::optional<fnd::TimeZone> timeZone_;
};

} // namespace ui
