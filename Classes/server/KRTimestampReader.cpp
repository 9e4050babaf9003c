#include "Classes/server/KRTimestampReader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace {

constexpr const char* kWallClockPattern = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kZonedTimePattern = "yyyy-MM-dd HH:mm:ssZZZ";
constexpr std::size_t kTimestampWallClockLength = 19;
constexpr int kLargestHourOffset = 14;
constexpr int kGregorianReformYear = 1582;

struct WallClock {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    double epochSeconds() const {
        using namespace std::chrono;
        const sys_days date{
            year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}};
        return static_cast<double>(date.time_since_epoch().count()) * 86400 + hour * 3600 + minute * 60 +
               second;
    }
};

std::optional<int> digitsAt(std::string_view text, std::size_t position, std::size_t count) {
    int value = 0;
    for (std::size_t i = position; i < position + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Only well-formed, valid times; whatever else the text may be is for ICU to
// decide.
std::optional<WallClock> canonicalWallClock(std::string_view text) {
    if (text.size() < kTimestampWallClockLength || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    const auto hour = digitsAt(text, 11, 2);
    const auto minute = digitsAt(text, 14, 2);
    const auto second = digitsAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *year < 1 || *hour > 23 || *minute > 59 ||
        *second > 59) {
        return std::nullopt;
    }
    const WallClock clock{*year,  static_cast<unsigned>(*month), static_cast<unsigned>(*day), *hour, *minute,
                          *second};
    // The formatters count days before the Gregorian reform (15 October
    // 1582) on the Julian calendar, and the ten days between do not exist
    // for them; the direct reading is Gregorian all the way back.
    if (std::tie(clock.year, clock.month, clock.day) < std::tuple(kGregorianReformYear, 10u, 15u)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{clock.year}, std::chrono::month{clock.month},
                                           std::chrono::day{clock.day}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return clock;
}

std::string directDisplayText(const WallClock& clock, const std::vector<std::string>& shortMonths) {
    const int hour12 = clock.hour % 12 == 0 ? 12 : clock.hour % 12;
    std::string text = std::to_string(clock.day) + " " + shortMonths[clock.month - 1] + " " +
                       std::to_string(hour12) + ":" + (clock.minute < 10 ? "0" : "") +
                       std::to_string(clock.minute);
    return text + (clock.hour < 12 ? "am" : "pm");
}

// Formatters are costly to build and not thread-safe, so each thread keeps
// its own for the last locale it was asked for.
class DisplayFormatters {
public:
    explicit DisplayFormatters(const fnd::Locale& locale)
        : localeIdentifier_(locale.identifier()),
          wallClockParser_(kWallClockPattern, fnd::TimeZone::utc(), fnd::Locale("en_US_POSIX")),
          display_("d MMM h:mm", fnd::TimeZone::utc(), locale), shortMonths_(display_.shortMonthSymbols()) {
        directFormMatches_ = directFormMatchesTheLocale();
    }

    const std::string& localeIdentifier() const { return localeIdentifier_; }

    std::optional<std::string> displayText(std::string_view wallClockTime) const {
        if (directFormMatches_) {
            if (const auto clock = canonicalWallClock(wallClockTime);
                clock && wallClockTime.size() == kTimestampWallClockLength) {
                return directDisplayText(*clock, shortMonths_);
            }
        }
        // Parsed and shown in UTC, which gives back the wall-clock time as
        // sent, also for times that the device's own zone skips.
        const auto moment = wallClockParser_.parse(wallClockTime);
        if (!moment) {
            return std::nullopt;
        }
        return icuDisplayText(*moment);
    }

private:
    std::string icuDisplayText(double moment) const {
        // The locale's own AM/PM markers vary in case and form; the lists
        // show a fixed lower-case "am"/"pm" right after the minutes.
        const double secondOfDay = moment - std::floor(moment / 86400) * 86400;
        return display_.format(moment) + (secondOfDay < 12 * 3600 ? "am" : "pm");
    }

    // Locales that write other digits or order the fields otherwise keep
    // ICU's formatting for every row.
    bool directFormMatchesTheLocale() const {
        if (shortMonths_.size() < 12) {
            return false;
        }
        for (unsigned month = 1; month <= 12; ++month) {
            const WallClock probe{
                2014, month, 2 * month + 3, static_cast<int>((month * 5) % 24), static_cast<int>(month * 4),
                0};
            if (icuDisplayText(probe.epochSeconds()) != directDisplayText(probe, shortMonths_)) {
                return false;
            }
        }
        return true;
    }

    std::string localeIdentifier_;
    fnd::DateFormatter wallClockParser_;
    fnd::DateFormatter display_;
    std::vector<std::string> shortMonths_;
    bool directFormMatches_ = false;
};

const DisplayFormatters& displayFormattersOfThisThread(const fnd::Locale& locale) {
    thread_local std::unique_ptr<DisplayFormatters> formatters;
    if (!formatters || formatters->localeIdentifier() != locale.identifier()) {
        formatters = std::make_unique<DisplayFormatters>(locale);
    }
    return *formatters;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The minutes of an offset as "MM" or ":MM" right after its hours ("+05"),
// none when the text holds none there.
std::optional<int> offsetMinutesAt(std::string_view text, std::size_t position) {
    if (position == text.size()) {
        return 0;
    }
    if (text.size() == position + 2) {
        return digitsAt(text, position, 2);
    }
    if (text.size() == position + 3 && text[position] == ':') {
        return digitsAt(text, position + 1, 2);
    }
    return std::nullopt;
}

// "yyyy-MM-dd HH:mm:ss" followed by an offset: whole hours ("-08", "+01"),
// the form of the spot table cut to 22 characters, or hours and minutes
// ("+0530", "+05:30").
std::optional<double> canonicalZonedTime(std::string_view text) {
    constexpr std::size_t kSign = kTimestampWallClockLength;
    if (text.size() < kSign + 3 || (text[kSign] != '+' && text[kSign] != '-')) {
        return std::nullopt;
    }
    const auto clock = canonicalWallClock(text);
    const auto offsetHours = digitsAt(text, kSign + 1, 2);
    const auto offsetMinutes = offsetMinutesAt(text, kSign + 3);
    if (!clock || !offsetHours || *offsetHours > kLargestHourOffset || !offsetMinutes || *offsetMinutes > 59) {
        return std::nullopt;
    }
    const double offsetSeconds = (text[kSign] == '-' ? -1.0 : 1.0) * (*offsetHours * 3600 + *offsetMinutes * 60);
    return clock->epochSeconds() - offsetSeconds;
}

} // namespace

std::optional<std::string> KRTimestampReader::displayText(std::string_view wallClockTime,
                                                          const fnd::Locale& locale) {
    return displayFormattersOfThisThread(locale).displayText(wallClockTime);
}

std::optional<double> KRTimestampReader::zonedTime(std::string_view text, const fnd::DateFormatter& parser) {
    if (parser.dateFormat() == kZonedTimePattern) {
        if (const auto moment = canonicalZonedTime(text)) {
            return moment;
        }
    }
    return parser.parse(text);
}

std::string_view KRTimestampReader::zonedPart(std::string_view timestamp, std::size_t cut) {
    cut = std::min(cut, timestamp.size());
    const std::string_view head = timestamp.substr(0, cut);
    const bool endsInHours = cut >= 3 && (head[cut - 3] == '+' || head[cut - 3] == '-') &&
                             isDigit(head[cut - 2]) && isDigit(head[cut - 1]);
    if (!endsInHours) {
        return head;
    }
    const std::string_view rest = timestamp.substr(cut);
    std::size_t minutes = 0;
    if (rest.size() >= 2 && isDigit(rest[0]) && isDigit(rest[1])) {
        minutes = 2;
    } else if (rest.size() >= 3 && rest[0] == ':' && isDigit(rest[1]) && isDigit(rest[2])) {
        minutes = 3;
    }
    // More digits would make it some other number than the offset's minutes.
    if (minutes == 0 || (rest.size() > minutes && isDigit(rest[minutes]))) {
        return head;
    }
    return timestamp.substr(0, cut + minutes);
}
