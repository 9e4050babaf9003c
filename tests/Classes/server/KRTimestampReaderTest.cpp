/*
 * Compares the timestamp reader with the date formatters over many well-formed, malformed and
 * historical texts. The formatters set the expected result, including when a text is refused, so
 * the lists need no verdict for each entry. A few literal results are added because agreement
 * alone would not reveal a mistake common to both sides. The last test covers cutting the zoned
 * time out of a longer text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/server/KRTimestampReader.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace {

// What the formatters alone make of a wall-clock text: the reader's direct
// path must never disagree with them.
std::optional<std::string> formattersDisplayText(std::string_view text, const fnd::Locale& locale) {
    // Parsing uses a fixed locale, so the locale under test affects the display text only. Both
    // formatters work in UTC, which keeps the wall-clock hour unchanged.
    const fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ss", fnd::TimeZone::utc(), fnd::Locale("en_US_POSIX"));
    const fnd::DateFormatter display("d MMM h:mm", fnd::TimeZone::utc(), locale);
    const auto moment = parser.parse(text);
    if (!moment) {
        return std::nullopt;
    }
    // Subtracting whole days leaves the seconds since midnight: 14:07 gives 50820, more than
    // 43200, so "pm". The floor matters before 1970, where times are negative: one second before
    // the epoch gives 86399, while cutting toward zero would leave -1 and read as morning.
    const bool morning = *moment - std::floor(*moment / 86400) * 86400 < 12 * 3600;
    return display.format(*moment) + (morning ? "am" : "pm");
}

// Some malformed entries have the full 19 characters, such as "2014-3-05 14:07:000", so a check of
// the length alone cannot pass the test.
const char* const kReaderWallClockTexts[] = {
    "2014-03-05 14:07:00",
    "2014-03-05 00:00:00",
    "2014-03-05 12:00:00",
    "2014-12-31 23:59:59",
    "2016-02-29 06:05:04",
    "2015-02-29 06:05:04",
    "2014-04-31 10:00:00",
    "2014-00-10 10:00:00",
    "2014-03-05 24:00:00",
    "2014-03-05 10:60:00",
    "2014-03-05 10:00:60",
    "2014-3-05 14:07:000",
    "2014/03/05 14:07:00",
    "2014-03-05T14:07:00",
    "0000-03-05 14:07:00",
    "2014-03-05 14:07:0x",
    "201a-03-05 14:07:00",
    "-014-03-05 14:07:00",
    // Around the Gregorian reform, where the formatters turn Julian.
    "1581-10-30 14:28:00",
    "1582-10-04 23:59:59",
    "1582-10-10 10:00:00",
    "1582-10-15 00:00:00",
    "0001-01-01 00:00:00",
};

TEST(KRTimestampReaderTest, DisplayTextAgreesWithTheFormatters) {
    // Month names and digits depend on the locale, so each text is tried under each one.
    for (const char* locale : {"en_US", "de_DE", "ja_JP", "ar_EG", "fa_IR", "hi_IN"}) {
        for (const char* text : kReaderWallClockTexts) {
            EXPECT_EQ(KRTimestampReader::displayText(text, fnd::Locale(locale)),
                      formattersDisplayText(text, fnd::Locale(locale)))
                << locale << " " << text;
        }
    }
    // Midnight and noon are both written as hour 12, so only the suffix tells 00:09 from 12:09.
    EXPECT_EQ(KRTimestampReader::displayText("2014-03-05 00:09:00", fnd::Locale("en_US")), "5 Mar 12:09am");
    EXPECT_EQ(KRTimestampReader::displayText("2014-03-05 12:30:00", fnd::Locale("en_US")), "5 Mar 12:30pm");
}

TEST(KRTimestampReaderTest, ZonedTimeAgreesWithTheParser) {
    const fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc(), fnd::Locale("en_US"));
    const char* const texts[] = {
        "2014-03-05 14:07:00-08",    "2014-03-05 14:07:00+01", "2014-03-05 14:07:00+00",
        "2014-03-05 14:07:00-00",    "2014-03-05 14:07:00+14", "2014-03-05 14:07:00-12",
        "2014-03-05 14:07:00+23",    "2014-03-05 14:07:00+99", "2016-02-29 14:07:00-05",
        "2015-02-29 14:07:00-05",    "2014-03-05 14:07:00Z01", "2014-03-05 14:07:00-0800",
        "2014-03-05 14:07:00-08:00", "2014-03-05 14:07:00",    "2014-03-05 14:07:00-8",
        "2014-03-05 25:07:00-08",    "1581-10-30 14:28:00-04", "1582-10-04 23:59:59+00",
        "1582-10-10 10:00:00+00",    "1582-10-15 00:00:00+00", "0001-01-01 00:00:00+00",
        "1200-02-29 12:00:00-03",    "2014-03-05 14:07:00+0530", "2014-03-05 14:07:00+05:30",
        "2014-03-05 14:07:00-0930",  "2014-03-05 14:07:00+1345", "2014-03-05 14:07:00+0560",
        "2014-03-05 14:07:00+05:3",  "2014-03-05 14:07:00+05-30", "2014-03-05 14:07:00+1500",
    };
    for (const char* text : texts) {
        EXPECT_EQ(KRTimestampReader::zonedTime(text, parser), parser.parse(text)) << text;
    }
    // 14:07 at -08 is 22:07 UTC, and at +05:30 it is 08:37 UTC, which is 13.5 hours earlier.
    EXPECT_EQ(KRTimestampReader::zonedTime("2014-03-05 14:07:00-08", parser), 1394057220.0);
    EXPECT_EQ(KRTimestampReader::zonedTime("2014-03-05 14:07:00+0530", parser), 1394057220.0 - 13.5 * 3600);

    // Another pattern is the parser's business alone.
    const fnd::DateFormatter other("yyyy-MM-dd HH:mm:ss", fnd::TimeZone::utc(), fnd::Locale("en_US"));
    // This pattern has no zone field, so the reader must not apply its own zone handling to the
    // "-08" and return a time.
    EXPECT_EQ(KRTimestampReader::zonedTime("2014-03-05 14:07:00-08", other), std::nullopt);
}

// The table's times are cut to 22 characters; an offset's minutes after the
// cut belong to the time all the same.
TEST(KRTimestampReaderTest, TheZonedPartKeepsTheWholeOffset) {
    struct Case {
        const char* timestamp;
        const char* part;
    };
    // The cut at 22 keeps 19 characters of date and time, a sign and two hour digits. Two minute
    // digits, with or without a colon, are added when no further digit follows: "+05:30:00" keeps
    // "+05:30", but "+05301" falls back to "+05". After a "Z" or a fraction the plain cut applies.
    const Case cases[] = {
        {"2014-03-05 14:07:00-08", "2014-03-05 14:07:00-08"},
        {"2014-03-05 14:07:00+0530", "2014-03-05 14:07:00+0530"},
        {"2014-03-05 14:07:00+05:30", "2014-03-05 14:07:00+05:30"},
        {"2014-03-05 14:07:00-0930 MART", "2014-03-05 14:07:00-0930"},
        {"2014-03-05 14:07:00+05:30:00", "2014-03-05 14:07:00+05:30"},
        {"2014-03-05 14:07:00-08 PST", "2014-03-05 14:07:00-08"},
        {"2014-03-05 14:07:00+05301", "2014-03-05 14:07:00+05"},
        {"2014-03-05 14:07:00+05:3", "2014-03-05 14:07:00+05"},
        {"2014-03-05 14:07:00Z0530", "2014-03-05 14:07:00Z05"},
        {"2014-03-05 14:07:00.250+01", "2014-03-05 14:07:00.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KRTimestampReader::zonedPart(c.timestamp, 22), c.part) << c.timestamp;
    }
}

} // namespace
