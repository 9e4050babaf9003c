#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace standin {

// What makes one place's weather its own: the weather model turns it and a
// moment into a reading, so readings never need storing.
struct Climate {
    double latitude = 0.0;
    double longitude = 0.0;
    std::uint64_t seed = 0;
    // Metres per second.
    double baseWind = 4.0;
    double breezeAmplitude = 3.0;
    // Local solar hour at which the sea breeze is strongest.
    double breezePeakHour = 15.0;
    // Degrees the wind comes from.
    double prevailingDirection = 270.0;
    double breezeDirection = 270.0;
    double gustFactor = 1.35;
    double lullFactor = 0.7;
    // Degrees Celsius added to the water temperature of the latitude.
    double waterOffset = 0.0;
};

// Spot type, status and provider codes as the client reads them.
struct SpotCodes {
    static constexpr int weatherStation = 1;
    static constexpr int tideStation = 10;
    static constexpr int nowcastPoint = 100;
    static constexpr int userSpot = 101;

    static constexpr int reporting = 1;
    static constexpr int inactive = 2;
    static constexpr int down = 4;
    static constexpr int late = 7;
};

struct SpotRecord {
    std::uint64_t id = 0;
    int type = SpotCodes::weatherStation;
    int provider = 1;
    int status = SpotCodes::reporting;
    std::string name;
    std::size_t region = 0;
    std::size_t place = 0;
    double rank = 0.0;
    Climate climate;
    bool hasWaterTemperature = false;
    bool hasWaves = false;
    bool hasPressure = true;
    // How often the station reports, and how long after the moment of a
    // reading it reaches the server.
    int reportMinutes = 5;
    int latencyMinutes = 2;
    // A late station's last reading is this old.
    double lateHours = 0.0;
    // The owner's note, HTML allowed; empty for none.
    std::string spotMessage;

    double latitude() const { return climate.latitude; }
    double longitude() const { return climate.longitude; }
};

// A town or landmark that spots are named after and that a search finds.
struct Place {
    std::string name;
    std::size_t region = 0;
    double latitude = 0.0;
    double longitude = 0.0;
};

// A stretch of coast or water with its own weather habits; a search by its
// name shows the whole region.
struct Region {
    std::string name;
    std::string country;
    double latitude = 0.0;
    double longitude = 0.0;
    double radiusKm = 0.0;
};

struct Provider {
    int id = 0;
    std::string name;
    // HTML allowed, as the client strips it.
    std::string sourceMessage;
};

} // namespace standin
