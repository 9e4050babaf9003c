/*
 * Checks how SampleUploadBody::prepare turns a set of readings into the body that gets uploaded.
 * Both tests fill a SensorObservations with entries, hand it to prepare and then look at what it
 * left in the set, through the summary or through the JSON text. prepare works on the set in
 * place, so entries, time and device information have to be set before the call. Expected speeds
 * and lengths are written as the input times a conversion constant, which keeps the tests tied to
 * the formula and not to a rounded figure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Classes/AnemometerSDK/SampleUploadBody.h"
#include "Classes/AnemometerSDK/SensorObservations.h"

namespace {

constexpr double kMph = SampleUploadBody::kMilesPerHourPerMetrePerSecond;

// The timestamp is made from the direction, so 200 gives "t200" and a test can tell which entry a
// summary value came from. rpm3s, windSpeed3s and rpmXs are included because prepare has to drop
// them.
fnd::Value speedEntry(double speed, double trueDirection) {
    return {{"rpm3s", 12},
            {"anemometer",
             {{"windSpeed", speed},
              {"windSpeed3s", speed},
              {"rpmXs", 40},
              {"windDirectionDegreesTrue", trueDirection},
              {"timestamp", "t" + std::to_string(static_cast<int>(trueDirection))},
              {"timezone", "Europe/Zurich"}}}};
}

// The direction is taken from the last entry and not averaged: 200 then 210 gives 210, not 205.
// The period is the number of entries, and it also counts those without a speed or that are no
// map.
TEST(SampleUploadBodyTest, TheSummaryFollowsTheEntries) {
    struct Case {
        const char* name;
        fnd::Value entries;
        double lull;
        double gust;
        double average;
        double direction;
        std::int64_t period;
    };
    // A direction of -1 means none. Without any speed the lull is still kNoLowestSpeed times the
    // conversion factor, while gust and average are 0.
    const std::vector<Case> cases{
        {"two speeds", fnd::Value::array({speedEntry(2, 200), speedEntry(4, 210)}), 2 * kMph, 4 * kMph,
         3 * kMph, 210, 2},
        {"calm: the mean is 0, so no direction", fnd::Value::array({speedEntry(0, 200), speedEntry(0, 210)}),
         0, 0, 0, -1, 2},
        {"no speed at all",
         fnd::Value::array({fnd::Value{{"deviceLocation", {{"latitude", 1}}}}, "not a map"}),
         SampleUploadBody::kNoLowestSpeed * kMph, 0, 0, -1, 2},
        {"no entries", fnd::Value::array(), SampleUploadBody::kNoLowestSpeed * kMph, 0, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = SensorObservations::init();
        set->setObservations(c.entries);
        SampleUploadBody::prepare(*set, "obs-1", "Kite", 3);
        // The summary is optional, so the test has to stop here before the next line dereferences
        // it.
        ASSERT_TRUE(set->summary());
        const fnd::Value& summary = *set->summary();
        EXPECT_DOUBLE_EQ(summary.at("windLull").get<double>(), c.lull);
        EXPECT_DOUBLE_EQ(summary.at("windGust").get<double>(), c.gust);
        EXPECT_DOUBLE_EQ(summary.at("windAvg").get<double>(), c.average);
        EXPECT_DOUBLE_EQ(summary.at("windDir").get<double>(), c.direction);
        EXPECT_EQ(summary.at("samplePeriod"), c.period);
        EXPECT_EQ(summary.at("mobile_obs_id"), "obs-1");
        EXPECT_EQ(summary.at("primaryActivity"), "Kite");
        EXPECT_EQ(summary.at("calibrationVersion"), 3);
        // Whatever the entries, the text is JSON the server can read.
        EXPECT_TRUE(nlohmann::json::accept(set->jsonString()));
    }
}

// The set's own time must vanish from the text, while the summary takes its time from the entry.
TEST(SampleUploadBodyTest, EntriesAreConvertedAndTheSetsOwnTimeIsLeftOut) {
    auto set = SensorObservations::init();
    set->setTimestamp("2015-06-01 17:03:21+0000");
    set->setTimezone("Europe/Zurich");
    set->setDeviceInformation(fnd::Value{{"model", "Phone"}});
    fnd::Value located = speedEntry(5, 90);
    located["deviceLocation"] = {{"latitude", 47.5},
                                 {"longitude", 8.25},
                                 {"altitude", 100},
                                 {"horizontalAccuracy", 10},
                                 {"verticalAccuracy", 20}};
    set->setObservations(fnd::Value::array({located}));

    SampleUploadBody::prepare(*set, "obs-2", "", 0);

    // Reading the text back checks what would be sent, not just what the set holds in memory.
    const fnd::Value sent = nlohmann::json::parse(set->jsonString());
    EXPECT_FALSE(sent.contains("timestamp"));
    EXPECT_FALSE(sent.contains("timezone"));
    EXPECT_EQ(sent.at("deviceInformation").at("model"), "Phone");
    const fnd::Value& entry = sent.at("observations").at(0);
    EXPECT_FALSE(entry.contains("rpm3s"));
    EXPECT_DOUBLE_EQ(entry.at("anemometer").at("windSpeed").get<double>(), 5 * kMph);
    EXPECT_FALSE(entry.at("anemometer").contains("windSpeed3s"));
    EXPECT_FALSE(entry.at("anemometer").contains("rpmXs"));
    EXPECT_EQ(entry.at("deviceLocation"), located.at("deviceLocation")) << "positions go as they are";

    const fnd::Value& summary = sent.at("summary");
    EXPECT_EQ(summary.at("timestamp"), "t90");
    EXPECT_EQ(summary.at("timezone"), "Europe/Zurich");
    EXPECT_DOUBLE_EQ(summary.at("latitude").get<double>(), 47.5);
    EXPECT_DOUBLE_EQ(summary.at("longitude").get<double>(), 8.25);
    // The altitude of 100 stays 100 in the entry's position but is converted to feet in the
    // summary, under another name.
    EXPECT_DOUBLE_EQ(summary.at("elevation").get<double>(), 100 * SampleUploadBody::kFeetPerMetre);
    EXPECT_DOUBLE_EQ(summary.at("horizontalAccuracy").get<double>(), 10 * SampleUploadBody::kFeetPerMetre);
    EXPECT_DOUBLE_EQ(summary.at("verticalAccuracy").get<double>(), 20 * SampleUploadBody::kFeetPerMetre);
    // An empty activity is kept as an empty string and not left out.
    EXPECT_EQ(summary.at("primaryActivity"), "");
}

} // namespace
