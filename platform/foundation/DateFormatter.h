#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace fnd {

// Turns moments (seconds since 1970) into text and back, with a Unicode date
// pattern ("yyyy-MM-dd HH:mm:ssZZZ") or with the locale's styles, in a time
// zone and a locale. Always on the Gregorian calendar.
//
// One formatter may be used by one thread at a time; make one per thread (it
// is cheap) rather than sharing one. Copies are independent.
class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    // No pattern and no styles: formats to empty text until one is set.
    // The zone is the device's and the locale the current one.
    DateFormatter();
    explicit DateFormatter(std::string pattern);
    DateFormatter(std::string pattern, TimeZone zone, Locale locale = Locale::current());
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    // A pattern replaces the styles and styles replace the pattern, whichever
    // was set last. dateFormat() gives the pattern in use either way.
    void setDateFormat(std::string pattern);
    std::string dateFormat() const;
    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    Style dateStyle() const;
    Style timeStyle() const;

    void setTimeZone(TimeZone zone);
    const TimeZone& timeZone() const;
    void setLocale(Locale locale);
    const Locale& locale() const;

    // Empty text when the pattern is unusable.
    std::string format(double epochSeconds) const;
    // Strict: the whole text must match the pattern. Nothing otherwise.
    std::optional<double> parse(std::string_view text) const;

    // January first; Sunday first for the weekdays.
    std::vector<std::string> monthSymbols() const;
    std::vector<std::string> shortMonthSymbols() const;
    std::vector<std::string> weekdaySymbols() const;
    std::vector<std::string> shortWeekdaySymbols() const;

    // The locale's pattern for a skeleton: "j" gives "h a" in en_US and "HH"
    // in de_DE, which tells a 12-hour from a 24-hour clock.
    static std::string patternFromSkeleton(std::string_view skeleton, const Locale& locale);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fnd
