#pragma once

#include <array>
#include <string>
#include <vector>

namespace standin {

struct SpotRecord;

// One high or low water.
struct TideEvent {
    // Seconds since 1970.
    double time = 0.0;
    // Feet above the station's datum.
    double height = 0.0;
    bool high = false;
};

// The water level of a tide station as a sum of the main tidal constituents
// (M2, S2, N2, K1, O1). Amplitudes and phases change smoothly with the
// position, with a little of each station's own, so that neighbouring
// stations agree roughly and tides differ along a coast as real ones do:
// mostly semi-diurnal, with a mixed or diurnal character where the diurnal
// amplitudes win.
class TideModel {
public:
    struct Constituent {
        const char* name = "";
        // Degrees per hour.
        double speed = 0.0;
        // Feet.
        double amplitude = 0.0;
        // Degrees, against the model's epoch.
        double phase = 0.0;
    };
    static constexpr std::size_t kConstituentCount = 5;

    static TideModel forStation(const SpotRecord& station);
    static TideModel forPosition(double latitude, double longitude, unsigned long long seed);

    // Feet above the datum at the moment (seconds since 1970).
    double heightAt(double time) const;
    // The highs and lows in [from, to), in time order.
    std::vector<TideEvent> events(double from, double to) const;
    // The lowest and highest level the constituents can reach.
    double lowestPossible() const;
    double highestPossible() const;

    const std::array<Constituent, kConstituentCount>& constituents() const { return constituents_; }
    double meanLevel() const { return meanLevel_; }

private:
    double slopeAt(double time) const;

    std::array<Constituent, kConstituentCount> constituents_{};
    double meanLevel_ = 0.0;
};

} // namespace standin
