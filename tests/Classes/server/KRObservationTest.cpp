/*
 * Covers how a row of readings turns into a KRObservation, mostly by way of observationOfRow,
 * which supplies the units and a date parser. Most readings pass through as sent, pressure and
 * wave height are scaled, and pressure and waves are dropped at zero or below. A timestamp yields
 * a display text and, if it is long enough, a point in time. Other tests cover which fields make
 * an observation valid, the fill of the gauge, and the archive, which has to keep absent values
 * absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRObservation.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/TimeZone.h"
#include "support/app/ReportRecorder.h"

namespace {

// As the spot request makes it: in the device's locale, which also names
// the months of the display text.
std::shared_ptr<KRObservation> observationOfRow(const fnd::Value& row, std::string_view locale = "en_US") {
    // The parser is a local passed by pointer and is gone when this helper returns, so an
    // observation may use it only while it is being built.
    const fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc(), fnd::Locale(locale));
    return KRObservation::initWithObservationData(KRDataRow(row), "f", "mph", &parser);
}

TEST(KRObservationTest, ValuesStayAsSentExceptPressureAndWaves) {
    const fnd::Value row = {{"avg", 12},
                            {"lull", 8.5},
                            {"gust", "17"},
                            {"dir", 225},
                            {"dir_text", "SW"},
                            {"atemp", 61.2},
                            {"wtemp", 55},
                            {"pres", 1013.2},
                            {"wave_height", 10},
                            {"wave_period", 9},
                            {"wind_desc", "SW 12 mph"}};
    velmora::test::ReportRecorder recorder;
    const auto observation = observationOfRow(row);
    EXPECT_EQ(recorder.count(), 0u);
    // The row is read with the units f and mph, yet 12 stays 12 and 61.2 stays 61.2. The units in
    // the accessor names don't imply a conversion of what was sent.
    EXPECT_EQ(observation->averageInMPS(), 12.0);
    EXPECT_EQ(observation->lullInMPS(), 8.5);
    EXPECT_EQ(observation->gustInMPS(), 17.0);
    EXPECT_EQ(observation->directionInDegree(), 225.0);
    EXPECT_EQ(observation->directionString(), "SW");
    EXPECT_EQ(observation->airTemperatureInC(), 61.2);
    EXPECT_EQ(observation->waterTemperatureInC(), 55.0);
    // EXPECT_EQ compares exactly, so the expected values go through float as well: a wave height
    // of 10 gives 3.048f, which differs from 3.048 once widened to double.
    EXPECT_EQ(observation->pressureInPa(), static_cast<double>(1013.2f * 100.0f));
    EXPECT_EQ(observation->waveHeightInM(), static_cast<double>(3.048f));
    EXPECT_EQ(observation->wavePeriodInS(), 9.0);
    EXPECT_EQ(observation->windDescString(), "SW 12 mph");
    EXPECT_EQ(observation->timestamp(), std::nullopt);
    EXPECT_EQ(observation->timestampString(), std::nullopt);
}

TEST(KRObservationTest, PressureAndWavesCountOnlyAboveZero) {
    struct Case {
        fnd::Value sent;
        std::optional<double> pressure;
        std::optional<double> waveHeight;
        std::optional<double> wavePeriod;
    };
    // The same number is sent for all three fields. 5 becomes a pressure of 500, a height of 1.524
    // and a period of 5, while 0 and -3 leave all three empty just as null does. With 0.5 the
    // limit is shown to be zero and not one.
    const Case cases[] = {
        {5, 500.0, static_cast<double>(static_cast<float>(5 * 0.3048)), 5.0},
        {0.5, 50.0, static_cast<double>(static_cast<float>(0.5 * 0.3048)), 0.5},
        {0, std::nullopt, std::nullopt, std::nullopt},
        {-3, std::nullopt, std::nullopt, std::nullopt},
        {nullptr, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto observation =
            observationOfRow({{"pres", c.sent}, {"wave_height", c.sent}, {"wave_period", c.sent}});
        EXPECT_EQ(observation->pressureInPa(), c.pressure) << c.sent.dump();
        EXPECT_EQ(observation->waveHeightInM(), c.waveHeight) << c.sent.dump();
        EXPECT_EQ(observation->wavePeriodInS(), c.wavePeriod) << c.sent.dump();
    }
}

TEST(KRObservationTest, ADashIsNoDirectionText) {
    EXPECT_EQ(observationOfRow({{"dir_text", "-"}})->directionString(), std::nullopt);
    EXPECT_EQ(observationOfRow({{"dir_text", "NW"}})->directionString(), "NW");
    // Only a single dash is the placeholder; two dashes are kept as text.
    EXPECT_EQ(observationOfRow({{"dir_text", "--"}})->directionString(), "--");
}

TEST(KRObservationTest, TimestampLengthDecidesWhatIsRead) {
    struct Case {
        std::string sent;
        std::optional<std::string> text;
        // In seconds since 1970, UTC. The same wall clock at +05:30 comes 13.5 hours before the
        // one at -08, and at -09:30 it comes 1.5 hours after it, which is where the sums in the
        // table come from. 00:30:59 at +01 is 23:30:59 UTC on the day before.
        std::optional<double> time;
    };
    // 2014-03-05 22:07:00 UTC is 14:07 at -08.
    constexpr double kFivePastTwoPacific = 1394057220;
    // The wall clock takes 19 characters and is enough for the text, which shows it as sent
    // whatever the offset. The shortest entry with a time has 22, room for a sign and two digits
    // of offset. The ones with 20 (a Z) and 21 (a sign and one digit) keep their text but get no
    // time.
    const Case cases[] = {
        {"2014-03-05 14:07:00", "5 Mar 2:07pm", std::nullopt},
        {"2014-03-05 14:07:00-0", "5 Mar 2:07pm", std::nullopt},
        {"2014-03-05 14:07:00-08", "5 Mar 2:07pm", kFivePastTwoPacific},
        {"2014-03-05 14:07:00-0800", "5 Mar 2:07pm", kFivePastTwoPacific},
        // Half-hour zones keep their half hour.
        {"2014-03-05 14:07:00+0530", "5 Mar 2:07pm", kFivePastTwoPacific - 13.5 * 3600},
        {"2014-03-05 14:07:00+05:30", "5 Mar 2:07pm", kFivePastTwoPacific - 13.5 * 3600},
        {"2014-03-05 14:07:00-0930", "5 Mar 2:07pm", kFivePastTwoPacific + 1.5 * 3600},
        {"2014-03-05 00:30:59+01", "5 Mar 12:30am", 1393975859},
        {"2014-03-05 12:00:00Z", "5 Mar 12:00pm", std::nullopt},
        {"2014-13-05 14:07:00", std::nullopt, std::nullopt},
        {"yesterday afternoon", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto observation = observationOfRow({{"timestamp", c.sent}});
        // Input that is long enough but no date, such as month 13, leaves both values empty and
        // throws nothing.
        EXPECT_EQ(observation->timestampString(), c.text) << c.sent;
        EXPECT_EQ(observation->timestamp(), c.time) << c.sent;
    }
}

TEST(KRObservationTest, ATimestampShorterThanTheWallClockMakesTheRowFail) {
    // These have 18, 0 and 10 characters, all short of the 19 needed. The exception leaves the
    // initialiser, so the caller gets no observation at all, not one without a time.
    for (const char* sent : {"2014-03-05 14:07:0", "", "2014-03-05"}) {
        try {
            observationOfRow({{"timestamp", sent}});
            // ADD_FAILURE lets the loop go on to the next length, where FAIL would end the test.
            ADD_FAILURE() << "no failure for \"" << sent << "\"";
        } catch (const KRException& failure) {
            EXPECT_EQ(failure.name(), "OutOfRange");
        }
    }
    // Characters, not bytes: 19 letters with accents are long enough.
    EXPECT_NO_THROW(observationOfRow({{"timestamp", "ééééééééééééééééééé"}}));
}

TEST(KRObservationTest, MonthFollowsTheDeviceLocaleButTheMarkerStaysLowerCase) {
    // The month is written as each language has it, down to the small m of the French mars, while
    // pm is the same in all three.
    const std::pair<const char*, const char*> cases[] = {
        {"en_GB", "5 Mar 2:07pm"}, {"de_DE", "5 März 2:07pm"}, {"fr_FR", "5 mars 2:07pm"}};
    for (const auto& [locale, text] : cases) {
        EXPECT_EQ(observationOfRow({{"timestamp", "2014-03-05 14:07:00"}}, locale)->timestampString(), text)
            << locale;
    }
    // Without a parser the month comes from the current locale, and there is no time even though
    // an offset was sent. The lambda pins the locale just for the construction. The text is
    // checked after the guard has run, so it has to be made while the row is read and not when it
    // is asked for.
    const auto withoutParser = [] {
        fnd::Locale::setCurrentForTests("de_DE");
        fnd::ScopeGuard unpin([] { fnd::Locale::setCurrentForTests(""); });
        return KRObservation::initWithObservationData(
            KRDataRow(fnd::Value{{"timestamp", "2014-03-05 14:07:00-08"}}), std::nullopt, std::nullopt,
            nullptr);
    }();
    EXPECT_EQ(withoutParser->timestampString(), "5 März 2:07pm");
    EXPECT_EQ(withoutParser->timestamp(), std::nullopt);
}

TEST(KRObservationTest, WallClockTimesShowAsSentWhateverTheDevicesZone) {
    const auto observation = [] {
        // Going through this zone, 2:30 would have no valid equivalent and would have to move.
        // That the text still says 2:30am shows that the zone plays no part in it.
        fnd::TimeZone::setDeviceForTests(fnd::TimeZone::named("America/Los_Angeles"));
        fnd::ScopeGuard unpin([] { fnd::TimeZone::setDeviceForTests(std::nullopt); });
        // The clocks there jumped from 2:00 to 3:00 that morning.
        return observationOfRow({{"timestamp", "2014-03-09 02:30:00"}});
    }();
    EXPECT_EQ(observation->timestampString(), "9 Mar 2:30am");
}

TEST(KRObservationTest, PressureOrWavesAloneAreNoValidData) {
    struct Case {
        fnd::Value row;
        bool valid;
    };
    // One field on its own is enough, and what counts is that it was sent, not how large it is:
    // avg 0, dir 0 and an empty wind_desc are all valid. Values dropped on reading don't count, so
    // the lone dash and the unreadable timestamp leave the observation without data.
    const Case cases[] = {
        {fnd::Value::object(), false},
        {{{"pres", 1010}, {"wave_height", 3}, {"wave_period", 8}}, false},
        {{{"avg", 0}}, true},
        {{{"lull", 1}}, true},
        {{{"gust", 1}}, true},
        {{{"dir", 0}}, true},
        {{{"dir_text", "N"}}, true},
        {{{"dir_text", "-"}}, false},
        {{{"atemp", 1}}, true},
        {{{"wtemp", 1}}, true},
        {{{"wind_desc", ""}}, true},
        {{{"timestamp", "2014-03-05 14:07:00"}}, true},
        {{{"timestamp", "not a time, but long"}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(observationOfRow(c.row)->containsValidData(), c.valid) << c.row.dump();
    }
}

TEST(KRObservationTest, SpeedPercentageFillsATwentyUnitGauge) {
    // The fill is the value divided by 20 and kept between 0 and 1: 3 gives 0.15, 35 stops at 1
    // and -4 at 0. The observation is built from an empty row, so the result depends on the
    // argument alone.
    const std::pair<float, float> cases[] = {{0, 0}, {10, 0.5f}, {20, 1}, {35, 1}, {-4, 0}, {3, 0.15f}};
    const auto observation = observationOfRow(fnd::Value::object());
    for (const auto& [value, fill] : cases) {
        EXPECT_FLOAT_EQ(observation->calculateSpeedPercentageWith(value), fill) << value;
    }
}

TEST(KRObservationTest, ArchiveKeepsAllThirteenFieldsAndTheirAbsence) {
    // Twelve keys fill thirteen fields, because timestamp supplies both the time and its text.
    // With every field set, one that the archive left out would show up as missing below.
    const fnd::Value row = {{"timestamp", "2014-03-05 14:07:00-08"},
                            {"avg", 12},
                            {"lull", 8.5},
                            {"gust", 17},
                            {"dir", 225},
                            {"dir_text", "SW"},
                            {"atemp", 61.2},
                            {"wtemp", 55},
                            {"pres", 1013},
                            {"wave_height", 10},
                            {"wave_period", 9},
                            {"wind_desc", "SW 12 mph"}};
    const auto observation = observationOfRow(row);
    const auto copy = fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRObservation>(
        fnd::KeyedArchiver::archivedData(observation));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->timestamp(), observation->timestamp());
    EXPECT_EQ(copy->timestampString(), "5 Mar 2:07pm");
    EXPECT_EQ(copy->windDescString(), "SW 12 mph");
    EXPECT_EQ(copy->directionString(), "SW");
    EXPECT_EQ(copy->averageInMPS(), 12.0);
    EXPECT_EQ(copy->lullInMPS(), 8.5);
    EXPECT_EQ(copy->gustInMPS(), 17.0);
    EXPECT_EQ(copy->directionInDegree(), 225.0);
    EXPECT_EQ(copy->airTemperatureInC(), 61.2);
    EXPECT_EQ(copy->waterTemperatureInC(), 55.0);
    // Compared with the original and not with a literal, as scaled values have to survive the trip
    // through text exactly and not just to a few digits.
    EXPECT_EQ(copy->pressureInPa(), observation->pressureInPa());
    EXPECT_EQ(copy->waveHeightInM(), observation->waveHeightInM());
    EXPECT_EQ(copy->wavePeriodInS(), 9.0);

    // The reverse case: a zero that was sent comes back as zero, while fields that were not sent
    // come back empty. Absence must therefore not be archived as 0.
    const auto empty = fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRObservation>(
        fnd::KeyedArchiver::archivedData(observationOfRow({{"avg", 0}})));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->averageInMPS(), 0.0);
    EXPECT_EQ(empty->gustInMPS(), std::nullopt);
    EXPECT_EQ(empty->windDescString(), std::nullopt);
    EXPECT_EQ(empty->timestamp(), std::nullopt);
}

// A number beyond any reading is missing as it is read. An archive that
// holds one (written before the range was checked) reads it back as no
// value too, rather than as the number or 0.
TEST(KRObservationTest, NumbersBeyondAnyReadingAreMissingAlsoInAnArchive) {
    // 1e300 exceeds what a float can hold. 1e37 still fits, but not after the pressure is
    // multiplied by 100, as a float ends near 3.4e38. -3e9 would fit as well, so the accepted
    // range is narrower than that of float. avg keeps its 5: one bad number doesn't cost the row
    // its others.
    const auto observation = observationOfRow(
        {{"avg", 5}, {"atemp", 1e300}, {"pres", 1e37}, {"wave_height", 1e300}, {"gust", -3e9}});
    EXPECT_EQ(observation->averageInMPS(), 5.0);
    EXPECT_EQ(observation->airTemperatureInC(), std::nullopt);
    EXPECT_EQ(observation->pressureInPa(), std::nullopt);
    EXPECT_EQ(observation->waveHeightInM(), std::nullopt);
    EXPECT_EQ(observation->gustInMPS(), std::nullopt);

    // Reading already drops such a number, so an observation can't be made to archive one. The
    // test writes a plain 12.5 and then swaps the number in the archive's text.
    std::string archive = fnd::KeyedArchiver::archivedData(observationOfRow({{"avg", 5}, {"atemp", 12.5}}));
    const std::string stored = "\"Archiv_KRObservation_AirTemperature\":12.5";
    const auto at = archive.find(stored);
    // If the key or the way numbers are written changes, the test stops here and prints the
    // archive; replace would throw at npos.
    ASSERT_NE(at, std::string::npos) << archive;
    archive.replace(at, stored.size(), "\"Archiv_KRObservation_AirTemperature\":1e300");
    const auto copy = fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRObservation>(archive);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->averageInMPS(), 5.0);
    EXPECT_EQ(copy->airTemperatureInC(), std::nullopt);
}

} // namespace
