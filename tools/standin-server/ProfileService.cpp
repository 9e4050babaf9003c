/*
 * Answers the requests about a user's profiles, the spots in them and the user's units. Most
 * handlers read their parameters first and then do their checks and changes in a callback given to
 * onAccount; those for one existing profile go through onNumberedProfile, which finds it first.
 * Checks come before changes, so a refused request leaves the account as it was. The unit tables
 * are filled in the constructor and afterwards just read, while ids for new profiles, entries,
 * spots and containers all come from the account store.
 */
#include "tools/standin-server/ProfileService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/ContainerService.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"

namespace standin {

namespace {

constexpr const char* kProfileServiceName = "profile";
constexpr const char* kDataFile = "units.json";
constexpr const char* kSuccessMessage = "OK";

// Words that are not units of their kind keep the fallback's word.
ProfileService::DefaultUnits unitsFrom(const nlohmann::json& entry,
                                       const ProfileService::DefaultUnits& fallback) {
    // Starting from a copy of the fallback lets an entry name just the units that differ.
    ProfileService::DefaultUnits units = fallback;
    if (std::string word = fnd::textForKey(entry, "units_distance"); Units::isDistanceWord(word)) {
        units.distance = word;
    }
    if (std::string word = fnd::textForKey(entry, "units_speed"); Units::isWindWord(word)) {
        units.speed = word;
    }
    if (std::string word = fnd::textForKey(entry, "units_temp"); Units::isTemperatureWord(word)) {
        units.temperature = word;
    }
    // Heights have two words, compared here directly rather than through a Units check.
    if (std::string word = fnd::textForKey(entry, "units_height"); word == "m" || word == "ft") {
        units.height = word;
    }
    return units;
}

// The two-letter country of "en-us", "de_CH" or "zh-Hant-TW"; empty when the
// code names a language only.
std::string countryOf(const std::string& localeCode) {
    std::string code = QueryValues::lowerCase(localeCode);
    std::replace(code.begin(), code.end(), '_', '-');
    // The last part decides, so a script in the middle is passed over: "zh-hant-tw" gives "tw".
    // For "zh-hant" the last part has four letters, and the length check below turns it into an
    // empty result.
    auto dash = code.rfind('-');
    if (dash == std::string::npos) {
        return {};
    }
    std::string country = code.substr(dash + 1);
    return country.size() == 2 ? country : std::string();
}

std::string trimmed(const std::string& text) {
    // Text of nothing but white space gives an empty string, which the callers treat as a missing
    // name. Once a first character is found, the search for the last one must succeed too.
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Names are compared without regard to case, so "Kite" and "kite" clash. `exceptProfile` leaves
// out the profile being renamed; callers that create a profile pass 0 because they have none to
// leave out.
bool nameTaken(const Account& account, const std::string& name, std::uint64_t exceptProfile) {
    std::string wanted = QueryValues::lowerCase(name);
    return std::any_of(account.profiles.begin(), account.profiles.end(), [&](const Profile& profile) {
        return profile.id != exceptProfile && QueryValues::lowerCase(profile.name) == wanted;
    });
}

Reply profileNotFound() {
    return Envelope::reply(Envelope::notFound, "Profile not found");
}

// Where the profile's spots are, for the centre and the bounds of its reply.
std::vector<std::pair<double, double>> profileSpotPositions(const Account& account, const Profile& profile,
                                                            const SpotCatalog& spots) {
    std::vector<std::pair<double, double>> positions;
    for (const FavoriteEntry& entry : profile.entries) {
        // A user's own spot has its position in the account, under the entry's favSpotId; any
        // other spot is looked up in the catalog by spotId. Entries whose spot is not found are
        // skipped, so the result can be shorter than the entry list, which spot_count still counts
        // in full.
        if (entry.isUserSpot()) {
            if (const UserSpot* own = account.userSpot(entry.favSpotId)) {
                positions.emplace_back(own->latitude, own->longitude);
            }
        } else if (const SpotRecord* spot = spots.find(entry.spotId)) {
            positions.emplace_back(spot->latitude(), spot->longitude());
        }
    }
    return positions;
}

nlohmann::json profileReplyJson(const Account& account, const Profile& profile, const SpotCatalog& spots) {
    nlohmann::json containers = nlohmann::json::array();
    std::size_t maps = 0;
    for (const SavedContainer& saved : profile.containers) {
        containers.push_back(ContainerService::serverForm(profile, saved));
        // Containers of type "Map" are counted here for map_count while they are converted.
        maps += saved.typeId == "Map" ? 1 : 0;
    }
    nlohmann::json json{{"profile_id", profile.id}, {"name", profile.name},
                        {"master", profile.master}, {"alerts_enabled", profile.alertsEnabled},
                        {"my_profile", true},       {"created_by", account.username},
                        {"description", ""},        {"spot_count", profile.entries.size()},
                        {"map_count", maps},        {"containers", std::move(containers)}};
    const auto positions = profileSpotPositions(account, profile, spots);
    // With no known position the six bounds and centre keys are left out. The check is also needed
    // because minmax_element on an empty list returns end iterators, which must not be
    // dereferenced.
    if (!positions.empty()) {
        auto [latMin, latMax] =
            std::minmax_element(positions.begin(), positions.end(),
                                [](const auto& a, const auto& b) { return a.first < b.first; });
        auto [lonMin, lonMax] =
            std::minmax_element(positions.begin(), positions.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
        json["lat_min"] = latMin->first;
        json["lat_max"] = latMax->first;
        json["lon_min"] = lonMin->second;
        json["lon_max"] = lonMax->second;
        // The centre is the middle of the bounds, not the mean of the spots: latitudes 10, 11 and
        // 20 give 15.
        json["lat_center"] = (latMin->first + latMax->first) / 2.0;
        json["lon_center"] = (lonMin->second + lonMax->second) / 2.0;
    }
    return json;
}

std::string defaultUserSpotName(double latitude, double longitude) {
    // Four decimals are kept: 52.123456 becomes 521234.56, rounds to 521235 and gives 52.1235.
    auto rounded = [](double degrees) { return fnd::shortestText(std::round(degrees * 10000.0) / 10000.0); };
    return "(" + rounded(latitude) + "," + rounded(longitude) + ")";
}

} // namespace

ProfileService::ProfileService(const DataSet& data, std::shared_ptr<const SpotCatalog> spots,
                               std::shared_ptr<AccountStore> accounts)
    : SignedInService(kProfileServiceName, std::move(spots), std::move(accounts)) {
    nlohmann::json table = data.load(kDataFile);
    // Without a usable table both unit members keep their initial values, and the service still
    // starts.
    if (!table.is_object()) {
        return;
    }
    // The default entry must be read before the countries, since each country takes the units it
    // does not name from fallbackUnits_.
    if (const nlohmann::json* fallback = fnd::member(table, "default")) {
        fallbackUnits_ = unitsFrom(*fallback, fallbackUnits_);
    }
    if (const nlohmann::json* countries = fnd::member(table, "countries");
        countries && countries->is_object()) {
        for (const auto& [country, entry] : countries->items()) {
            // Keys are stored in lower case because countryOf returns lower case; a table key "US"
            // is then found for "en-US".
            countryUnits_[QueryValues::lowerCase(country)] = unitsFrom(entry, fallbackUnits_);
        }
    } else {
        fnd::Log::error(
            "standin: units.json has no \"countries\" object; every locale gets the default units");
    }
}

ProfileService::~ProfileService() = default;

// addUserSpotToProfile has no route of its own; addSpotToProfile hands requests on to it.
void ProfileService::registerRoutes(Server& server) {
    route(server, "getDefaultSettings", &ProfileService::getDefaultSettings);
    route(server, "updateUserSettings", &ProfileService::updateUserSettings);
    route(server, "getProfiles", &ProfileService::getProfiles);
    route(server, "addProfile", &ProfileService::addProfile);
    route(server, "updateProfile", &ProfileService::updateProfile);
    route(server, "deleteProfile", &ProfileService::deleteProfile);
    route(server, "addSpotToProfile", &ProfileService::addSpotToProfile);
    route(server, "removeSpotFromProfile", &ProfileService::removeSpotFromProfile);
    route(server, "sortSpotsInProfile", &ProfileService::sortSpotsInProfile);
    route(server, "copyProfile", &ProfileService::copyProfile);
    route(server, "updateCustomSpot", &ProfileService::updateCustomSpot);
}

// "de_CH" is looked up as "ch". A country the table does not list gets fallbackUnits_.
ProfileService::DefaultUnits ProfileService::defaultUnitsFor(const std::string& localeCode) const {
    auto found = countryUnits_.find(countryOf(localeCode));
    return found == countryUnits_.end() ? fallbackUnits_ : found->second;
}

Reply ProfileService::getDefaultSettings(const Request& request) {
    DefaultUnits units = defaultUnitsFor(request.queryValue("code"));
    return Envelope::reply(Envelope::success, kSuccessMessage,
                           {{"units_distance", units.distance},
                            {"units_speed", units.speed},
                            {"units_temp", units.temperature},
                            {"units_height", units.height}});
}

Reply ProfileService::updateUserSettings(const Request& request) {
    std::string token = request.queryValue("tl_token");
    // An unknown token is refused before any unit is looked at. This handler works on the store by
    // token and does not go through onAccount.
    if (accounts().access(token) == AccountStore::Access::unknownToken) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    // Changes are made on a local copy that starts with the stored words, so a unit the request
    // does not mention keeps its value when the whole set is written back.
    UnitWords units = accounts().units(token).value_or(UnitWords{});
    // Each row ties a query key to the check for its words and, through a member pointer, to the
    // field it sets. A further unit needs just one more row in the list below.
    struct Setting {
        const char* key;
        bool (*accepts)(std::string_view);
        std::string UnitWords::*field;
    };
    for (const Setting& setting : {Setting{"units_temp", Units::isTemperatureWord, &UnitWords::temperature},
                                   Setting{"units_distance", Units::isDistanceWord, &UnitWords::distance},
                                   Setting{"units_speed", Units::isWindWord, &UnitWords::wind}}) {
        if (!request.hasQuery(setting.key)) {
            continue;
        }
        std::string word = request.queryValue(setting.key);
        // One bad word refuses the whole request. A valid units_temp followed by a bad units_speed
        // stores neither, because setUnits is called after the loop.
        if (!setting.accepts(word)) {
            return Envelope::reply(Envelope::invalidParameter,
                                   std::string("Unknown unit \"") + word + "\" for " + setting.key);
        }
        units.*setting.field = word;
    }
    accounts().setUnits(token, units);
    return Envelope::reply(Envelope::success, kSuccessMessage);
}

// Finds the profile that profile_id names and passes it to `change`, which runs only when the
// profile exists. The reference points into account.profiles, so a callback that adds or erases
// profiles must not use it afterwards.
Reply ProfileService::onNumberedProfile(const Request& request,
                                        const std::function<Reply(Account&, Profile&)>& change) {
    auto id = QueryValues::integer(request, "profile_id");
    return onAccount(request, [&](Account& account) {
        // The id is judged inside the callback, so an answer that onAccount gives by itself comes
        // before a complaint about the id. The sign must be checked before the cast below, which
        // would turn -1 into a huge unsigned id.
        if (!id || *id <= 0) {
            return Envelope::reply(Envelope::invalidParameter, "profile_id must name a profile");
        }
        Profile* profile = account.profile(static_cast<std::uint64_t>(*id));
        if (!profile) {
            return profileNotFound();
        }
        return change(account, *profile);
    });
}

Reply ProfileService::getProfiles(const Request& request) {
    // No profile_id, zero or a negative number all ask for the full list; a positive one picks a
    // single profile.
    auto wanted = QueryValues::integer(request, "profile_id").value_or(0);
    return onAccount(request, [&](Account& account) {
        // Pointers are collected so that the reply can be reordered without moving the profiles in
        // the account.
        std::vector<const Profile*> ordered;
        for (const Profile& profile : account.profiles) {
            if (wanted <= 0 || profile.id == static_cast<std::uint64_t>(wanted)) {
                ordered.push_back(&profile);
            }
        }
        if (ordered.empty()) {
            return profileNotFound();
        }
        // The master profile comes first and the rest keep their order: 5, 7 (master), 9 is sent
        // as 7, 5, 9.
        std::stable_partition(ordered.begin(), ordered.end(), [](const Profile* p) { return p->master; });
        nlohmann::json profiles = nlohmann::json::array();
        for (const Profile* profile : ordered) {
            profiles.push_back(profileReplyJson(account, *profile, spots()));
        }
        return Envelope::reply(Envelope::success, kSuccessMessage, {{"profiles", std::move(profiles)}});
    });
}

Reply ProfileService::addProfile(const Request& request) {
    std::string name = trimmed(request.queryValue("name"));
    return onAccount(request, [&](Account& account) {
        if (name.empty()) {
            return Envelope::reply(Envelope::invalidParameter, "A profile needs a name");
        }
        // Checked under onAccount together with the insertion, on the same account that receives
        // the new profile.
        if (nameTaken(account, name, 0)) {
            return Envelope::reply(Envelope::conflict, "A profile with that name exists");
        }
        // Just the id and the name are set; the other fields keep the defaults of Profile.
        Profile profile;
        profile.id = accounts().newId();
        profile.name = name;
        account.profiles.push_back(profile);
        return Envelope::reply(Envelope::success, kSuccessMessage, {{"profile_id", profile.id}});
    });
}

Reply ProfileService::updateProfile(const Request& request) {
    std::string name = trimmed(request.queryValue("name"));
    return onNumberedProfile(request, [&](Account& account, Profile& profile) {
        if (name.empty()) {
            return Envelope::reply(Envelope::invalidParameter, "A profile needs a name");
        }
        // Leaving out the profile's own id allows a change of case alone, such as "kite" to
        // "Kite", and makes sending the same name again succeed.
        if (nameTaken(account, name, profile.id)) {
            return Envelope::reply(Envelope::conflict, "A profile with that name exists");
        }
        profile.name = name;
        return Envelope::reply(Envelope::success, kSuccessMessage,
                               {{"profile_id", profile.id}, {"name", profile.name}});
    });
}

Reply ProfileService::deleteProfile(const Request& request) {
    return onNumberedProfile(request, [&](Account& account, Profile& profile) {
        // Refusing the master here also means that the profile which takes over the alerts below
        // cannot be the one just erased.
        if (profile.master) {
            return Envelope::reply(Envelope::conflict, "The master profile cannot be deleted");
        }
        // The id is copied first because `profile` refers into the list being changed. Once
        // remove_if shifts the elements, the reference no longer stands for the deleted profile.
        std::uint64_t removed = profile.id;
        account.profiles.erase(std::remove_if(account.profiles.begin(), account.profiles.end(),
                                              [removed](const Profile& p) { return p.id == removed; }),
                               account.profiles.end());
        // Alerts outlive their profile; they move to the master profile.
        std::uint64_t master = account.masterProfile() ? account.masterProfile()->id : 0;
        // Alerts of other profiles are left alone. Should the account have no master profile, the
        // moved alerts get profile id 0.
        for (AlertRule& alert : account.alerts) {
            if (alert.profileId == removed) {
                alert.profileId = master;
            }
        }
        return Envelope::reply(Envelope::success, kSuccessMessage);
    });
}

Reply ProfileService::addSpotToProfile(const Request& request) {
    auto spotId = QueryValues::integer(request, "spot_id");
    // A position without a spot_id asks for a spot of the user's own. When both are sent, spot_id
    // wins and the position is ignored.
    if (!request.hasQuery("spot_id") && request.hasQuery("lat")) {
        return addUserSpotToProfile(request);
    }
    return onAccount(request, [&](Account& account) {
        Profile* profile = requestedProfile(request, account);
        if (!profile) {
            return profileNotFound();
        }
        if (!spotId || *spotId <= 0) {
            return Envelope::reply(Envelope::invalidParameter, "spot_id must name a spot");
        }
        // The catalog is asked before anything is stored, so an id it does not know adds no entry.
        if (!spots().find(static_cast<std::uint64_t>(*spotId))) {
            return Envelope::reply(Envelope::notFound, "Spot not found");
        }
        auto wanted = static_cast<std::uint64_t>(*spotId);
        // Adding a station twice is not an error: the second request succeeds and returns the
        // fav_spot_id of the entry already there, so a client may repeat it without making a
        // duplicate.
        auto held = std::find_if(profile->entries.begin(), profile->entries.end(),
                                 [wanted](const FavoriteEntry& entry) { return entry.spotId == wanted; });
        if (held != profile->entries.end()) {
            return Envelope::reply(Envelope::success, "Spot already in profile",
                                   {{"profile_id", profile->id}, {"fav_spot_id", held->favSpotId}});
        }
        // An entry has two ids: a new one for its place in this profile, and the station's own.
        // Clients get the first back as fav_spot_id and can use it to sort or remove.
        FavoriteEntry entry{accounts().newId(), wanted};
        profile->entries.push_back(entry);
        return Envelope::reply(Envelope::success, kSuccessMessage,
                               {{"profile_id", profile->id}, {"fav_spot_id", entry.favSpotId}});
    });
}

Reply ProfileService::removeSpotFromProfile(const Request& request) {
    auto spotId = QueryValues::integer(request, "spot_id").value_or(0);
    auto favSpotId = QueryValues::integer(request, "fav_spot_id").value_or(0);
    return onAccount(request, [&](Account& account) {
        Profile* profile = requestedProfile(request, account);
        if (!profile) {
            return profileNotFound();
        }
        if (spotId <= 0 && favSpotId <= 0) {
            return Envelope::reply(Envelope::invalidParameter, "spot_id or fav_spot_id must name a spot");
        }
        // spot_id takes precedence when both ids are positive; fav_spot_id is then not compared at
        // all.
        auto matches = [&](const FavoriteEntry& entry) {
            return spotId > 0 ? entry.spotId == static_cast<std::uint64_t>(spotId)
                              : entry.favSpotId == static_cast<std::uint64_t>(favSpotId);
        };
        // remove_if moves the entries to keep to the front and returns the end of the list when
        // nothing matched. That comparison has to be made before erase, which changes the end.
        auto kept = std::remove_if(profile->entries.begin(), profile->entries.end(), matches);
        if (kept == profile->entries.end()) {
            return Envelope::reply(Envelope::notFound, "The spot is not in the profile");
        }
        profile->entries.erase(kept, profile->entries.end());
        return Envelope::reply(Envelope::success, kSuccessMessage);
    });
}

Reply ProfileService::sortSpotsInProfile(const Request& request) {
    auto order = QueryValues::integers(request.queryValue("fav_spot_id_list"));
    return onAccount(request, [&](Account& account) {
        Profile* profile = requestedProfile(request, account);
        if (!profile) {
            return profileNotFound();
        }
        // A list that cannot be read as numbers is refused before sorting, since the lambda below
        // dereferences `order`.
        if (!order) {
            return Envelope::reply(Envelope::invalidParameter, "fav_spot_id_list must be numbers");
        }
        // An entry's rank is its first place in the list; entries not listed share the rank one
        // past the last. With entries 11, 12, 13, 14 and the list 13, 11 the ranks are 1, 2, 0, 2,
        // giving 13, 11, 12, 14. The stable sort keeps 12 before 14, and listed ids that the
        // profile lacks have no effect.
        auto position = [&](const FavoriteEntry& entry) {
            auto found = std::find(order->begin(), order->end(), static_cast<std::int64_t>(entry.favSpotId));
            return found == order->end() ? order->size() : static_cast<std::size_t>(found - order->begin());
        };
        std::stable_sort(
            profile->entries.begin(), profile->entries.end(),
            [&](const FavoriteEntry& a, const FavoriteEntry& b) { return position(a) < position(b); });
        return Envelope::reply(Envelope::success, kSuccessMessage);
    });
}

Reply ProfileService::addUserSpotToProfile(const Request& request) {
    auto latitude = QueryValues::number(request, "lat");
    auto longitude = QueryValues::number(request, "lon");
    std::string name = trimmed(request.queryValue("name"));
    return onAccount(request, [&](Account& account) {
        Profile* profile = requestedProfile(request, account);
        if (!profile) {
            return profileNotFound();
        }
        // Both numbers must be present and in range; the limits themselves, 90 and 180 degrees
        // either way, are accepted.
        if (!latitude || !longitude || std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0) {
            return Envelope::reply(Envelope::invalidParameter, "lat and lon must be a position");
        }
        UserSpot spot;
        // One new id serves both the spot in the account and its entry in the profile.
        // profileSpotPositions finds the spot through that shared id, so the two must stay equal.
        spot.favSpotId = accounts().newId();
        // A name is optional here, unlike in updateCustomSpot; without one the spot is called
        // after its rounded position, as "(lat,lon)".
        spot.name = name.empty() ? defaultUserSpotName(*latitude, *longitude) : name;
        spot.latitude = *latitude;
        spot.longitude = *longitude;
        account.userSpots.push_back(spot);
        // The second value is the station id, 0 here because the spot is not in the catalog.
        profile->entries.push_back({spot.favSpotId, 0});
        return Envelope::reply(Envelope::success, kSuccessMessage,
                               {{"profile_id", profile->id}, {"fav_spot_id", spot.favSpotId}});
    });
}

Reply ProfileService::copyProfile(const Request& request) {
    std::string name = trimmed(request.queryValue("name"));
    return onNumberedProfile(request, [&](Account& account, Profile& original) {
        if (name.empty()) {
            return Envelope::reply(Envelope::invalidParameter, "A profile needs a name");
        }
        if (nameTaken(account, name, 0)) {
            return Envelope::reply(Envelope::conflict, "A profile with that name exists");
        }
        // Copies everything first, entries and containers included, then replaces what must
        // differ.
        Profile copy = original;
        copy.id = accounts().newId();
        copy.name = name;
        // Without this a copy of the master would be a second master, which deleteProfile would
        // refuse to delete.
        copy.master = false;
        // A user spot's entry is named by the spot itself; a station's entry
        // gets an id of its own in the copy.
        for (FavoriteEntry& entry : copy.entries) {
            if (!entry.isUserSpot()) {
                entry.favSpotId = accounts().newId();
            }
        }
        for (SavedContainer& saved : copy.containers) {
            // Containers get new ids so that the copy and the original do not share them.
            saved.id = accounts().newId();
        }
        // `original` lives in the list that grows here.
        account.profiles.push_back(std::move(copy));
        // The id is read from the list because `copy` has been moved from, and growing the list
        // may have left `original` dangling.
        return Envelope::reply(Envelope::success, kSuccessMessage,
                               {{"profile_id", account.profiles.back().id}});
    });
}

Reply ProfileService::updateCustomSpot(const Request& request) {
    auto favSpotId = QueryValues::integer(request, "fav_spot_id");
    std::string name = trimmed(request.queryValue("name"));
    return onAccount(request, [&](Account& account) {
        // A missing, zero or negative id gives a null spot and so the same answer as an unknown
        // one.
        UserSpot* spot =
            favSpotId && *favSpotId > 0 ? account.userSpot(static_cast<std::uint64_t>(*favSpotId)) : nullptr;
        if (!spot) {
            return Envelope::reply(Envelope::notFound, "No spot of the user's own has that fav_spot_id");
        }
        if (name.empty()) {
            return Envelope::reply(Envelope::invalidParameter, "A spot needs a name");
        }
        // The name is kept once, in the account's spot, and profile entries refer to it by id, so
        // a copied profile that holds the same spot sees the new name too. Names of spots, unlike
        // those of profiles, may repeat.
        spot->name = name;
        return Envelope::reply(Envelope::success, kSuccessMessage,
                               {{"fav_spot_id", spot->favSpotId}, {"name", spot->name}});
    });
}

} // namespace standin
