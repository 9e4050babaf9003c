/*
 * Checks how SpotSet turns a reply in table form into Spot objects. Each test hands JSON text to
 * spotSetFrom, which parses it and builds the set directly, so no server or client is involved. In
 * the reply, data_names gives the column names once and data_values holds one array per row,
 * matched to the names by position. The tests pin what a field reads when its cell is null, when
 * its column is absent and when the row is too short, and that the order of rows survives.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"

namespace spot_set_test {

std::shared_ptr<SpotSet> spotSetFrom(const char* json) {
    return SpotSet::initWithDictionary(fnd::Value::parse(json));
}

TEST(SpotSetTest, NullInANumericColumnKeepsItsNullMark) {
    // One row in which spot_id alone has a value, so each other listed column shows what null
    // turns into for its type.
    const auto set = spotSetFrom(R"({
        "data_names": ["spot_id", "avg", "dir", "atemp", "fav_spot_id", "is_favorite", "name", "timestamp"],
        "data_values": [[17, null, null, null, null, null, null, null]]})");
    ASSERT_EQ(set->spots().size(), 1u);
    const Spot& spot = *set->spots()[0];
    EXPECT_EQ(spot.spot_id(), 17);
    // The null mark depends on the field's type: -9999.9 for floating-point fields, -9999 for
    // integers, false for flags and no value for text. Callers compare against these marks, so
    // changing one changes what the wind list shows.
    EXPECT_DOUBLE_EQ(spot.avg(), -9999.9) << "the wind list shows no wind value";
    EXPECT_EQ(spot.dir(), -9999) << "the wind list shows a dot instead of an arrow";
    EXPECT_DOUBLE_EQ(spot.atemp(), -9999.9);
    EXPECT_EQ(spot.fav_spot_id(), -9999);
    EXPECT_FALSE(spot.is_favorite());
    EXPECT_EQ(spot.name(), std::nullopt);
    EXPECT_FALSE(spot.status()) << "the row has no spot_status";
    // The column lull is not in data_names at all. Absent and null must stay distinguishable: 0.0
    // here against -9999.9 for avg above.
    EXPECT_DOUBLE_EQ(spot.lull(), 0.0) << "a missing column reads 0, not the null mark";
}

TEST(SpotSetTest, RowsBecomeSpotsInReplyOrderWhateverTheStatus) {
    struct Case {
        const char* name;
        const char* reply;
        // Expected ids in row order. {5, 3} would fail if the set sorted its spots, and {0}
        // belongs to the row ["X"], which fills name and leaves spot_id at the value of a missing
        // column.
        std::vector<std::int64_t> spotIds;
    };
    const Case cases[] = {
        {"two rows", R"({"data_names": ["spot_id"], "data_values": [[5], [3]]})", {5, 3}},
        {"rows of a failed reply are read too",
         R"({"status": {"status_code": 6, "status_message": "No data"},
             "data_names": ["spot_id"], "data_values": [[9]]})",
         {9}},
        {"values beyond the names are ignored",
         R"({"data_names": ["spot_id"], "data_values": [[4, 99, 98]]})",
         {4}},
        {"a short row lacks its last columns",
         R"({"data_names": ["name", "spot_id"], "data_values": [["X"]]})",
         {0}},
        {"names without rows", R"({"data_names": ["spot_id"], "data_values": []})", {}},
        {"rows without names", R"({"data_values": [[1]]})", {}},
        {"a table that is not one", R"({"data_names": "spot_id", "data_values": {"0": [1]}})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collecting the ids first lets one comparison check both the number of spots and their
        // order.
        std::vector<std::int64_t> ids;
        const auto set = spotSetFrom(c.reply);
        for (const auto& spot : set->spots()) {
            ids.push_back(spot->spot_id());
        }
        EXPECT_EQ(ids, c.spotIds);
    }
}

TEST(SpotSetTest, ReadsEveryColumnAndTheMetaData) {
    // The cells of the row stand in the order of data_names, so a column added here needs its
    // value at the same position. The last name, "unknown", has no field and must not disturb the
    // others.
    const auto set = spotSetFrom(R"({
        "status": {"status_code": 0, "status_message": "OK"},
        "search_lat": 37.8, "search_lon": -122.45, "accuracy": 3, "search_dist": 100, "spot_count": 42,
        "num_per_page": 25, "page": 2, "units_wind": "kts", "units_temp": "c", "units_distance": "km",
        "current_time_utc": "2014-03-05 12:00:00", "profile_name": "Favorites", "profile_id": 501,
        "data_names": ["spot_id", "name", "type", "distance", "lat", "lon", "provider", "region_id",
                       "is_favorite", "wind_alert_exists", "wind_alert_active", "timestamp", "avg", "lull",
                       "gust", "dir", "dir_text", "atemp", "wtemp", "spot_status", "spot_message",
                       "source_message", "rank", "fav_sort_order", "wave_height", "wave_period",
                       "current_time_local", "pres", "timezone", "fav_spot_id", "wind_desc", "unknown"],
        "data_values": [[1001, "Linvik Reef", 1, 2.5, 37.81, -122.46, 1, 3, true, 1, "0", "2014-03-05 03:55:00",
                         12.3, 8.1, 17.9, 270, "W", 14.2, 12.0, 7, "<b>note</b>", "Network", 87.5, 0, 2.1, 6,
                         "2014-03-05 04:00:00-08", 1012.4, "Etc/GMT+8", 0, "W 12 kts", "ignored"]]})");
    EXPECT_EQ(set->status()->statusCode(), 0);
    EXPECT_DOUBLE_EQ(set->search_lat(), 37.8);
    EXPECT_EQ(set->accuracy(), 3);
    EXPECT_EQ(set->spot_count(), 42);
    EXPECT_EQ(set->page(), 2);
    EXPECT_EQ(set->units_wind(), "kts");
    EXPECT_EQ(set->profile_name(), "Favorites");
    EXPECT_EQ(set->profile_id(), 501);
    EXPECT_EQ(set->center_lat(), std::nullopt) << "not read from the reply";
    ASSERT_EQ(set->spots().size(), 1u);
    const Spot& spot = *set->spots()[0];
    EXPECT_EQ(spot.name(), "Linvik Reef");
    EXPECT_DOUBLE_EQ(spot.distance(), 2.5);
    EXPECT_EQ(spot.region_id(), 3);
    // Flags arrive in three forms in this row: true for is_favorite, the number 1 for
    // wind_alert_exists and the text "0" for wind_alert_active, which must read as false.
    EXPECT_TRUE(spot.is_favorite());
    EXPECT_TRUE(spot.wind_alert_exists());
    EXPECT_FALSE(spot.wind_alert_active());
    EXPECT_DOUBLE_EQ(spot.gust(), 17.9);
    EXPECT_EQ(spot.dir_text(), "W");
    ASSERT_TRUE(spot.status());
    EXPECT_EQ(spot.status()->statusCode(), 7);
    // The row's status comes from its spot_status cell, 7, which brings no message with it, unlike
    // the "OK" of the reply's own status.
    EXPECT_EQ(spot.status()->statusMessage(), std::nullopt);
    EXPECT_EQ(spot.spot_message(), "<b>note</b>") << "messages are kept as sent";
    EXPECT_DOUBLE_EQ(spot.rank(), 87.5);
    EXPECT_DOUBLE_EQ(spot.pres(), 1012.4);
    EXPECT_EQ(spot.timezone(), "Etc/GMT+8");
    EXPECT_EQ(spot.wind_desc(), "W 12 kts");
}

} // namespace spot_set_test
