#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"
#include "tools/standin-server/Units.h"

namespace standin {

class AccountStore;
class DataSet;
class SpotCatalog;
struct Account;
struct Profile;

// The "profile" service: the default units of a locale, the units a session
// chooses, and the profiles of a signed-in account with their spots.
//
// Data file "units.json": "default" (the four unit words) and "countries"
// (country code in lower case to its four unit words). Profile methods need a
// signed-in session (guests keep their favourites on the device). A profile that the account does not
// have is status 11, a missing or malformed parameter 12, a name already in
// use or deleting the master profile 13.
class ProfileService : public SignedInService {
public:
    struct DefaultUnits {
        std::string distance = "km";
        std::string speed = "kph";
        std::string temperature = "c";
        std::string height = "m";
    };

    ProfileService(const DataSet& data, std::shared_ptr<const SpotCatalog> spots,
                   std::shared_ptr<AccountStore> accounts);
    ~ProfileService() override;

    void registerRoutes(Server& server) override;

    // The units of the country in a locale code ("en-us", "de_CH", "en_US");
    // a code without a known country gives the default.
    DefaultUnits defaultUnitsFor(const std::string& localeCode) const;

    // code: "units_distance", "units_speed", "units_temp", "units_height".
    Reply getDefaultSettings(const Request& request);
    // units_temp, units_distance, units_speed: kept for the session (and its
    // account) and used by the spot service when a request names no units.
    Reply updateUserSettings(const Request& request);

    // "profiles": [{"profile_id", "name", "master", "alerts_enabled",
    // "my_profile", "created_by", "description", "spot_count", "map_count",
    // the centre and bounds of its spots, "containers"}], the master profile
    // first; with a profile_id other than 0 only that profile. Containers in
    // the server form (options as JSON text, "container_name").
    Reply getProfiles(const Request& request);
    // name: answers the new "profile_id".
    Reply addProfile(const Request& request);
    // profile_id, name. The name is kept as it arrives after the one decoding
    // of the query, so a name the client escaped twice keeps one escaping.
    Reply updateProfile(const Request& request);
    Reply deleteProfile(const Request& request);
    // profile_id (the master profile when absent), spot_id, spot_types:
    // answers the entry's "fav_spot_id"; a spot already there stays once.
    // Without a spot_id, lat and lon (and an optional name) add a new spot of
    // the user's own (type 101) at that position.
    Reply addSpotToProfile(const Request& request);
    // profile_id, and spot_id or fav_spot_id.
    Reply removeSpotFromProfile(const Request& request);
    // profile_id, fav_spot_id_list: the listed entries first, in that order,
    // then the others as they were.
    Reply sortSpotsInProfile(const Request& request);
    // profile_id, name: a new profile with the same spots and saved
    // containers; answers its "profile_id".
    Reply copyProfile(const Request& request);
    // fav_spot_id, name: renames one of the user's own spots.
    Reply updateCustomSpot(const Request& request);

private:
    Reply addUserSpotToProfile(const Request& request);
    // Runs `change` on the profile that "profile_id" names, which a request
    // must give: here 0 or nothing does not mean the master profile.
    Reply onNumberedProfile(const Request& request, const std::function<Reply(Account&, Profile&)>& change);

    DefaultUnits fallbackUnits_;
    std::map<std::string, DefaultUnits> countryUnits_;
};

} // namespace standin
