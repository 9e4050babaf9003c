#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/standin-server/Observation.h"
#include "tools/standin-server/SpotData.h"

namespace standin {

class AccountStore;
class SpotCatalog;
struct ForecastModelInfo;
struct Request;
struct UserSpot;

// What a graph, a gauge or a forecast is about: a spot of the catalogue, a
// user's own spot or a bare position, with the climate that gives its weather.
// Its readings are those the spot service reports for the same place.
struct WeatherPlace {
    // The catalogue spot, for a station's own readings; null for user spots
    // and positions, which show the model's values.
    const SpotRecord* spot = nullptr;
    std::uint64_t spotId = 0;
    std::uint64_t favSpotId = 0;
    std::string name;
    int type = SpotCodes::nowcastPoint;
    int status = SpotCodes::reporting;
    Climate climate;
    int utcOffsetHours = 0;
    bool hasWaves = false;

    double latitude() const { return climate.latitude; }
    double longitude() const { return climate.longitude; }

    static WeatherPlace ofSpot(const SpotRecord& spot);
    static WeatherPlace ofUserSpot(const UserSpot& spot, const SpotCatalog& catalog);
    static WeatherPlace atPosition(double latitude, double longitude, const SpotCatalog& catalog);
    // The climate that gives an area's weather at its middle: that of a spot
    // within a few kilometres, otherwise that of a forecast point there.
    static Climate climateNear(double latitude, double longitude, const SpotCatalog& catalog);

    // See WeatherModel::readingsBetween.
    std::vector<Observation> readings(double from, double to, double now, double step = 0.0) const;
    std::optional<Observation> latestReading(double now) const;
    // The forecast models that cover the place, finest first.
    std::vector<const ForecastModelInfo*> models() const;
};

// The place a request names: "spot_id", else "fav_spot_id" (a user spot or a
// profile entry of the session's account), else "lat" and "lon".
struct PlaceLookup {
    std::optional<WeatherPlace> place;
    // The envelope status when there is no place.
    int status = 0;
    std::string message;

    static PlaceLookup fromRequest(const Request& request, const SpotCatalog& catalog,
                                   const AccountStore& accounts);
};

} // namespace standin
