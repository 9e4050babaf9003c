/*
 * Checks two things the app takes from outside: location fixes and the date of the sea temperature
 * data. Fixes are handed straight to the location callback with a chosen age, while dates come
 * through the test server and are read back from the KRAPI settings.
 */
#include <gtest/gtest.h>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationManager.h"
#include "support/app/AppDelegateTest.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace {

class AppDelegateLaunchTest : public velmora::test::AppDelegateTest {
protected:
    // The result can be empty or hold another type, so the tests check for a value and for a
    // string before reading it.
    std::optional<fnd::Value> storedSstDate() {
        return KRAPI::sharedKRAPI()->settingsValueForKey("sst_date");
    }
};

TEST_F(AppDelegateLaunchTest, OnlyAFixAtMostFourteenWholeSecondsOldIsKept) {
    struct Case {
        double age;
        bool kept;
    };
    // The two ages sit on either side of the limit: 14.9 counts as 14 whole seconds and passes,
    // 15.0 counts as 15 and fails. Rounding to the nearest second would wrongly refuse 14.9.
    for (const Case& c : {Case{15.0, false}, Case{14.9, true}}) {
        SCOPED_TRACE(c.age);
        // Cleared on each pass so that a coordinate found afterwards belongs to this fix.
        app->setLastLatitude(std::nullopt);
        app->setLastLongitude(std::nullopt);
        app->startStandardUpdates();
        auto manager = fnd::make<maps::LocationManager>();
        maps::Location fix;
        fix.coordinate = {45.7123, -121.5123};
        fix.timestamp = fnd::Clock::now() - c.age;
        app->locationManagerDidUpdateLocations(*manager, {fix});
        EXPECT_EQ(app->lastLatitude().has_value(), c.kept);
        if (c.kept) {
            // Compared in single precision, so the check holds even if the coordinate is narrowed
            // to float on its way.
            EXPECT_FLOAT_EQ(static_cast<float>(*app->lastLatitude()), 45.7123f);
            EXPECT_FLOAT_EQ(static_cast<float>(*app->lastLongitude()), -121.5123f);
        }
    }
}

TEST_F(AppDelegateLaunchTest, TheNewestSeaTemperatureDateIsStoredOnlyFromAUsableReply) {
    app->getCurrentSSTDate();
    const auto fromStandin = storedSstDate();
    ASSERT_TRUE(fromStandin && fromStandin->is_string());
    EXPECT_EQ(fromStandin->get<std::string>().size(), 10u) << "YYYY-MM-DD";

    struct Case {
        const char* name;
        standin::Reply reply;
    };
    // The good list must come first, because its 2026-12-02 is the value the other replies have to
    // leave alone. Two of the bad replies carry later dates, 12-03 and 12-04, so taking either by
    // mistake would show.
    const Case cases[] = {
        {"a list", {.body = R"({"dates": ["2026-12-01", "2026-12-02"]})"}},
        {"no list", {.body = R"({"days": ["2026-12-03"]})"}},
        {"an empty list", {.body = R"({"dates": []})"}},
        {"not JSON", {.body = "{not json"}},
        {"a server error", {.status = 500, .body = R"({"dates": ["2026-12-04"]})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().setReply("/krengine/rest/sst/getDates", c.reply);
        // The setting is read right after this call with no pumping of the main loop, so the fetch
        // has to be finished when it returns.
        app->getCurrentSSTDate();
        const auto stored = storedSstDate();
        ASSERT_TRUE(stored && stored->is_string());
        // The good reply's newest date stays through every bad one.
        EXPECT_EQ(stored->get<std::string>(), "2026-12-02");
    }
}

} // namespace
