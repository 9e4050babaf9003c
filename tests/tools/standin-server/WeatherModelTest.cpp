/*
 * Runs the weather model on a hand-made climate and station, without a server. Moments are passed
 * in as seconds since the epoch instead of being read from a clock, so the expected times can be
 * worked out by hand. The first test samples the climate itself, the second adds a station's type,
 * status and reporting delay, and the third checks how moments are written. Measurements are
 * optional values, and an empty one means that the station does not supply it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/standin-server/SpotData.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/WeatherModel.h"

namespace weather_model_test {

using standin::Climate;
using standin::SpotCodes;
using standin::SpotRecord;
using standin::WeatherModel;

// 2014-03-05 00:00:00 UTC.
constexpr double kMidnightUtc = 1393977600.0;
constexpr double kHour = 3600.0;

// The breeze is twice the base wind and peaks at 15:00, which sets it well apart from the night.
Climate seaBreezeCoast() {
    Climate climate;
    climate.latitude = 37.8;
    climate.longitude = 0.0; // local solar time is UTC
    climate.seed = 42;
    climate.baseWind = 3.0;
    climate.breezeAmplitude = 6.0;
    climate.breezePeakHour = 15.0;
    return climate;
}

// Tests vary type and status alone. The ten-minute interval, the two-minute latency and the five
// late hours are what the expected times below are worked out from.
SpotRecord stationWith(int type, int status) {
    SpotRecord spot;
    spot.id = 77;
    spot.type = type;
    spot.status = status;
    spot.climate = seaBreezeCoast();
    spot.reportMinutes = 10;
    spot.latencyMinutes = 2;
    spot.lateHours = 5.0;
    spot.hasWaterTemperature = true;
    spot.hasWaves = false;
    spot.hasPressure = true;
    return spot;
}

TEST(WeatherModelTest, SeaBreezeFillsInOnAfternoonsAndDiesAtNight) {
    double afternoon = 0.0;
    double night = 0.0;
    const int days = 14;
    // Averaging over two weeks evens out differences between single days. Longitude 0 lets 15:00
    // and 03:00 UTC stand for local afternoon and night.
    for (int day = 0; day < days; ++day) {
        double midnight = kMidnightUtc + day * 24 * kHour;
        afternoon += *WeatherModel::conditions(seaBreezeCoast(), midnight + 15 * kHour).average;
        night += *WeatherModel::conditions(seaBreezeCoast(), midnight + 3 * kHour).average;
    }
    // With an amplitude of 6, a threshold of 4 leaves room for variation.
    EXPECT_GT(afternoon / days - night / days, 4.0) << "the breeze adds about its amplitude at its peak";

    auto reading = WeatherModel::conditions(seaBreezeCoast(), kMidnightUtc + 15 * kHour);
    EXPECT_LE(*reading.lull, *reading.average);
    EXPECT_GE(*reading.gust, *reading.average);
    EXPECT_GE(*reading.direction, 0.0);
    EXPECT_LT(*reading.direction, 360.0);
    EXPECT_NEAR(*reading.pressure, 1013.0, 20.0);
}

TEST(WeatherModelTest, ReadingsFollowTheStationsReportingHabits) {
    // The moment is 14:37:12. Less two minutes of latency it is 14:35:12, which rounds down to the
    // 14:30 report; at 14:31 the newest would still be 14:20.
    double now = kMidnightUtc + 14 * kHour + 37 * 60 + 12;

    auto reporting =
        WeatherModel::latestReading(stationWith(SpotCodes::weatherStation, SpotCodes::reporting), now);
    ASSERT_TRUE(reporting);
    EXPECT_EQ(standin::TimeText::utc(reporting->time), "2014-03-05 14:30:00")
        << "the last 10-minute report that has arrived two minutes later";
    EXPECT_TRUE(reporting->average && reporting->waterTemperature && reporting->pressure);
    EXPECT_FALSE(reporting->waveHeight) << "no wave sensor";

    auto late = WeatherModel::latestReading(stationWith(SpotCodes::weatherStation, SpotCodes::late), now);
    ASSERT_TRUE(late);
    // Five hours back is 09:37:12, so the reading may be no newer than that.
    EXPECT_LE(late->time, now - 5 * kHour);

    // A silent station gives no reading at all, not one with empty fields.
    for (int silent : {SpotCodes::inactive, SpotCodes::down}) {
        EXPECT_FALSE(WeatherModel::latestReading(stationWith(SpotCodes::weatherStation, silent), now))
            << "status " << silent;
    }

    auto tide = WeatherModel::latestReading(stationWith(SpotCodes::tideStation, SpotCodes::reporting), now);
    ASSERT_TRUE(tide);
    EXPECT_FALSE(tide->average || tide->gust || tide->direction) << "tide gauges measure no wind";
    EXPECT_TRUE(tide->waterTemperature);

    auto nowcast =
        WeatherModel::latestReading(stationWith(SpotCodes::nowcastPoint, SpotCodes::reporting), now);
    ASSERT_TRUE(nowcast);
    EXPECT_EQ(standin::TimeText::utc(nowcast->time), "2014-03-05 14:00:00") << "the model's hour";
    EXPECT_TRUE(nowcast->average && nowcast->gust);
    // The type outweighs the sensor flags: this station has hasWaterTemperature set, yet a nowcast
    // carries no water temperature.
    EXPECT_FALSE(nowcast->lull || nowcast->waterTemperature);
}

TEST(WeatherModelTest, TimesAreWrittenInTheStationsZone) {
    struct Case {
        int offset;
        const char* expected;
    };
    // At 22:07 UTC an offset of +5 passes midnight into 6 March, while -8 and -12 stay on the 5th.
    double moment = kMidnightUtc + 22 * kHour + 7 * 60;
    for (const Case& test : {Case{-8, "2014-03-05 14:07:00-08"}, Case{0, "2014-03-05 22:07:00+00"},
                             Case{5, "2014-03-06 03:07:00+05"}, Case{-12, "2014-03-05 10:07:00-12"}}) {
        EXPECT_EQ(standin::TimeText::zoned(moment, test.offset), test.expected);
    }
    EXPECT_EQ(standin::TimeText::weekday(kMidnightUtc, 0), 3) << "5 March 2014 was a Wednesday";
    // One hour west, midnight is still 23:00 on Tuesday.
    EXPECT_EQ(standin::TimeText::weekday(kMidnightUtc, -1), 2);
}

} // namespace weather_model_test
