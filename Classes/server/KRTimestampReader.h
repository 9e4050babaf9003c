#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fnd {
class DateFormatter;
class Locale;
} // namespace fnd

// Reads the spot table's reading times. A reply holds thousands of rows, and
// date formatters cost microseconds per call, so the canonical forms the
// server sends are read directly; anything else goes through the formatters,
// which have the last word on what a text means.
class KRTimestampReader {
public:
    // "yyyy-MM-dd HH:mm:ss" shown as "d MMM h:mma" with "am"/"pm" and the
    // locale's month names, the wall-clock time exactly as sent; none when
    // the text does not parse.
    static std::optional<std::string> displayText(std::string_view wallClockTime, const fnd::Locale& locale);
    // The moment `parser` reads from `text`.
    static std::optional<double> zonedTime(std::string_view text, const fnd::DateFormatter& parser);
    // The date, time and zone offset at the start of a reading's time: its
    // first `cut` bytes ("yyyy-MM-dd HH:mm:ss" and an hour offset, "-08"),
    // with the offset's minutes that follow them ("+0530", "+05:30"), so
    // that a half-hour zone is not read as a whole hour. `cut` must not be
    // past the end of the text.
    static std::string_view zonedPart(std::string_view timestamp, std::size_t cut);
};
