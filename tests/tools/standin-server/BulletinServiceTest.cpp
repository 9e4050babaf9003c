/*
 * Asks a running server for marine weather bulletins, first by position and then for the warnings
 * in force. A position is matched against the outlines of the forecast areas, and one that lies in
 * none gets noData. The contents of a bulletin are checked for times, wind unit and outline, and
 * the list of warnings for the two categories it may hold.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "StandinRest.h"
#include "tools/standin-server/Envelope.h"

namespace bulletin_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::statusOf;

class BulletinServiceTest : public standin_rest::SignedInTest {};

TEST_F(BulletinServiceTest, APointGetsTheBulletinsOfTheAreasThatHoldIt) {
    struct Case {
        const char* name;
        Params point;
        int status;
        std::size_t count;
    };
    // The two points at latitude 37.2 are only 0.03 degrees of longitude apart, on either side of
    // a slanted edge. They tell a real polygon test from one that compares with a bounding box.
    const Case cases[] = {
        {"inside the bay", {{"lat", "37.8"}, {"lon", "-122.4"}}, Envelope::success, 1},
        {"off the Dutch coast", {{"lat", "52.5"}, {"lon", "4.0"}}, Envelope::success, 1},
        {"inland", {{"lat", "39.5"}, {"lon", "-105"}}, Envelope::noData, 0},
        {"just inside a slanted edge", {{"lat", "37.2"}, {"lon", "-122.43"}}, Envelope::success, 1},
        {"just outside it", {{"lat", "37.2"}, {"lon", "-122.40"}}, Envelope::noData, 0},
        {"no position", {}, Envelope::invalidParameter, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = asGuest("bulletins", "getBulletins", c.point);
        EXPECT_EQ(statusOf(reply), c.status);
        // A refusal may come without a "bulletins" key; the empty default then counts as 0.
        EXPECT_EQ(reply.value("bulletins", nlohmann::json::array()).size(), c.count);
    }

    auto bay =
        asGuest("bulletins", "getBulletins", {{"lat", "37.8"}, {"lon", "-122.4"}, {"units_wind", "kts"}});
    const auto& bulletin = bay["bulletins"][0];
    EXPECT_EQ(bulletin["issue_time_utc"], "2014-03-05 12:00:00");
    EXPECT_EQ(bulletin["expire_time_utc"], "2014-03-06 00:00:00");
    // From 12:00 to midnight is 12 hours, or 720 minutes.
    EXPECT_EQ(bulletin["minutes_until_expire"], 720);
    // The outline comes as two parallel lists, where the same index in both makes one corner.
    EXPECT_EQ(bulletin["polygon_lat"].size(), bulletin["polygon_lon"].size());
    EXPECT_NE(bulletin["bulletin"].get<std::string>().find(" kts"), std::string::npos)
        << "in the units asked for";
}

TEST_F(BulletinServiceTest, WatchesAndWarningsAreTheAdvisoriesAndWarningsInForce) {
    auto warnings = asGuest("bulletins", "getWatchesWarnings");
    ASSERT_EQ(statusOf(warnings), Envelope::success);
    ASSERT_FALSE(warnings["bulletins"].empty()) << "the bay's afternoon breeze brings an advisory";
    for (const auto& bulletin : warnings["bulletins"]) {
        const std::string category = bulletin["cat_id"];
        const std::string text = bulletin["bulletin"];
        EXPECT_TRUE(category == "GLW" || category == "SCA") << category;
        EXPECT_EQ(text.rfind(category == "GLW" ? "Gale Warning for " : "Small Craft Advisory for ", 0), 0u)
            << text;
    }
}

} // namespace bulletin_service_test
