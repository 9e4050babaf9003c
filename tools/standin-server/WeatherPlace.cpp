/*
 * Resolves what a request asks about into a WeatherPlace and then answers for its weather.
 * PlaceLookup::fromRequest() tries the ways to name a place in a fixed order, and the first one
 * present decides, even when it fails. The result holds either a place or a status with a message.
 * Afterwards the `spot` pointer steers everything: set, the readings follow the station's reports;
 * null, they come from the model for the place's climate.
 */
#include "tools/standin-server/WeatherPlace.h"

#include <algorithm>
#include <cmath>

#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/WeatherModel.h"

namespace standin {

namespace {

// A place without a spot of its own has waves when the nearest spot within
// this distance has them.
constexpr double kWaveNeighbourKm = 50.0;
// A spot this close to an area's middle lends the area its climate.
constexpr double kSpotClimateRadiusKm = 3.0;

// The first spot that is not a tide station decides, even when it has no waves and one farther off
// does. This counts on within() listing the nearest spot first, as climateNear() does too.
bool nearWaves(double latitude, double longitude, const SpotCatalog& catalog) {
    for (const SpotCatalog::Found& found : catalog.within(latitude, longitude, kWaveNeighbourKm)) {
        if (found.spot->type != SpotCodes::tideStation) {
            return found.spot->hasWaves;
        }
    }
    return false;
}

// Leaves `place` empty, which is how a failed lookup is told from a successful one.
PlaceLookup placeProblem(int status, std::string message) {
    PlaceLookup lookup;
    lookup.status = status;
    lookup.message = std::move(message);
    return lookup;
}

PlaceLookup foundPlace(WeatherPlace place) {
    PlaceLookup lookup;
    lookup.place = std::move(place);
    return lookup;
}

PlaceLookup favouriteOf(std::uint64_t favSpotId, const Request& request, const SpotCatalog& catalog,
                        const AccountStore& accounts) {
    const std::string token = request.queryValue("tl_token");
    auto account = accounts.snapshot(token);
    if (!account) {
        // A missing account has two causes that the client must tell apart: a token the store does
        // not know, and one without a signed-in account.
        return accounts.access(token) == AccountStore::Access::unknownToken
                   ? placeProblem(Envelope::invalidToken, "Invalid token")
                   : placeProblem(Envelope::signInRequired, "Sign-in required");
    }
    // The user's own spots are searched before the profile entries, so they win if an id is in
    // both. The pointer leads into the account held above; ofUserSpot() takes over the values it
    // needs and leaves `spot` null.
    if (const UserSpot* userSpot = account->userSpot(favSpotId)) {
        return foundPlace(WeatherPlace::ofUserSpot(*userSpot, catalog));
    }
    for (const Profile& profile : account->profiles) {
        for (const FavoriteEntry& entry : profile.entries) {
            // An entry whose spot is no longer in the catalogue is passed over and the search goes
            // on; if no other entry fits, the answer is "not found".
            const SpotRecord* spot = entry.favSpotId == favSpotId ? catalog.find(entry.spotId) : nullptr;
            if (spot != nullptr) {
                WeatherPlace place = WeatherPlace::ofSpot(*spot);
                // ofSpot() knows only the catalogue and leaves this id at 0.
                place.favSpotId = favSpotId;
                return foundPlace(std::move(place));
            }
        }
    }
    return placeProblem(Envelope::notFound, "Favorite spot not found");
}

} // namespace

WeatherPlace WeatherPlace::ofSpot(const SpotRecord& spot) {
    WeatherPlace place;
    // Keeps the address and not a copy, so the record must outlive the place.
    place.spot = &spot;
    place.spotId = spot.id;
    place.name = spot.name;
    place.type = spot.type;
    place.status = spot.status;
    place.climate = spot.climate;
    place.utcOffsetHours = GeoMath::utcOffsetHours(spot.longitude());
    place.hasWaves = spot.hasWaves;
    return place;
}

WeatherPlace WeatherPlace::ofUserSpot(const UserSpot& spot, const SpotCatalog& catalog) {
    WeatherPlace place;
    place.favSpotId = spot.favSpotId;
    place.name = spot.name;
    // The status stays at its default, reporting, because no station stands behind the spot that
    // could be late or down.
    place.type = SpotCodes::userSpot;
    place.climate = WeatherModel::climateOfUserSpot(spot.favSpotId, spot.latitude, spot.longitude);
    place.utcOffsetHours = GeoMath::utcOffsetHours(spot.longitude);
    place.hasWaves = nearWaves(spot.latitude, spot.longitude, catalog);
    return place;
}

WeatherPlace WeatherPlace::atPosition(double latitude, double longitude, const SpotCatalog& catalog) {
    WeatherPlace place;
    place.name = "Forecast point";
    place.type = SpotCodes::nowcastPoint;
    // Seeded by the position alone, so asking again for the same point gives the same weather
    // without anything being stored.
    place.climate = WeatherModel::climateOfPosition(latitude, longitude);
    place.utcOffsetHours = GeoMath::utcOffsetHours(longitude);
    place.hasWaves = nearWaves(latitude, longitude, catalog);
    return place;
}

Climate WeatherPlace::climateNear(double latitude, double longitude, const SpotCatalog& catalog) {
    const auto near = catalog.within(latitude, longitude, kSpotClimateRadiusKm);
    // Within the radius the spot's climate is used as it is, with the spot's own coordinates and
    // not the ones passed in.
    return near.empty() ? WeatherModel::climateOfPosition(latitude, longitude) : near.front().spot->climate;
}

std::vector<Observation> WeatherPlace::readings(double from, double to, double now, double step) const {
    if (spot != nullptr) {
        return WeatherModel::readingsBetween(*spot, from, to, now, step);
    }
    // The model's values come hourly whatever the step, so `step` has an effect only for catalogue
    // spots.
    return WeatherModel::nowcastsBetween(climate, from, to, now);
}

std::optional<Observation> WeatherPlace::latestReading(double now) const {
    if (spot != nullptr) {
        return WeatherModel::latestReading(*spot, now);
    }
    // Always has a value, unlike the station path, which gives none for an inactive or down spot.
    return WeatherModel::nowcast(climate, now);
}

std::vector<const ForecastModelInfo*> WeatherPlace::models() const {
    return ForecastModel::modelsAt(latitude(), longitude(), hasWaves);
}

PlaceLookup PlaceLookup::fromRequest(const Request& request, const SpotCatalog& catalog,
                                     const AccountStore& accounts) {
    // An empty "spot_id=" counts as absent, so a client may send all the fields and fill in just
    // one kind.
    if (request.hasQuery("spot_id") && !request.queryValue("spot_id").empty()) {
        auto id = QueryValues::integer(request, "spot_id");
        // The sign is checked before the cast below, which would turn -1 into a huge unsigned id.
        if (!id || *id <= 0) {
            return placeProblem(Envelope::invalidParameter, "spot_id is not a spot id");
        }
        const SpotRecord* spot = catalog.find(static_cast<std::uint64_t>(*id));
        return spot != nullptr ? foundPlace(WeatherPlace::ofSpot(*spot))
                               : placeProblem(Envelope::notFound, "Spot not found");
    }
    if (request.hasQuery("fav_spot_id") && !request.queryValue("fav_spot_id").empty()) {
        auto id = QueryValues::integer(request, "fav_spot_id");
        if (!id || *id <= 0) {
            return placeProblem(Envelope::invalidParameter, "fav_spot_id is not a favorite id");
        }
        return favouriteOf(static_cast<std::uint64_t>(*id), request, catalog, accounts);
    }
    auto latitude = QueryValues::number(request, "lat");
    auto longitude = QueryValues::number(request, "lon");
    // Both coordinates are needed; one alone is answered like none at all.
    if (!latitude || !longitude) {
        return placeProblem(Envelope::invalidParameter, "spot_id, fav_spot_id or lat and lon are required");
    }
    // The limits themselves are allowed. climateOfPosition() adds 90 and 180 before it makes an
    // unsigned seed, so a latitude such as -91 must not reach it.
    if (std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0) {
        return placeProblem(Envelope::invalidParameter, "lat or lon out of range");
    }
    return foundPlace(WeatherPlace::atPosition(*latitude, *longitude, catalog));
}

} // namespace standin
