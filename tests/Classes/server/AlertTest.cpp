/*
 * Checks an Alert in both directions: read from a server reply, and written out as the query
 * parameters that add or update it. The first test parses one JSON reply and looks at the fields
 * whose handling is least obvious. The second fills one Alert, then changes only its spot ids from
 * case to case and compares the whole parameter list, so the order of the pairs counts as well as
 * their text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/Alert.h"

namespace alert_test {

using Pairs = fnd::UrlEscape::Pairs;

TEST(AlertTest, ReadsTheServerFormWithTheIdUnderId) {
    const auto alert = Alert::initWithDictionary(fnd::Value::parse(R"({
        "id": 42, "alert_id": 7, "spot_id": 1001, "spot_name": "Linvik Reef", "profile_id": 501,
        "enabled": true, "active": false, "days": [0, 6], "directions": [], "alert_devices": [3001],
        "min_threshold": 12.5, "max_threshold": 0, "trigger": "Gust", "frequency": 60,
        "is_extended_fx": "true", "model_ids": [3, 7], "start_time": "06:00:00", "end_time": "18:00:00"})"));
    // The reply carries both ids with different values, 42 and 7, so reading the wrong key shows
    // up.
    EXPECT_EQ(alert->alert_id(), 42) << "\"alert_id\" belongs to the alert history, not to alerts";
    EXPECT_EQ(alert->min_threshold(), 12) << "thresholds are whole numbers";
    EXPECT_EQ(alert->days(), (std::vector<fnd::Value>{0, 6}));
    EXPECT_TRUE(alert->is_extended_fx());
    ASSERT_TRUE(alert->enabled());
    EXPECT_EQ(*alert->enabled(), true) << "kept as sent";
    EXPECT_EQ(alert->favorite_spot_id(), 0) << "never read from a reply";
}

TEST(AlertTest, EncodesForAddingAndUpdating) {
    Alert alert;
    alert.setAlert_devices({12, 15});
    alert.setDays({0, 6});
    alert.setStart_time("06:00:00");
    alert.setEnd_time("18:00:00");
    alert.setMin_threshold(10);
    alert.setMax_threshold(25);
    alert.setTrigger("Average");
    alert.setFrequency(120);
    alert.setIs_extended_fx(true);
    // Lists are written with a comma after every element, the last included: {12, 15} becomes
    // "12,15,". An empty list still sends its key, with empty text.
    const Pairs body = {{"alert_devices", "12,15,"}, {"days", "0,6,"},         {"directions", ""},
                        {"start_time", "06:00:00"},  {"end_time", "18:00:00"}, {"min_threshold", "10"},
                        {"max_threshold", "25"},     {"trigger", "Average"},   {"frequency", "120"}};

    struct Case {
        const char* name;
        std::int32_t spotId;
        std::int32_t favoriteSpotId;
        bool updating;
        Pairs start;
        const char* extended;
    };
    const Case cases[] = {
        {"a spot", 1001, 0, false, {{"spot_id", "1001"}}, "True"},
        {"a user's own spot", 0, 9001, false, {{"fav_spot_id", "9001"}}, "True"},
        {"an update names no spot", 1001, 9001, true, {}, "true"},
    };
    // With spot id 0 the favorite id 9001 goes out as "fav_spot_id". An update sends neither id
    // although both are set, and spells the flag "true" instead of "True".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alert.setSpot_id(c.spotId);
        alert.setFavorite_spot_id(c.favoriteSpotId);
        Pairs expected = c.start;
        expected.insert(expected.end(), body.begin(), body.end());
        expected.emplace_back("is_extended_fx", c.extended);
        expected.emplace_back("model_ids", "");
        EXPECT_EQ(alert.queryParameters(c.updating), expected);
    }
}

} // namespace alert_test
