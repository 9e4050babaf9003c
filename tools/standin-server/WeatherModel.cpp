/*
 * Computes weather from smooth curves and seeded noise instead of storing any. conditions() yields
 * a full reading for a climate and a moment; the station path picks the report times, calls it,
 * and then resets the values the spot has no sensor for. Nowcast points and user spots go through
 * nowcast() instead, which works on whole hours. No state is kept between calls, so
 * latestReading() and readingsBetween() agree on a station's latest report because both take its
 * time from readingTime().
 */
#include "tools/standin-server/WeatherModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/standin-server/SeededRandom.h"

namespace standin {

namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Weather systems pass every few days.
constexpr double kSynopticPeriod = 4.3 * kDay;

// Keys that keep the noise of one quantity apart from another's.
enum NoiseChannel : std::uint64_t {
    // The numbers go into the noise key, so renumbering or reordering the channels changes the
    // weather of every climate.
    windNoise = 1,
    directionNoise,
    gustNoise,
    temperatureNoise,
    pressureNoise
};

// Noise that changes from hour to hour but not in jumps: it moves linearly
// between one value per hour.
double hourlyNoise(const Climate& climate, NoiseChannel channel, double epochSeconds) {
    double hours = epochSeconds / kHour;
    double hour = std::floor(hours);
    double fraction = hours - hour;
    std::uint64_t key = SeededRandom::mix(climate.seed, channel);
    // The step through a signed integer matters before 1970: a negative double has no defined
    // conversion to an unsigned type, while a negative integer wraps predictably.
    auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(hour));
    double from = SeededRandom::signedNoise(key, index);
    // The end value of one hour is the start value of the next, so the line has no jump at the
    // full hour. At half past, the result is the mean of the two.
    double to = SeededRandom::signedNoise(key, index + 1);
    return from + (to - from) * fraction;
}

double localSolarHour(const Climate& climate, double epochSeconds) {
    // The sun moves 15 degrees of longitude an hour: at 20:00 UTC and longitude -120 it is 20 - 8
    // = 12. This is solar time, independent of the whole-hour zone offset.
    double hour = std::fmod(epochSeconds / kHour + climate.longitude / 15.0, 24.0);
    return hour < 0 ? hour + 24.0 : hour;
}

// 0 at night, rising to 1 at the peak hour and back to 0 about five hours on
// either side.
double seaBreezeStrength(const Climate& climate, double epochSeconds) {
    double fromPeak = localSolarHour(climate, epochSeconds) - climate.breezePeakHour;
    // Takes the nearer way round midnight: hour 1 with a peak at 15 is -14 hours off, which
    // becomes 10. Without this the cosine below would turn positive again from 15 hours away and
    // give a second breeze at night.
    if (fromPeak > 12.0) {
        fromPeak -= 24.0;
    } else if (fromPeak < -12.0) {
        fromPeak += 24.0;
    }
    // The cosine reaches 0 five hours from the peak, and squaring it softens the start and end:
    // 2.5 hours away the strength is 0.5.
    double shape = std::cos(fromPeak * std::numbers::pi / 10.0);
    return shape > 0 ? shape * shape : 0.0;
}

// 1 on an average day, between about 0.6 and 1.4 as weather systems pass.
double synopticFactor(const Climate& climate, double epochSeconds) {
    // The last three digits of the seed shift the wave, so that different climates need not have
    // their windy days together.
    double phase = static_cast<double>(climate.seed % 1000) / 1000.0 * kTwoPi;
    return 1.0 + 0.4 * std::sin(kTwoPi * epochSeconds / kSynopticPeriod + phase);
}

// Warmest in midsummer of the spot's hemisphere.
double seasonalFactor(const Climate& climate, double epochSeconds, double lagDays) {
    // Epoch day 0 is 1 January, so the remainder by the mean year length is the day of the year to
    // within about a day.
    double dayOfYear = std::fmod(epochSeconds / kDay, 365.2425);
    // Peaks at 1 on day 200 plus the lag; a lag of 40 days moves the peak to day 240.
    double northern = std::cos(kTwoPi * (dayOfYear - 200.0 - lagDays) / 365.2425);
    return climate.latitude >= 0 ? northern : -northern;
}

double meanTemperature(double latitude) {
    // Flat at 27 degrees up to latitude 12, then cooler towards the poles: latitude 42 gives 27 -
    // 0.45 * 30 = 13.5.
    return 27.0 - 0.45 * std::max(0.0, std::fabs(latitude) - 12.0);
}

double seasonalSwing(double latitude) {
    return 0.16 * std::fabs(latitude);
}

// Turns from one direction towards another by `weight` (0 to 1), the short way
// round.
double blendDirections(double from, double to, double weight) {
    // Brings the difference into -180 to 180. From 350 to 10 it is (10 - 350 + 540) mod 360 - 180
    // = 20, a small turn through north instead of 340 degrees back.
    double turn = std::fmod(to - from + 540.0, 360.0) - 180.0;
    double blended = std::fmod(from + turn * std::clamp(weight, 0.0, 1.0), 360.0);
    return blended < 0 ? blended + 360.0 : blended;
}

double readingTime(const SpotRecord& spot, double now) {
    // A spot with 0 report minutes counts as reporting every minute, which also keeps the division
    // below from dividing by zero.
    double interval = std::max(1, spot.reportMinutes) * 60.0;
    double arrived = now - spot.latencyMinutes * 60.0;
    if (spot.status == SpotCodes::late) {
        arrived -= spot.lateHours * kHour;
    }
    // The delays are taken off before rounding down, so a late station's time still lies on its
    // report grid. At 14:07 with a latency of 3 minutes and reports every 5, 14:04 becomes 14:00.
    return std::floor(arrived / interval) * interval;
}

// Air temperature and pressure stay along with the water temperature.
void keepOnlyWaterSensors(Observation& reading) {
    reading.average.reset();
    reading.lull.reset();
    reading.gust.reset();
    reading.direction.reset();
    reading.waveHeight.reset();
    reading.wavePeriod.reset();
}

// Only removes values, so it can follow the other trimming steps without bringing back what they
// reset.
void dropMissingSensors(const SpotRecord& spot, Observation& reading) {
    if (!spot.hasWaterTemperature) {
        reading.waterTemperature.reset();
    }
    if (!spot.hasWaves) {
        reading.waveHeight.reset();
        reading.wavePeriod.reset();
    }
    if (!spot.hasPressure) {
        reading.pressure.reset();
    }
}

} // namespace

Observation WeatherModel::conditions(const Climate& climate, double epochSeconds) {
    double breeze = seaBreezeStrength(climate, epochSeconds);
    double synoptic = synopticFactor(climate, epochSeconds);
    double breezeWind = climate.breezeAmplitude * breeze;
    // The noise can outweigh a light wind, and a negative average would also break the power of
    // 1.5 used for the waves.
    double average = std::max(0.0, climate.baseWind * synoptic + breezeWind +
                                       1.3 * hourlyNoise(climate, windNoise, epochSeconds));

    Observation reading;
    reading.time = epochSeconds;
    reading.average = average;
    reading.lull = average * climate.lullFactor;
    reading.gust =
        average * climate.gustFactor + 0.8 * std::fabs(hourlyNoise(climate, gustNoise, epochSeconds));
    // Tells how much of the wind is sea breeze. The 0.5 keeps the divisor above zero in a calm.
    // With an average of 6 and a breeze of 4 the share is 4 / 10.5 = 0.38, so the direction turns
    // 0.76 of the way to the breeze's.
    double breezeShare = breezeWind / (average + breezeWind + 0.5);
    double direction =
        blendDirections(climate.prevailingDirection, climate.breezeDirection, 2.0 * breezeShare);
    direction += 15.0 * hourlyNoise(climate, directionNoise, epochSeconds);
    // The noise can carry the direction below 0 or past 360. Rounding comes before the wrap so
    // that 359.6 ends as 0 and not as 360.
    reading.direction = std::fmod(std::round(direction) + 360.0, 360.0);

    double localHour = localSolarHour(climate, epochSeconds);
    // Warmest at 15:00 solar time and coldest at 3:00, 3.5 degrees either side of the mean.
    double daily = 3.5 * std::cos((localHour - 15.0) * std::numbers::pi / 12.0);
    double mean = meanTemperature(climate.latitude);
    double swing = seasonalSwing(climate.latitude);
    reading.airTemperature = mean + swing * seasonalFactor(climate, epochSeconds, 0.0) + daily +
                             1.5 * hourlyNoise(climate, temperatureNoise, epochSeconds);
    // The water follows the season 40 days behind the air and with 0.6 of its swing, and never
    // falls below -1.5.
    reading.waterTemperature = std::max(
        -1.5, mean - 1.0 + 0.6 * swing * seasonalFactor(climate, epochSeconds, 40.0) + climate.waterOffset);
    // Lows bring the wind: pressure falls as the weather system freshens.
    reading.pressure =
        1013.0 - 25.0 * (synoptic - 1.0) + 2.0 * hourlyNoise(climate, pressureNoise, epochSeconds);
    // An average of 4 gives waves of 0.3 + 0.07 * 8 = 0.86 with a period of 7.
    reading.waveHeight = 0.3 + 0.07 * std::pow(average, 1.5);
    reading.wavePeriod = std::round(5.0 + 0.5 * average);
    return reading;
}

std::optional<Observation> WeatherModel::latestReading(const SpotRecord& spot, double now) {
    if (spot.status == SpotCodes::inactive || spot.status == SpotCodes::down) {
        return std::nullopt;
    }
    // These spots have no station, so report interval, latency and lateness play no part.
    if (spot.type == SpotCodes::nowcastPoint || spot.type == SpotCodes::userSpot) {
        Observation reading = nowcast(spot.climate, now);
        dropMissingSensors(spot, reading);
        return reading;
    }
    Observation reading = conditions(spot.climate, readingTime(spot, now));
    if (spot.type == SpotCodes::tideStation) {
        keepOnlyWaterSensors(reading);
    }
    dropMissingSensors(spot, reading);
    return reading;
}

std::vector<Observation> WeatherModel::readingsBetween(const SpotRecord& spot, double from, double to,
                                                       double now, double step) {
    std::vector<Observation> readings;
    if (spot.status == SpotCodes::inactive || spot.status == SpotCodes::down) {
        return readings;
    }
    if (spot.type == SpotCodes::nowcastPoint || spot.type == SpotCodes::userSpot) {
        readings = nowcastsBetween(spot.climate, from, to, now);
        for (Observation& reading : readings) {
            dropMissingSensors(spot, reading);
        }
        return readings;
    }
    const double interval = std::max(1, spot.reportMinutes) * 60.0;
    // Rounds the step up to whole report intervals: a step of 900 s with reports every 600 s gives
    // 1200 s, and a step of 0 gives 600 s.
    const double spacing = std::max(1.0, std::ceil(step / interval)) * interval;
    const double last = std::min(to, readingTime(spot, now));
    if (last < from) {
        return readings;
    }
    // Counted back from the latest reading, so that it is always among them.
    const auto count = static_cast<std::size_t>(std::floor((last - from) / spacing)) + 1;
    readings.reserve(count);
    // Counts down so that the oldest reading comes first and i = 0 gives `last` itself. With from
    // 0, last 3000 and spacing 1200 the count is 3 and the times are 600, 1800 and 3000.
    for (std::size_t i = count; i-- > 0;) {
        Observation reading = conditions(spot.climate, last - static_cast<double>(i) * spacing);
        if (spot.type == SpotCodes::tideStation) {
            keepOnlyWaterSensors(reading);
        }
        dropMissingSensors(spot, reading);
        readings.push_back(std::move(reading));
    }
    return readings;
}

std::vector<Observation> WeatherModel::nowcastsBetween(const Climate& climate, double from, double to,
                                                       double now) {
    std::vector<Observation> readings;
    const double last = std::min(to, std::floor(now / kHour) * kHour);
    // Starts at the first full hour not before `from`: 10:20 gives 11:00.
    for (double time = std::ceil(from / kHour) * kHour; time <= last; time += kHour) {
        readings.push_back(nowcast(climate, time));
    }
    return readings;
}

Observation WeatherModel::nowcast(const Climate& climate, double now) {
    // Rounding to the hour leaves a full hour as it is, so nowcastsBetween() gets the same value
    // for the current hour as a direct call.
    Observation reading = conditions(climate, std::floor(now / kHour) * kHour);
    // Models give no lull and no water or wave values for a point.
    reading.lull.reset();
    reading.waterTemperature.reset();
    reading.waveHeight.reset();
    reading.wavePeriod.reset();
    return reading;
}

Climate WeatherModel::climateAt(double latitude, double longitude, std::uint64_t seed) {
    // All values are drawn in turn from one generator, so adding or moving a draw changes the ones
    // after it for every seed.
    SeededRandom random(SeededRandom::mix(seed, 0x5EED));
    Climate climate;
    climate.latitude = latitude;
    climate.longitude = longitude;
    climate.seed = seed;
    climate.baseWind = random.between(3.0, 6.0);
    climate.breezeAmplitude = random.between(2.0, 5.0);
    climate.breezePeakHour = random.between(13.5, 16.0);
    // Westerlies outside the tropics, trade winds from the east inside them.
    double prevailing = std::fabs(latitude) > 30.0 ? 250.0 : 80.0;
    climate.prevailingDirection = std::fmod(prevailing + random.between(-30.0, 30.0) + 360.0, 360.0);
    // The prevailing direction can be as low as 50, so a turn of -60 reaches -10; adding 360 first
    // makes that 350.
    climate.breezeDirection =
        std::fmod(climate.prevailingDirection + random.between(-60.0, 60.0) + 360.0, 360.0);
    return climate;
}

Climate WeatherModel::climateOfPosition(double latitude, double longitude) {
    // Shifting by 90 and 180 makes both parts non-negative, and rounding gives positions in the
    // same thousandth of a degree one seed. The longitude part is at most 360000, below the
    // multiplier, so two different rounded positions cannot share a seed.
    auto seed = static_cast<std::uint64_t>(std::llround((latitude + 90.0) * 1000.0)) * 1000003ULL +
                static_cast<std::uint64_t>(std::llround((longitude + 180.0) * 1000.0));
    return climateAt(latitude, longitude, seed);
}

Climate WeatherModel::climateOfUserSpot(std::uint64_t favSpotId, double latitude, double longitude) {
    // The position plays no part in the seed, so two favourites at the same point are seeded
    // separately.
    return climateAt(latitude, longitude, SeededRandom::mix(favSpotId, 101));
}

} // namespace standin
