#include "tools/standin-server/TideModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/standin-server/SeededRandom.h"
#include "tools/standin-server/SpotData.h"

namespace standin {

namespace {

constexpr double kTideDegreesToRadians = 3.14159265358979323846 / 180.0;
// 2000-01-01 00:00 UTC: phases are given against it.
constexpr double kTideEpoch = 946684800.0;
// Extremes are looked for on this step, then refined; the shortest
// constituent period is about 12 hours, so no extreme is missed.
constexpr double kTideScanStepSeconds = 600.0;

// A smooth value in [0, 1] over the globe, with features a few hundred
// kilometres across, so that nearby stations see nearly the same tide.
double tideSmoothField(double latitude, double longitude, double a, double b) {
    const double value = std::sin(latitude * 0.09 + a) * std::cos(longitude * 0.07 + b) +
                         0.5 * std::sin((latitude + longitude) * 0.05 + a * b);
    return std::clamp((value + 1.5) / 3.0, 0.0, 1.0);
}

} // namespace

TideModel TideModel::forStation(const SpotRecord& station) {
    return forPosition(station.latitude(), station.longitude(), station.id);
}

TideModel TideModel::forPosition(double latitude, double longitude, unsigned long long seed) {
    TideModel model;
    // Semi-diurnal range from under a foot to over ten feet; diurnal
    // constituents strongest where the semi-diurnal ones are weak, as around
    // amphidromic points.
    const double semidiurnal = 0.3 + 4.2 * tideSmoothField(latitude, longitude, 0.7, 1.9);
    const double diurnal = 0.2 + 1.6 * (1.0 - tideSmoothField(latitude, longitude, 2.3, 0.4));
    const auto local = [seed](std::uint64_t salt, double spread) {
        return 1.0 + spread * SeededRandom::signedNoise(seed, salt);
    };
    // Phases advance along coasts: a few degrees per degree of latitude and
    // longitude, plus a few degrees of each station's own.
    const double base = latitude * 4.0 + longitude * 2.5;
    const auto phase = [&](double offset, std::uint64_t salt) {
        return std::fmod(base + offset + 6.0 * SeededRandom::signedNoise(seed, salt) + 720.0, 360.0);
    };
    model.constituents_ = {{
        {"M2", 28.9841042, semidiurnal * local(1, 0.08), phase(0.0, 11)},
        {"S2", 30.0000000, semidiurnal * 0.33 * local(2, 0.1), phase(35.0, 12)},
        {"N2", 28.4397295, semidiurnal * 0.19 * local(3, 0.1), phase(-20.0, 13)},
        {"K1", 15.0410686, diurnal * local(4, 0.1), phase(110.0, 14)},
        {"O1", 13.9430356, diurnal * 0.7 * local(5, 0.1), phase(95.0, 15)},
    }};
    double sum = 0.0;
    for (const auto& constituent : model.constituents_) {
        sum += constituent.amplitude;
    }
    // The datum is about the lowest low water, so levels read as positive
    // feet as tide tables give them.
    model.meanLevel_ = sum * 0.85;
    return model;
}

double TideModel::heightAt(double time) const {
    const double hours = (time - kTideEpoch) / 3600.0;
    double height = meanLevel_;
    for (const auto& constituent : constituents_) {
        height += constituent.amplitude *
                  std::cos((constituent.speed * hours - constituent.phase) * kTideDegreesToRadians);
    }
    return height;
}

double TideModel::slopeAt(double time) const {
    const double hours = (time - kTideEpoch) / 3600.0;
    double slope = 0.0;
    for (const auto& constituent : constituents_) {
        slope -= constituent.amplitude * constituent.speed *
                 std::sin((constituent.speed * hours - constituent.phase) * kTideDegreesToRadians);
    }
    return slope;
}

std::vector<TideEvent> TideModel::events(double from, double to) const {
    std::vector<TideEvent> found;
    double previousTime = from;
    double previousSlope = slopeAt(from);
    for (double time = from + kTideScanStepSeconds; time <= to + kTideScanStepSeconds;
         time += kTideScanStepSeconds) {
        const double slope = slopeAt(time);
        if ((previousSlope > 0.0) != (slope > 0.0)) {
            // The slope changes sign once inside the step: bisect to the minute.
            double low = previousTime;
            double high = time;
            while (high - low > 30.0) {
                const double middle = (low + high) / 2.0;
                if ((slopeAt(middle) > 0.0) == (previousSlope > 0.0)) {
                    low = middle;
                } else {
                    high = middle;
                }
            }
            const double moment = std::round((low + high) / 2.0 / 60.0) * 60.0;
            if (moment >= from && moment < to) {
                found.push_back({moment, heightAt(moment), previousSlope > 0.0});
            }
        }
        previousTime = time;
        previousSlope = slope;
    }
    return found;
}

double TideModel::lowestPossible() const {
    double sum = 0.0;
    for (const auto& constituent : constituents_) {
        sum += constituent.amplitude;
    }
    return meanLevel_ - sum;
}

double TideModel::highestPossible() const {
    double sum = 0.0;
    for (const auto& constituent : constituents_) {
        sum += constituent.amplitude;
    }
    return meanLevel_ + sum;
}

} // namespace standin
