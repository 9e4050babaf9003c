#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "StandinRest.h"
#include "platform/foundation/AppConfig.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace profile_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::rowsOf;
using standin_rest::statusOf;

class ProfileServiceTest : public standin_rest::SignedInTest {
protected:
    nlohmann::json profiles() { return asUser("profile", "getProfiles")["profiles"]; }

    // Compares names exactly, including case. No match gives a null JSON value, and reading a key
    // from that gives null again, so a check on a missing profile fails instead of throwing.
    nlohmann::json profileNamed(const std::string& name) {
        for (const auto& profile : profiles()) {
            if (profile["name"] == name) {
                return profile;
            }
        }
        return nullptr;
    }

    // Keeps the order of the rows, which the sorting test depends on.
    std::vector<std::uint64_t> spotIdsOf(std::uint64_t profileId) {
        std::vector<std::uint64_t> ids;
        auto reply = asUser("spot", "getSpotSetByProfile", {{"profile_id", std::to_string(profileId)}});
        for (const auto& row : rowsOf(reply)) {
            ids.push_back(row["spot_id"].get<std::uint64_t>());
        }
        return ids;
    }

    // Takes a station by its place in the catalog, so no station ids are written into the tests.
    // An index past the end throws.
    std::uint64_t stationId(std::size_t index) {
        const auto& spots = server().service<standin::SpotService>()->catalog().spots();
        return spots.at(index).id;
    }
};

TEST_F(ProfileServiceTest, DefaultUnitsFollowTheCountryOfTheLocale) {
    struct Case {
        const char* code;
        const char* distance;
        const char* speed;
        const char* temperature;
        const char* height;
    };
    // The country decides, not the language: Britain mixes miles with Celsius and metres, and
    // Australia measures speed in knots. Case, an underscore and a script part as in zh-Hant-TW
    // make no difference. A code without a usable country falls back to kilometres, kph, Celsius
    // and metres.
    for (const Case& test : {Case{"en-us", "mi", "mph", "f", "ft"}, Case{"en_US", "mi", "mph", "f", "ft"},
                             Case{"en-gb", "mi", "mph", "c", "m"}, Case{"de-ch", "km", "kph", "c", "m"},
                             Case{"en-au", "km", "kts", "c", "m"}, Case{"zh-Hant-TW", "km", "kph", "c", "m"},
                             Case{"fr", "km", "kph", "c", "m"}, Case{"", "km", "kph", "c", "m"},
                             Case{"not a locale", "km", "kph", "c", "m"}}) {
        SCOPED_TRACE(test.code);
        auto reply = asGuest("profile", "getDefaultSettings", {{"code", test.code}});
        EXPECT_EQ(statusOf(reply), Envelope::success);
        EXPECT_EQ(reply["units_distance"], test.distance);
        EXPECT_EQ(reply["units_speed"], test.speed);
        EXPECT_EQ(reply["units_temp"], test.temperature);
        EXPECT_EQ(reply["units_height"], test.height);
    }
}

TEST_F(ProfileServiceTest, ChosenUnitsBecomeTheSessionsDefaultForSpotSets) {
    // Carries no units, so the replies show the default of the session.
    Params where = {{"lat", "37.8"}, {"lon", "-122.45"}, {"search_dist", "20"}};
    auto saved = asGuest("profile", "updateUserSettings",
                         {{"units_temp", "c"}, {"units_distance", "km"}, {"units_speed", "kts"}});
    EXPECT_EQ(statusOf(saved), Envelope::success);
    auto reply = asGuest("spot", "getSpotSetByLatLon", where);
    EXPECT_EQ(reply["units_wind"], "kts");
    EXPECT_EQ(reply["units_temp"], "c");
    EXPECT_EQ(reply["units_distance"], "km");
    EXPECT_EQ(asGuest("spot", "getSpotSetByLatLon",
                      {{"lat", "37.8"}, {"lon", "-122.45"}, {"units_wind", "mps"}})["units_wind"],
              "mps")
        << "a request's own units come first";
    // The user's token is another session, and the guest's choice must not reach it.
    EXPECT_EQ(asUser("spot", "getSpotSetByLatLon", where)["units_wind"], "mph")
        << "other sessions keep theirs";

    auto refused = asGuest("profile", "updateUserSettings", {{"units_speed", "furlongs"}});
    EXPECT_EQ(statusOf(refused), Envelope::invalidParameter);
    // The refused unit must leave the earlier choice of knots in place.
    EXPECT_EQ(asGuest("spot", "getSpotSetByLatLon", where)["units_wind"], "kts");
    // The token has a plausible form but was not issued by the server.
    EXPECT_EQ(statusOf(withToken("0123456789abcdef0123456789abcdef", "profile", "updateUserSettings",
                                 {{"units_speed", "kts"}})),
              Envelope::invalidToken);
}

TEST_F(ProfileServiceTest, ProfilesAreCreatedRenamedAndDeleted) {
    auto listed = profiles();
    ASSERT_EQ(listed.size(), 2u);
    // Copies just the four compared keys, so further fields of a profile do not disturb the
    // comparison. A key that is missing becomes null and makes it fail.
    nlohmann::json master = nlohmann::json::object();
    for (const char* key : {"profile_id", "name", "master", "alerts_enabled"}) {
        master[key] = listed[0].value(key, nlohmann::json());
    }
    EXPECT_EQ(master, (nlohmann::json{{"profile_id", kMasterProfile},
                                      {"name", "Favorites"},
                                      {"master", true},
                                      {"alerts_enabled", true}}));

    auto added = asUser("profile", "addProfile", {{"name", "Weekend"}});
    ASSERT_EQ(statusOf(added), Envelope::success);
    std::uint64_t id = added["profile_id"].get<std::uint64_t>();
    EXPECT_EQ(profileNamed("Weekend")["profile_id"], id);
    EXPECT_EQ(profileNamed("Weekend")["master"], false);
    // Names clash regardless of case.
    EXPECT_EQ(statusOf(asUser("profile", "addProfile", {{"name", "WEEKEND"}})), Envelope::conflict);
    EXPECT_EQ(statusOf(asUser("profile", "addProfile", {{"name", "  "}})), Envelope::invalidParameter);

    // The client escapes a new name once more before the whole query is
    // escaped, so "Week end" arrives as "Week%2520end".
    auto client = standin_rest::clientFor(server().port());
    // The URL is put together by hand to control the escaping exactly. The server decodes %25 to a
    // percent sign once, so "Week%2520end" becomes "Week%20end" and must not be decoded again to a
    // space.
    auto renamed = client.Get("/krengine/rest/profile/updateProfile?tl_token=" + userToken() +
                              "&profile_id=" + std::to_string(id) + "&name=Week%2520end&format=json&v=1.3");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(statusOf(nlohmann::json::parse(renamed->body)), Envelope::success);
    EXPECT_FALSE(profileNamed("Week%20end").is_null()) << "kept as it is after one decoding";
    // Renaming is held to the same rule as adding: the account already has a "North Sea Trip".
    EXPECT_EQ(statusOf(asUser("profile", "updateProfile",
                              {{"profile_id", std::to_string(id)}, {"name", "north sea trip"}})),
              Envelope::conflict);

    // The master profile exists and belongs to the user but cannot be deleted, hence a conflict
    // and not notFound.
    EXPECT_EQ(statusOf(asUser("profile", "deleteProfile", {{"profile_id", std::to_string(kMasterProfile)}})),
              Envelope::conflict);
    EXPECT_EQ(statusOf(asUser("profile", "deleteProfile", {{"profile_id", std::to_string(id)}})),
              Envelope::success);
    EXPECT_EQ(profiles().size(), 2u);
    EXPECT_EQ(statusOf(asUser("profile", "deleteProfile", {{"profile_id", std::to_string(id)}})),
              Envelope::notFound);
    // Another user's profile is answered like one that does not exist.
    EXPECT_EQ(statusOf(asUser("profile", "updateProfile",
                              {{"profile_id", std::to_string(kOtherUsersProfile)}, {"name", "Mine now"}})),
              Envelope::notFound);
}

TEST_F(ProfileServiceTest, SpotsAreAddedOrderedAndRemoved) {
    std::uint64_t profile =
        asUser("profile", "addProfile", {{"name", "Trip"}})["profile_id"].get<std::uint64_t>();
    std::string profileId = std::to_string(profile);
    std::vector<std::uint64_t> favIds;
    for (std::size_t index : {100u, 200u, 300u}) {
        auto added = asUser(
            "profile", "addSpotToProfile",
            {{"profile_id", profileId}, {"spot_id", std::to_string(stationId(index))}, {"spot_types", "1"}});
        ASSERT_EQ(statusOf(added), Envelope::success);
        // The entry ids are collected in the order of adding, so favIds[1] belongs to station 200.
        // An entry's id is separate from the id of its station.
        favIds.push_back(added["fav_spot_id"].get<std::uint64_t>());
    }
    // Adding a station again succeeds and returns the entry it already has, without making a
    // second one.
    auto again = asUser("profile", "addSpotToProfile",
                        {{"profile_id", profileId}, {"spot_id", std::to_string(stationId(200))}});
    EXPECT_EQ(again["fav_spot_id"], favIds[1]) << "a spot is in a profile once";
    EXPECT_EQ(spotIdsOf(profile),
              (std::vector<std::uint64_t>{stationId(100), stationId(200), stationId(300)}));

    // Names the entries of stations 300 and 100 and leaves out 200, which therefore moves to the
    // end.
    asUser("profile", "sortSpotsInProfile",
           {{"profile_id", profileId},
            {"fav_spot_id_list", std::to_string(favIds[2]) + "," + std::to_string(favIds[0])}});
    EXPECT_EQ(spotIdsOf(profile),
              (std::vector<std::uint64_t>{stationId(300), stationId(100), stationId(200)}))
        << "listed entries first, the rest after in their order";

    EXPECT_EQ(statusOf(asUser("profile", "removeSpotFromProfile",
                              {{"profile_id", profileId}, {"spot_id", std::to_string(stationId(100))}})),
              Envelope::success);
    // A spot_id of 0 counts as not given, and the entry is found by its fav_spot_id. This one
    // removes station 300.
    EXPECT_EQ(statusOf(asUser(
                  "profile", "removeSpotFromProfile",
                  {{"profile_id", profileId}, {"spot_id", "0"}, {"fav_spot_id", std::to_string(favIds[2])}})),
              Envelope::success);
    EXPECT_EQ(spotIdsOf(profile), (std::vector<std::uint64_t>{stationId(200)}));
    // Station 100 was removed above, so a second removal finds nothing.
    EXPECT_EQ(statusOf(asUser("profile", "removeSpotFromProfile",
                              {{"profile_id", profileId}, {"spot_id", std::to_string(stationId(100))}})),
              Envelope::notFound);

    // Without a profile the spot goes to the master profile; a user spot is
    // removed by its favourite id.
    ASSERT_EQ(statusOf(asUser("profile", "addSpotToProfile", {{"spot_id", std::to_string(stationId(400))}})),
              Envelope::success);
    // Taken after the new station was added and before the user spot is removed, so the count
    // below must fall by exactly one.
    auto master = spotIdsOf(kMasterProfile);
    EXPECT_EQ(master.back(), stationId(400));
    EXPECT_EQ(statusOf(asUser("profile", "removeSpotFromProfile",
                              {{"profile_id", std::to_string(kMasterProfile)}, {"fav_spot_id", "9001"}})),
              Envelope::success);
    EXPECT_EQ(spotIdsOf(kMasterProfile).size(), master.size() - 1);

    struct Case {
        const char* name;
        Params params;
        int status;
    };
    // The second case gives a type but neither a station nor a position. The third names a real
    // station, so its refusal comes from the profile.
    for (const Case& test : {Case{"unknown spot", {{"spot_id", "999999999"}}, Envelope::notFound},
                             Case{"no spot", {{"spot_types", "101"}}, Envelope::invalidParameter},
                             Case{"another user's profile",
                                  {{"profile_id", std::to_string(kOtherUsersProfile)},
                                   {"spot_id", std::to_string(stationId(1))}},
                                  Envelope::notFound}}) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(statusOf(asUser("profile", "addSpotToProfile", test.params)), test.status);
    }
}

TEST_F(ProfileServiceTest, ProfilesAreCopiedWithTheirSpotsAndSavedMaps) {
    auto copied = asUser("profile", "copyProfile",
                         {{"profile_id", std::to_string(kMasterProfile)}, {"name", "Bay Copy"}});
    ASSERT_EQ(statusOf(copied), Envelope::success);
    const auto copy = profileNamed("Bay Copy");
    EXPECT_EQ(copy["profile_id"], copied["profile_id"]);
    EXPECT_EQ(copy["master"], false);
    // The copy must hold the same stations in the same order as its source.
    EXPECT_EQ(spotIdsOf(copied["profile_id"].get<std::uint64_t>()), spotIdsOf(kMasterProfile));
    ASSERT_EQ(copy["containers"].size(), 2u);
    EXPECT_EQ(copy["containers"][0]["container_name"], "Bay Area Radar");
    EXPECT_NE(copy["containers"][0]["container_id"], 8001) << "the copy's containers are its own";
    // The copy has two containers, but just one of them counts as a map.
    EXPECT_EQ(copy["map_count"], 1);

    // A copy's name must be free as well, again regardless of case.
    EXPECT_EQ(statusOf(asUser("profile", "copyProfile", {{"profile_id", "502"}, {"name", "bay copy"}})),
              Envelope::conflict);
    EXPECT_EQ(statusOf(asUser("profile", "copyProfile", {{"profile_id", "601"}, {"name", "Theirs"}})),
              Envelope::notFound);

    // With a profile_id the list is cut down to that profile, and a profile of another user gives
    // notFound instead of an empty list.
    auto only = asUser("profile", "getProfiles", {{"profile_id", "502"}});
    ASSERT_EQ(only["profiles"].size(), 1u);
    EXPECT_EQ(only["profiles"][0]["name"], "North Sea Trip");
    EXPECT_EQ(statusOf(asUser("profile", "getProfiles", {{"profile_id", "601"}})), Envelope::notFound);
}

TEST_F(ProfileServiceTest, UsersPlaceAndRenameSpotsOfTheirOwn) {
    // A position in place of a spot_id creates a spot of the user's own in the profile.
    auto placed = asUser("profile", "addSpotToProfile",
                         {{"lat", "37.1"}, {"lon", "-122.3"}, {"profile_id", "502"}, {"units_wind", "kts"}});
    ASSERT_EQ(statusOf(placed), Envelope::success);
    const std::string favSpotId = std::to_string(placed["fav_spot_id"].get<std::uint64_t>());
    auto rows = rowsOf(asUser("spot", "getSpotSetByProfile", {{"profile_id", "502"}}));
    // Profile 502 held two spots before, so the new one is the third row; the reads of rows[2]
    // depend on this count.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]["type"], 101);
    EXPECT_EQ(rows[2]["name"], "(37.1,-122.3)") << "named after its position when no name is given";

    ASSERT_EQ(
        statusOf(asUser("profile", "updateCustomSpot", {{"fav_spot_id", favSpotId}, {"name", "Pier 7"}})),
        Envelope::success);
    rows = rowsOf(asUser("spot", "getSpotSetByProfile", {{"profile_id", "502"}}));
    EXPECT_EQ(rows[2]["name"], "Pier 7");

    struct Case {
        const char* name;
        const char* method;
        Params params;
        int status;
    };
    const Case refused[] = {
        {"a station's entry is no spot of the user's own",
         "updateCustomSpot",
         {{"fav_spot_id", std::to_string(spotIdsOf(kMasterProfile)[0])}, {"name", "Mine"}},
         Envelope::notFound},
        {"an empty name",
         "updateCustomSpot",
         {{"fav_spot_id", "9001"}, {"name", " "}},
         Envelope::invalidParameter},
        {"a position off the globe",
         "addSpotToProfile",
         {{"lat", "91"}, {"lon", "0"}},
         Envelope::invalidParameter},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusOf(asUser("profile", c.method, c.params)), c.status);
    }
}

TEST_F(ProfileServiceTest, GuestsAndUnknownTokensHaveNoServerProfiles) {
    for (const char* method : {"getProfiles", "addProfile", "updateProfile", "deleteProfile",
                               "addSpotToProfile", "removeSpotFromProfile", "sortSpotsInProfile"}) {
        SCOPED_TRACE(method);
        // One set of parameters serves all the methods, so a refusal is not owed to a missing
        // profile, name or spot.
        Params params = {{"profile_id", std::to_string(kMasterProfile)}, {"name", "X"}, {"spot_id", "1001"}};
        // A guest has a valid session without an account and is told to sign in, while an empty
        // token is no session at all.
        EXPECT_EQ(statusOf(asGuest("profile", method, params)), Envelope::signInRequired);
        EXPECT_EQ(statusOf(withToken("", "profile", method, params)), Envelope::invalidToken);
    }
    EXPECT_EQ(profiles().size(), 2u) << "nothing changed the account";

    // Has to come last, since the profile count above is read with this very token.
    session().forgetToken(userToken());
    EXPECT_EQ(statusOf(asUser("profile", "getProfiles")), Envelope::invalidToken) << "a forgotten session";
}

TEST_F(ProfileServiceTest, CheckTokenAnswersTheSignedInAccount) {
    auto checked = asUser("session", "checkToken", {{"tl_apikey", fnd::AppConfig::apiKey()}});
    ASSERT_EQ(statusOf(checked), Envelope::success);
    const auto& user = checked["tl_user"];
    EXPECT_EQ(user["tl_username"], "tester");
    EXPECT_GT(user["access_level"].get<int>(), 0);
    EXPECT_EQ(user["active_profile_id"], kMasterProfile);
    // The flag is sent as the text "false", not as a JSON boolean.
    EXPECT_EQ(user["show_ads"], "false");

    // A guest's token passes the check too, but with access level 0, where the signed-in user has
    // more than 0.
    EXPECT_EQ(asGuest("session", "checkToken",
                      {{"tl_apikey", fnd::AppConfig::apiKey()}})["tl_user"]["access_level"],
              0);
    // Signing in needs both an issued token and a known account. Here the token is good and the
    // name is not; in the next check it is the other way round.
    EXPECT_FALSE(session().signIn(guestToken(), "nobody"));
    EXPECT_FALSE(session().signIn("0123456789abcdef0123456789abcdef", "tester"))
        << "only issued tokens sign in";
}

} // namespace profile_service_test
