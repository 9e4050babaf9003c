/*
 * Pins down how dates are parsed and formatted against two fixed moments, one in Los Angeles
 * winter time and one in summer time, so that a wrong daylight saving offset shows up as an hour's
 * difference. Tables of cases cover patterns, styles and locales; the remaining tests cover which
 * setting wins, copies, the device zone and symbol names. Zones and locales are nearly always
 * given explicitly, which keeps results independent of the machine.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/TimeZone.h"

namespace {

using fnd::DateFormatter;
using fnd::Locale;
using fnd::TimeZone;

// 2014-03-05 14:07 in Los Angeles (PST) and 2014-07-05 14:07 there (PDT).
constexpr double kWinterAfternoon = 1394057220.0;
// 122 days less one hour after the winter moment, because the clocks went forward in between.
constexpr double kSummerAfternoon = 1404594420.0;

TimeZone losAngeles() {
    // The result is dereferenced directly, so the zone name must be known on the machine that runs
    // the tests.
    return *TimeZone::named("America/Los_Angeles");
}
const Locale kPosix("en_US_POSIX");

TEST(DateFormatterTest, ParsesServerTimesStrictly) {
    const DateFormatter formatter("yyyy-MM-dd HH:mm:ssZZZ", TimeZone::utc(), kPosix);
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // The offset is subtracted to reach UTC: 14:07 at +0530 is 08:37 UTC, 19800 seconds before the
    // +0000 row. The short form -08 must equal -0800. Strict means that trailing text, a missing
    // time or month 13 gives no value instead of a partial or rolled-over date.
    const Case cases[] = {
        {"2014-03-05 14:07:00-08", 1394057220.0},
        {"2014-03-05 14:07:00+0000", 1394028420.0},
        {"2014-03-05 14:07:00-0800", 1394057220.0},
        {"2014-03-05 14:07:00+0530", 1394008620.0},
        {"2014-03-05 14:07:00+0000 trailing", std::nullopt},
        {"2014-03-05", std::nullopt},
        {"2014-13-05 14:07:00+0000", std::nullopt},
        {"not a date", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatter.parse(c.text), c.expected) << c.text;
    }
}

TEST(DateFormatterTest, TextWithoutAZoneIsReadInTheFormattersZone) {
    const DateFormatter formatter("yyyy-MM-dd HH:mm", losAngeles(), kPosix);
    EXPECT_EQ(formatter.parse("2014-03-05 14:07"), kWinterAfternoon);
    EXPECT_EQ(formatter.parse("2014-07-05 14:07"), kSummerAfternoon);
}

TEST(DateFormatterTest, FormatsPatternsInTheFormattersZone) {
    struct Case {
        const char* pattern;
        double moment;
        const char* expected;
    };
    // Both moments read 14:07 on the wall clock, so the offset and the zone name are what tell
    // them apart: -0800 in March, -0700 and PDT in July.
    const Case cases[] = {
        {"d MMM h:mma", kWinterAfternoon, "5 Mar 2:07PM"},
        {"d MMM h:mma", kSummerAfternoon, "5 Jul 2:07PM"},
        {"dd MMMM hh:mm a", kWinterAfternoon, "05 March 02:07 PM"},
        {"yyyy-MM-dd HH:mm:ssZZZ", kWinterAfternoon, "2014-03-05 14:07:00-0800"},
        {"yyyy-MM-dd HH:mm:ssZZZ", kSummerAfternoon, "2014-07-05 14:07:00-0700"},
        {"EEE HH:mm zzz", kSummerAfternoon, "Sat 14:07 PDT"},
    };
    for (const auto& c : cases) {
        const DateFormatter formatter(c.pattern, losAngeles(), kPosix);
        EXPECT_EQ(formatter.format(c.moment), c.expected) << c.pattern;
    }
}

TEST(DateFormatterTest, WhatItFormatsItParsesBack) {
    const DateFormatter formatter("dd MMMM yyyy hh:mm:ss a", losAngeles(), kPosix);
    // Moment 0.0 falls on 31 December 1969 at 16:00 in Los Angeles, which covers a local date
    // before the epoch. The pattern has no zone, so a moment in the hour repeated in autumn could
    // not be told apart and does not belong in this list.
    for (double moment : {kWinterAfternoon, kSummerAfternoon, 0.0, 1893456000.0}) {
        EXPECT_EQ(formatter.parse(formatter.format(moment)), moment) << formatter.format(moment);
    }
}

TEST(DateFormatterTest, StylesFollowTheLocaleWithPlainSpaces) {
    struct Case {
        const char* locale;
        DateFormatter::Style date;
        DateFormatter::Style time;
        const char* expected;
    };
    using S = DateFormatter::Style;
    // Some locale data puts a narrow no-break space before PM; the expected text has an ordinary
    // one. With both styles None the result is empty.
    const Case cases[] = {
        {"en_US", S::None, S::Short, "2:07 PM"},
        {"de_DE", S::None, S::Short, "14:07"},
        {"en_US", S::Full, S::None, "Wednesday, March 5, 2014"},
        {"de_DE", S::Full, S::None, "Mittwoch, 5. März 2014"},
        {"en_US", S::Medium, S::None, "Mar 5, 2014"},
        {"en_US", S::None, S::None, ""},
    };
    for (const auto& c : cases) {
        DateFormatter formatter("", losAngeles(), Locale(c.locale));
        formatter.setDateStyle(c.date);
        formatter.setTimeStyle(c.time);
        EXPECT_EQ(formatter.format(kWinterAfternoon), c.expected) << c.locale;
    }
}

TEST(DateFormatterTest, ThePatternOrTheStylesWhicheverWasSetLast) {
    DateFormatter formatter("yyyy", losAngeles(), Locale("en_US"));
    formatter.setTimeStyle(DateFormatter::Style::Short);
    EXPECT_EQ(formatter.format(kWinterAfternoon), "2:07 PM");
    // The style has replaced "yyyy", and dateFormat now gives the pattern derived from it.
    EXPECT_EQ(formatter.dateFormat(), "h:mm a");

    // Setting a pattern also puts the time style back to None, as the last check shows.
    formatter.setDateFormat("yyyy");
    EXPECT_EQ(formatter.format(kWinterAfternoon), "2014");
    EXPECT_EQ(formatter.timeStyle(), DateFormatter::Style::None);
}

TEST(DateFormatterTest, ChangingZoneOrLocaleTakesEffect) {
    DateFormatter formatter("EEEE HH:mm", TimeZone::utc(), kPosix);
    EXPECT_EQ(formatter.format(kWinterAfternoon), "Wednesday 22:07");
    formatter.setTimeZone(losAngeles());
    EXPECT_EQ(formatter.format(kWinterAfternoon), "Wednesday 14:07");
    formatter.setLocale(Locale("fr_FR"));
    EXPECT_EQ(formatter.format(kWinterAfternoon), "mercredi 14:07");

    const DateFormatter copy = formatter;
    formatter.setDateFormat("yyyy");
    EXPECT_EQ(copy.format(kWinterAfternoon), "mercredi 14:07") << "copies are independent";
}

TEST(DateFormatterTest, DefaultsToTheDeviceZone) {
    // The device zone is pinned just while the formatter is built. The guard removes the pin when
    // the lambda returns, so the checks below prove that the zone was taken at construction and
    // not looked up on each call.
    const DateFormatter formatter = [] {
        TimeZone::setDeviceForTests(losAngeles());
        fnd::ScopeGuard unpin([] { TimeZone::setDeviceForTests(std::nullopt); });
        return DateFormatter("HH:mm");
    }();
    EXPECT_EQ(formatter.timeZone(), losAngeles());
    EXPECT_EQ(formatter.format(kWinterAfternoon), "14:07");
}

TEST(DateFormatterTest, NamesMonthsAndWeekdays) {
    const DateFormatter english("", TimeZone::utc(), Locale("en_US"));
    const auto months = english.monthSymbols();
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front(), "January");
    EXPECT_EQ(months.back(), "December");
    EXPECT_EQ(english.shortMonthSymbols().at(2), "Mar");
    EXPECT_EQ(english.weekdaySymbols(), (std::vector<std::string>{"Sunday", "Monday", "Tuesday", "Wednesday",
                                                                  "Thursday", "Friday", "Saturday"}));
    EXPECT_EQ(english.shortWeekdaySymbols().front(), "Sun");

    const DateFormatter german("", TimeZone::utc(), Locale("de_DE"));
    EXPECT_EQ(german.monthSymbols().at(2), "März");
}

TEST(DateFormatterTest, SkeletonTellsTwelveFromTwentyFourHourClocks) {
    // The skeleton letter j asks for the locale's preferred hour form; an 'a' in the resulting
    // pattern is the AM/PM marker, which a 24-hour clock lacks.
    EXPECT_NE(DateFormatter::patternFromSkeleton("j", Locale("en_US")).find('a'), std::string::npos);
    EXPECT_EQ(DateFormatter::patternFromSkeleton("j", Locale("de_DE")).find('a'), std::string::npos);
}

} // namespace
