/*
 * Asks the server for a profile's spots around a place and compares each with the given spot. The
 * result has three states: true or false from a usable answer, and none when the request failed,
 * so callers must not take none for false.
 */
#include "Classes/server/ProfileSpotLookup.h"

#include <algorithm>
#include <exception>

#include "Classes/server/KRSpot.h"
#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Tallomir.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

// Stations, tide stations, points of the map and the user's own spots.
constexpr const char* kEveryFavouriteType = "1,10,100,101";

} // namespace

std::optional<bool> ProfileSpotLookup::holds(std::int64_t profileId, const KRSpot& spot) {
    try {
        const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        client->setSpotTypes(kEveryFavouriteType);
        const auto place = spot.coordinate();
        const auto set = client->getSpotSetByProfile(profileId, place.latitude, place.longitude);
        // A missing set or a status that is no answer says nothing about the spot; an answered but
        // empty list gives false.
        if (!set || !Tallomir::isAnswer(set->status())) {
            return std::nullopt;
        }
        return std::any_of(set->spots().begin(), set->spots().end(), [&](const auto& listed) {
            // Null entries are skipped. A negative id such as the null mark -9999 becomes 0, since
            // the cast alone would make it a huge unsigned id.
            return listed &&
                   spot.isSamePlace(static_cast<std::uint64_t>(std::max<std::int64_t>(0, listed->spot_id())),
                                    {listed->lat(), listed->lon()});
        });
    } catch (const std::exception& error) {
        fnd::Log::error(fnd::format("Reading the profile's spots failed: %@", error.what()));
        return std::nullopt;
    }
}
