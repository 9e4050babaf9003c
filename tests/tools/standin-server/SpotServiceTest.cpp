#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "StandinRest.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace spot_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::rowsOf;
using standin_rest::statusOf;

// Compared with the reply's "data_names" as a whole, so the order of the columns counts as much as
// their names.
const std::vector<std::string> kColumns = {"spot_id",
                                           "fav_spot_id",
                                           "name",
                                           "source_message",
                                           "status_message",
                                           "spot_message",
                                           "type",
                                           "lat",
                                           "lon",
                                           "fav_sort_order",
                                           "spot_rank",
                                           "distance",
                                           "provider",
                                           "spot_status",
                                           "is_favorite",
                                           "timestamp",
                                           "avg",
                                           "lull",
                                           "gust",
                                           "dir",
                                           "dir_text",
                                           "atemp",
                                           "wtemp",
                                           "pres",
                                           "wave_height",
                                           "wave_period",
                                           "wind_desc",
                                           "rank"};

// Around San Francisco Bay.
const Params kBayBox = {
    {"lat_min", "37.3"}, {"lon_min", "-122.8"}, {"lat_max", "38.2"}, {"lon_max", "-121.9"}};

class SpotServiceTest : public standin_rest::SignedInTest {
protected:
    // Sends the request without a signed-in user, so the rows hold no own spots and no favourites.
    nlohmann::json spots(const std::string& method, Params params) { return asGuest("spot", method, params); }

    // The running service's own catalogue, so ids and positions read here are those its replies
    // use.
    const standin::SpotCatalog& catalog() { return server().service<standin::SpotService>()->catalog(); }

    // Works on its own copy, so shared lists such as kBayBox stay unchanged. It appends and does
    // not replace: a name present in both lists would be sent twice, so callers add only names the
    // first list lacks.
    static Params with(Params params, const Params& more) {
        params.insert(params.end(), more.begin(), more.end());
        return params;
    }
};

TEST_F(SpotServiceTest, ZoomLevelBoxAnswersTheColumnTableOfSpotsInsideIt) {
    auto reply =
        spots("getSpotSetByZoomLevel", with(kBayBox, {{"num_per_page", "7"}, {"units_wind", "kts"}}));
    ASSERT_EQ(statusOf(reply), Envelope::success);
    EXPECT_EQ(reply["data_names"], kColumns);
    for (const char* key : {"units_temp", "units_wind", "units_distance", "page", "num_per_page",
                            "current_time_local", "current_time_utc", "spot_count"}) {
        EXPECT_TRUE(reply.contains(key)) << key;
    }
    EXPECT_EQ(reply["units_wind"], "kts");
    EXPECT_EQ(reply["num_per_page"], 7);
    EXPECT_EQ(reply["current_time_utc"], "2014-03-05 12:00:00") << "the test clock";
    // The test clock's 12:00 UTC less eight hours is 04:00. On 5 March the Pacific coast still
    // keeps standard time, hence -08.
    EXPECT_EQ(reply["current_time_local"], "2014-03-05 04:00:00-08");

    auto rows = rowsOf(reply);
    ASSERT_EQ(rows.size(), 7u) << "a full page of the many spots in the bay";
    // "spot_count" covers all matches, not the rows of this page, so it must exceed the page size
    // of 7.
    EXPECT_GT(reply["spot_count"].get<int>(), 7);
    // Starts below zero so that a first row at distance 0 passes too.
    double previous = -1.0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row["name"].get<std::string>());
        EXPECT_GE(row["lat"].get<double>(), 37.3);
        EXPECT_LE(row["lat"].get<double>(), 38.2);
        EXPECT_GE(row["lon"].get<double>(), -122.8);
        EXPECT_LE(row["lon"].get<double>(), -121.9);
        EXPECT_NE(row["type"], 10) << "tide stations only when asked for";
        EXPECT_GE(row["distance"].get<double>(), previous) << "nearest the centre first";
        previous = row["distance"].get<double>();
        // Only reporting stations are held to carry a reading; other rows may lack one, and
        // reading a null cell as text would throw.
        if (row["spot_status"] == 1 && row["type"] == 1) {
            // The stamp looks like "2014-03-05 04:00:00-08": 19 characters of date and time and 3
            // of offset make 22, so substr(19) is the offset.
            std::string stamp = row["timestamp"].get<std::string>();
            EXPECT_EQ(stamp.size(), 22u);
            EXPECT_EQ(stamp.substr(19), "-08") << "Pacific stations keep Pacific time";
            EXPECT_TRUE(row["avg"].is_number() && row["dir_text"].is_string() &&
                        row["wind_desc"].is_string());
        }
    }
}

// Of each marker cell the map gets one spot: of the type named first in
// "spot_types" (the nowcast map names its points first, the other maps
// stations), the best ranked of them.
TEST_F(SpotServiceTest, LowZoomKeepsOneSpotOfEachMarkerCellOfTheTypeAskedForFirst) {
    // Both numbers must match the "zoom", "marker_w" and "marker_h" sent below, because the test
    // works out the cells again by itself.
    const double zoom = 7.0;
    const double marker = 60.0;
    for (const char* types : {"1,100,101", "100,101,1"}) {
        SCOPED_TRACE(types);
        // The large page keeps the full set in one reply; a cut-off set would give wrong winners
        // for some cells.
        Params everything = with(kBayBox, {{"num_per_page", "10000"}, {"spot_types", types}, {"nowcast", "1"}});
        auto all = rowsOf(spots("getSpotSetByZoomLevel", everything));
        auto thinned = rowsOf(spots("getSpotSetByZoomLevel",
                                    with(everything, {{"zoom", "7"}, {"marker_w", "60"}, {"marker_h", "60"}})));
        ASSERT_FALSE(thinned.empty());
        // Thinning has to drop more than two thirds: 20 markers need at least 61 spots behind
        // them.
        ASSERT_LT(thinned.size() * 3, all.size());

        // The commas around the list keep type 1 from being found inside 100. In ",100,101,1,"
        // type 100 is found at 0, 101 at 4 and 1 at 8, so a smaller position means an earlier
        // place in the request. A type not in the list gives npos, the largest value, and sorts
        // last.
        const std::string order = std::string(",") + types + ",";
        auto preference = [&](const nlohmann::json& row) {
            return order.find("," + std::to_string(row["type"].get<int>()) + ",");
        };
        // Divides the world point by the marker size and cuts off the fraction: an x of 1234 gives
        // 20.57 and so column 20, which runs from 1200 up to 1260.
        auto cellOf = [&](const nlohmann::json& row) {
            return std::make_pair(
                static_cast<long>(standin::GeoMath::worldPointX(row["lon"].get<double>(), zoom) / marker),
                static_cast<long>(standin::GeoMath::worldPointY(row["lat"].get<double>(), zoom) / marker));
        };
        // The best of each cell: first type, then highest rank.
        std::map<std::pair<long, long>, std::pair<std::size_t, double>> best;
        for (const auto& row : all) {
            // Pairs compare by type position first and then by rank. The rank is negated so that
            // the smaller pair is the better spot: rank 5 becomes -5 and beats -3.
            const std::pair<std::size_t, double> mine{preference(row), -row["spot_rank"].get<double>()};
            // emplace() leaves an existing entry alone and reports added as false; only then is
            // the new pair compared and, if smaller, put in its place.
            auto [at, added] = best.emplace(cellOf(row), mine);
            if (!added && mine < at->second) {
                at->second = mine;
            }
        }
        std::set<std::pair<long, long>> seen;
        std::size_t firstType = 0;
        for (const auto& row : thinned) {
            EXPECT_TRUE(seen.insert(cellOf(row)).second) << "two markers in one cell";
            const std::pair<std::size_t, double> mine{preference(row), -row["spot_rank"].get<double>()};
            // Compares type position and rank, not the spot id, so either of two equally good
            // spots in a cell is accepted.
            EXPECT_EQ(mine, best[cellOf(row)]) << row["name"];
            firstType += preference(row) == 0 ? 1 : 0;
        }
        EXPECT_EQ(seen.size(), best.size()) << "every occupied cell shows its spot";
        EXPECT_GT(firstType, 0u) << "the type asked for first shows where it is";
    }
}

TEST_F(SpotServiceTest, SpotTypesAndTheNowcastSwitchChooseWhatTheMapShows) {
    // "allowed" lists the types that may appear, not those that must: a guest has no spots of type
    // 101, yet it is allowed in three cases.
    struct Case {
        const char* name;
        Params params;
        std::set<int> allowed;
    };
    // In "nowcast off" type 100 is asked for in "spot_types" but "nowcast" is 0, and the switch
    // wins.
    for (const Case& test :
         {Case{"stations only", {{"spot_types", "1"}}, {1}}, Case{"tides only", {{"spot_types", "10"}}, {10}},
          Case{"nowcast off", {{"spot_types", "1,100,101"}, {"nowcast", "0"}}, {1, 101}},
          Case{"nowcast on", {{"spot_types", "100,101,1"}, {"nowcast", "1"}}, {1, 100, 101}}}) {
        SCOPED_TRACE(test.name);
        auto rows = rowsOf(
            spots("getSpotSetByZoomLevel", with(with(kBayBox, {{"num_per_page", "5000"}}), test.params)));
        ASSERT_FALSE(rows.empty());
        std::set<int> types;
        for (const auto& row : rows) {
            types.insert(row["type"].get<int>());
        }
        // std::includes() needs both ranges sorted, which std::set ensures. It tests for a subset,
        // so {1} passes against {1, 101}.
        EXPECT_TRUE(std::includes(test.allowed.begin(), test.allowed.end(), types.begin(), types.end()));
        // The subset test alone would pass with stations only, so nowcast points must be seen
        // wherever they are allowed.
        if (test.allowed.count(100) != 0) {
            EXPECT_EQ(types.count(100), 1u);
        }
    }
}

TEST_F(SpotServiceTest, SignedInUsersSeeTheirOwnSpotsAndFavouritesOnTheMap) {
    auto rows = rowsOf(asUser("spot", "getSpotSetByZoomLevel", with(kBayBox, {{"num_per_page", "10000"}})));
    std::set<std::string> userSpots;
    int favourites = 0;
    for (const auto& row : rows) {
        if (row["type"] == 101) {
            userSpots.insert(row["name"].get<std::string>());
            // An own spot has no catalogue id: "spot_id" is 0 and "fav_spot_id" identifies it.
            EXPECT_EQ(row["spot_id"], 0);
            EXPECT_TRUE(row["fav_spot_id"].is_number());
        }
        // The flag is 0 or 1, so the sum is the number of favourites.
        favourites += row["is_favorite"].get<int>();
    }
    EXPECT_EQ(userSpots, (std::set<std::string>{"Secret Reef", "Backyard Lake"}));
    EXPECT_GE(favourites, 4) << "two seeded stations in the bay and the two own spots";

    for (const auto& row :
         rowsOf(spots("getSpotSetByZoomLevel", with(kBayBox, {{"num_per_page", "10000"}})))) {
        EXPECT_NE(row["type"], 101);
        EXPECT_EQ(row["is_favorite"], 0);
    }
}

TEST_F(SpotServiceTest, TheSameReadingComesInTheUnitsAsked) {
    Params position = {{"lat", "37.8"}, {"lon", "-122.45"}, {"search_dist", "30"}, {"num_per_page", "50"}};
    auto metric =
        rowsOf(spots("getSpotSetByLatLon",
                     with(position, {{"units_wind", "kph"}, {"units_temp", "c"}, {"units_distance", "km"}})));
    auto imperial =
        rowsOf(spots("getSpotSetByLatLon",
                     with(position, {{"units_wind", "mph"}, {"units_temp", "f"}, {"units_distance", "mi"}})));
    auto knots = rowsOf(spots("getSpotSetByLatLon", with(position, {{"units_wind", "kts"}})));
    // The three requests differ only in units, so row i has to be the same spot in each reply; the
    // size checks keep the shared index within range.
    ASSERT_EQ(metric.size(), imperial.size());
    ASSERT_EQ(metric.size(), knots.size());
    int compared = 0;
    for (std::size_t i = 0; i < metric.size(); ++i) {
        ASSERT_EQ(metric[i]["spot_id"], imperial[i]["spot_id"]);
        EXPECT_NEAR(metric[i]["distance"].get<double>() / 1.609344, imperial[i]["distance"].get<double>(),
                    0.01);
        // The type is tested first because reading a null cell as a number would throw. Light
        // winds are left out as well: a text of plain "Calm" would hold no "km/h" for the check at
        // the end of the loop.
        if (!metric[i]["avg"].is_number() || metric[i]["avg"].get<double>() < 2.0) {
            continue;
        }
        ++compared;
        EXPECT_NEAR(metric[i]["avg"].get<double>() / 1.609344, imperial[i]["avg"].get<double>(), 0.1);
        // Dividing km/h by 3.6 gives metres per second, and 1.9438444 turns those into knots: 36
        // km/h is 10 m/s or 19.4 knots.
        EXPECT_NEAR(metric[i]["gust"].get<double>() / 3.6 * 1.9438444, knots[i]["gust"].get<double>(), 0.1);
        // Rounding to a tenth can be off by 0.05 °C, which is 0.09 °F, and the Fahrenheit value
        // adds up to 0.05 of its own. The sum of 0.14 fits within 0.15.
        EXPECT_NEAR(metric[i]["atemp"].get<double>() * 1.8 + 32.0, imperial[i]["atemp"].get<double>(), 0.15)
            << "both rounded to a tenth";
        EXPECT_EQ(metric[i]["pres"], imperial[i]["pres"]) << "pressure is always millibars";
        EXPECT_NE(metric[i]["wind_desc"].get<std::string>().find("km/h"), std::string::npos);
    }
    // Fails if nearly every row was skipped, in which case the loop would have proved little.
    EXPECT_GT(compared, 3);

    // With no units named the reply falls back to miles per hour, Fahrenheit and miles.
    auto unnamed = spots("getSpotSetByLatLon", position);
    EXPECT_EQ(unnamed["units_wind"], "mph");
    EXPECT_EQ(unnamed["units_temp"], "f");
    EXPECT_EQ(unnamed["units_distance"], "mi");
}

// A row's speeds and its text tell the same reading: the text's whole
// numbers are the row's values rounded as a list rounds them.
TEST_F(SpotServiceTest, TheWindTextSaysTheSpeedsTheRowCarries) {
    // An optional direction in capitals, the speed as group 1, a unit without a comma, and an
    // optional gust as group 2. "NW 12 mph, gusting 18" gives 12 and 18; "12 mph" leaves group 2
    // unmatched.
    const std::regex speeds(R"(^(?:[A-Z]+ )?([0-9]+) [^,]+(?:, gusting ([0-9]+))?$)");
    // Rounds halves upwards: 12.5 becomes "13" and 12.4 becomes "12".
    const auto whole = [](const nlohmann::json& value) {
        return std::to_string(static_cast<long>(std::floor(value.get<double>() + 0.5)));
    };
    int compared = 0;
    for (const char* unit : {"mph", "kts", "kph", "mps"}) {
        SCOPED_TRACE(unit);
        const Params everything = with(kBayBox, {{"num_per_page", "10000"}, {"units_wind", unit}});
        for (const auto& row : rowsOf(spots("getSpotSetByZoomLevel", everything))) {
            // Rows without a text have nothing to compare, and "Calm" names no speed, so the
            // pattern would not match it.
            if (!row["wind_desc"].is_string() || row["wind_desc"] == "Calm") {
                continue;
            }
            const std::string text = row["wind_desc"].get<std::string>();
            SCOPED_TRACE(text);
            std::smatch found;
            ASSERT_TRUE(std::regex_match(text, found, speeds));
            EXPECT_EQ(found[1].str(), whole(row["avg"]));
            // A text may leave the gust out, whatever the row's own gust cell holds; the two are
            // compared only when the text names one.
            if (found[2].matched) {
                EXPECT_EQ(found[2].str(), whole(row["gust"]));
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

TEST_F(SpotServiceTest, SearchFindsRegionsPlacesSpotsAndPositions) {
    // Fixed indices work because the generator repeats itself for the same description, so each
    // run picks the same place and spot.
    const standin::Place& place = catalog().places()[3];
    std::string placeShouted = place.name;
    std::transform(placeShouted.begin(), placeShouted.end(), placeShouted.begin(), ::toupper);
    const standin::SpotRecord& spot = catalog().spots()[1234];

    // "accuracy" tells what the text matched: 1 a region, 2 a place, 3 a spot's name or a typed
    // position. A search without a match answers 0.
    struct Case {
        std::string text;
        int accuracy;
        double latitude;
        double longitude;
    };
    for (const Case& test :
         {Case{"north sea", 1, 55.0, 3.5}, Case{placeShouted, 2, place.latitude, place.longitude},
          Case{spot.name, 3, spot.latitude(), spot.longitude()}, Case{"-33.9,151.25", 3, -33.9, 151.25}}) {
        SCOPED_TRACE(test.text);
        // The three types cover every kind the catalogue holds, so the spot picked above can
        // appear among the rows whatever its type.
        auto reply = spots("getSpotSetBySearch", {{"search", test.text},
                                                  {"search_dist", "40"},
                                                  {"num_per_page", "500"},
                                                  {"spot_types", "1,10,100"}});
        EXPECT_EQ(statusOf(reply), Envelope::success);
        EXPECT_EQ(reply["accuracy"], test.accuracy);
        // A region is checked only roughly, within 3 degrees of its middle, while places, spots
        // and typed positions must come back to 0.0001 of a degree.
        EXPECT_NEAR(reply["search_lat"].get<double>(), test.latitude, test.accuracy == 1 ? 3.0 : 1e-4);
        EXPECT_NEAR(reply["search_lon"].get<double>(), test.longitude, test.accuracy == 1 ? 3.0 : 1e-4);
        auto rows = rowsOf(reply);
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(reply["spot_count"].get<std::size_t>(), rows.size());
        // The radius is checked for the place and the typed position. Accuracy 3 does not tell a
        // position from a spot's name, so the comma in the text does.
        bool withinRadius = test.accuracy == 2 || test.text.find(',') != std::string::npos;
        if (withinRadius) {
            for (const auto& row : rows) {
                // "search_dist" is in kilometres while the row's distance comes in the default
                // miles: 40 km is 24.85 miles, and 0.01 allows for rounding.
                EXPECT_LE(row["distance"].get<double>(), 40.0 / 1.609344 + 0.01) << row["name"];
            }
        }
        if (test.text == spot.name) {
            EXPECT_EQ(rows.front()["spot_id"], spot.id) << "the spot itself is nearest its own position";
        }
    }

    auto nothing = spots("getSpotSetBySearch", {{"search", "Qxqxq Nowhere"}});
    EXPECT_EQ(statusOf(nothing), Envelope::noData);
    EXPECT_TRUE(nothing["data_values"].empty());
    EXPECT_EQ(nothing["spot_count"], 0);
    EXPECT_EQ(nothing["accuracy"], 0);
}

TEST_F(SpotServiceTest, LatLonAnswersNearestFirstAndTideStationsWhenAskedForThem) {
    Params near = {{"lat", "37.8"},
                   {"lon", "-122.45"},
                   {"search_dist", "50"},
                   {"units_distance", "km"},
                   {"num_per_page", "100"}};
    auto tides =
        rowsOf(spots("getSpotSetByLatLon", with(near, {{"spot_types", "10"}, {"sort", "distance"}})));
    ASSERT_GE(tides.size(), 2u);
    double previous = 0.0;
    for (const auto& row : tides) {
        EXPECT_EQ(row["type"], 10);
        EXPECT_GE(row["distance"].get<double>(), previous);
        EXPECT_LE(row["distance"].get<double>(), 50.0);
        // Tide stations carry a water temperature but no wind, so "avg" is null and not 0.
        EXPECT_TRUE(row["avg"].is_null() && row["wtemp"].is_number());
        previous = row["distance"].get<double>();
    }
    // The same request without "spot_types" leaves tide stations out, although the part above
    // found at least two in this circle.
    for (const auto& row : rowsOf(spots("getSpotSetByLatLon", near))) {
        EXPECT_NE(row["type"], 10);
    }

    // A latitude beyond 90, a longitude that is no number and a missing latitude are all refused
    // with the same status; none is replaced by a default position.
    for (const Params& outside :
         {Params{{"lat", "91"}, {"lon", "0"}}, Params{{"lat", "0"}, {"lon", "east"}}, Params{{"lon", "0"}}}) {
        auto refused = spots("getSpotSetByLatLon", outside);
        EXPECT_EQ(statusOf(refused), Envelope::invalidParameter);
        EXPECT_TRUE(refused["data_values"].empty());
    }
}

TEST_F(SpotServiceTest, ListAnswersSpotsFavouritesAndPressedPoints) {
    const standin::SpotRecord& first = catalog().spots()[10];
    const standin::SpotRecord& second = catalog().spots()[20];
    auto reply =
        asUser("spot", "getSpotSetByList",
               {{"spot_list", std::to_string(first.id) + "," + std::to_string(second.id) + ",999999999"},
                {"fav_spot_list", "9001"}});
    ASSERT_EQ(statusOf(reply), Envelope::success);
    auto rows = rowsOf(reply);
    // Four ids are sent and three rows come back: the unknown one drops out without failing the
    // request. Rows follow the order of the list, with the favourites after the spots.
    ASSERT_EQ(rows.size(), 3u) << "an unknown id is left out";
    EXPECT_EQ(rows[0]["spot_id"], first.id);
    EXPECT_EQ(rows[1]["spot_id"], second.id);
    EXPECT_EQ(rows[2]["fav_spot_id"], 9001);
    EXPECT_EQ(rows[2]["name"], "Secret Reef");
    EXPECT_EQ(rows[2]["type"], 101);

    // An entry with a colon is a position, latitude first, and not an id. It yields one row at
    // exactly that point, with a reading of its own.
    auto point = rowsOf(spots("getSpotSetByList", {{"spot_list", "37.75:-122.6"}, {"spot_types", "101"}}));
    ASSERT_EQ(point.size(), 1u);
    EXPECT_DOUBLE_EQ(point[0]["lat"].get<double>(), 37.75);
    EXPECT_DOUBLE_EQ(point[0]["lon"].get<double>(), -122.6);
    EXPECT_TRUE(point[0]["avg"].is_number() && point[0]["timestamp"].is_string());

    // A "0" and an empty list select nothing. The third case names an entry that the signed-in
    // user could read above, but this request comes from a guest.
    for (const Params& empty : {Params{{"spot_list", "0"}, {"fav_spot_list", ""}}, Params{{"spot_list", ""}},
                                Params{{"fav_spot_list", "9001"}}}) {
        auto nothing = spots("getSpotSetByList", empty);
        EXPECT_EQ(statusOf(nothing), Envelope::noData) << "a guest has no favourites on the server";
        EXPECT_TRUE(nothing["data_values"].empty());
    }
}

TEST_F(SpotServiceTest, ProfileSetsNeedASignedInOwner) {
    // Without a "profile_id" the master profile answers. The position is sent so that the rows can
    // carry the distance checked below.
    auto master = asUser("spot", "getSpotSetByProfile", {{"lat", "37.8"}, {"lon", "-122.4"}});
    ASSERT_EQ(statusOf(master), Envelope::success);
    EXPECT_EQ(master["profile_id"], kMasterProfile);
    EXPECT_EQ(master["profile_name"], "Favorites");
    EXPECT_EQ(master["profile_alerts_enabled"], true);
    auto rows = rowsOf(master);
    // Has to stop the test on failure, because rows[3] is read further down.
    ASSERT_EQ(rows.size(), 5u);
    std::set<std::uint64_t> favIds;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Sort numbers start at 0 and have no gaps, so each equals the row's index.
        EXPECT_EQ(rows[i]["fav_sort_order"], i) << "the user's order";
        EXPECT_EQ(rows[i]["is_favorite"], 1);
        EXPECT_TRUE(rows[i]["distance"].is_number());
        favIds.insert(rows[i]["fav_spot_id"].get<std::uint64_t>());
    }
    EXPECT_EQ(favIds.size(), rows.size()) << "every entry can be named for sorting and removing";
    EXPECT_EQ(rows[3]["type"], 101);
    EXPECT_EQ(rows[3]["spot_id"], 0);

    auto second = asUser("spot", "getSpotSetByProfile", {{"profile_id", "502"}});
    EXPECT_EQ(second["profile_name"], "North Sea Trip");
    EXPECT_EQ(second["profile_alerts_enabled"], false);
    EXPECT_EQ(rowsOf(second).size(), 2u);

    struct Case {
        const char* name;
        std::string token;
        std::string profile;
        int status;
    };
    // Another user's profile gives the same status as one that does not exist. A guest's valid
    // token and an unknown token are told apart: the first asks for a sign-in, the second is
    // invalid.
    for (const Case& test :
         {Case{"another user's profile", userToken(), std::to_string(kOtherUsersProfile), Envelope::notFound},
          Case{"no such profile", userToken(), "424242", Envelope::notFound},
          Case{"guest", guestToken(), "0", Envelope::signInRequired},
          Case{"unknown token", "0123456789abcdef0123456789abcdef", "0", Envelope::invalidToken}}) {
        SCOPED_TRACE(test.name);
        auto refused = withToken(test.token, "spot", "getSpotSetByProfile", {{"profile_id", test.profile}});
        EXPECT_EQ(statusOf(refused), test.status);
        EXPECT_TRUE(refused["data_values"].empty());
        // A refusal leaves the profile fields out altogether, so a client cannot take them for an
        // empty profile.
        EXPECT_FALSE(refused.contains("profile_id"));
    }
}

TEST_F(SpotServiceTest, ActiveAlertsFollowTheAlertsThatFireNow) {
    auto active = asUser("spot", "getSpotSetByActiveAlerts", {{"device_type_ids", "4"}});
    ASSERT_EQ(statusOf(active), Envelope::success);
    auto rows = rowsOf(active);
    ASSERT_EQ(rows.size(), 1u) << "the open alert fires, the storm alert does not";
    // The alert service's own list serves as the yardstick: its first alert must name the same
    // spot as the single row.
    auto alerts = asUser("alert", "getAlerts", {{"device_type_ids", "4"}});
    EXPECT_EQ(rows[0]["spot_id"], alerts["alerts"][0]["spot_id"]);

    EXPECT_EQ(statusOf(asUser("spot", "getSpotSetByActiveAlerts", {{"device_type_ids", "9"}})),
              Envelope::noData)
        << "no device of that type";
    // This changes the user's stored alert, so it has to come after the checks that expect it to
    // fire. With it disabled the same request finds no data.
    asUser("alert", "changeAlertStatus", {{"alert_id", "7001"}, {"enabled", "false"}});
    EXPECT_EQ(statusOf(asUser("spot", "getSpotSetByActiveAlerts", {{"device_type_ids", "4"}})),
              Envelope::noData);
    EXPECT_EQ(statusOf(asGuest("spot", "getSpotSetByActiveAlerts", {{"device_type_ids", "4"}})),
              Envelope::signInRequired);
}

TEST_F(SpotServiceTest, PagesSplitTheSameOrderedSet) {
    // Sorting by name gives the pages one order to cut from. The page of 20 is the yardstick: its
    // rows 0 to 9 must be page 1 and rows 10 to 19 page 2.
    Params base = {{"lat", "52.5"}, {"lon", "4.5"}, {"search_dist", "150"}, {"sort", "name"}};
    auto first = rowsOf(spots("getSpotSetByLatLon", with(base, {{"num_per_page", "10"}, {"page", "1"}})));
    auto second = rowsOf(spots("getSpotSetByLatLon", with(base, {{"num_per_page", "10"}, {"page", "2"}})));
    auto both = rowsOf(spots("getSpotSetByLatLon", with(base, {{"num_per_page", "20"}})));
    ASSERT_EQ(first.size(), 10u);
    ASSERT_EQ(second.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(first[i]["spot_id"], both[i]["spot_id"]);
        EXPECT_EQ(second[i]["spot_id"], both[10 + i]["spot_id"]);
    }
    // A strict comparison holds at the page break because catalogue names are unique even when
    // capitals are ignored; lower case matches the order of the sort.
    EXPECT_LT(standin::QueryValues::lowerCase(first.back()["name"].get<std::string>()),
              standin::QueryValues::lowerCase(second.front()["name"].get<std::string>()));
    ASSERT_EQ(both.size(), 20u);
    // A page past the end answers "no data", not an invalid parameter.
    auto beyond = spots("getSpotSetByLatLon", with(base, {{"page", "100000"}}));
    EXPECT_EQ(statusOf(beyond), Envelope::noData);
}

} // namespace spot_service_test
