/*
 * Checks the starting state, the archive and the JSON text of SensorObservations. The archive and
 * the JSON differ in what they carry: the summary goes into the JSON but is not kept in the
 * archive.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/SensorObservations.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

TEST(SensorObservationsTest, ANewSetStartsWithNoEntries) {
    EXPECT_EQ(SensorObservations::init()->observations(), fnd::Value::array());
    EXPECT_EQ(SensorObservations::init()->objectAsDictionary(),
              (fnd::Value{{"observations", fnd::Value::array()}}));
    // Only init supplies the empty list; an object made with the plain constructor has no entries
    // value at all.
    EXPECT_EQ(SensorObservations().observations(), std::nullopt);
}

// The summary is given a value before archiving, so that finding none after decoding shows it was
// left out and not merely never set.
TEST(SensorObservationsTest, ArchiveKeepsTheSetButNotItsSummary) {
    auto set = SensorObservations::init();
    set->setDeviceInformation(fnd::Value{{"model", "Phone7,2"}, {"batteryLevel", 50.0}});
    set->setBase64EncodedAudio("AAEC");
    // The two entries have different shapes, one nested and one flat, to show that the list is
    // archived as it stands.
    set->setObservations(fnd::Value::array({{{"anemometer", {{"windSpeed", 3.5}}}}, {{"rpm3s", 12}}}));
    set->setTimestamp("2015-06-01 17:03:21+0000");
    set->setTimezone("America/Los_Angeles");
    set->setSummary(fnd::Value{{"windAvg", 7.8}});

    const auto decoded = fnd::KeyedUnarchiver::unarchiveObjectOfClass<SensorObservations>(
        fnd::KeyedArchiver::archivedData(set));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->timestamp(), "2015-06-01 17:03:21+0000");
    EXPECT_EQ(decoded->timezone(), "America/Los_Angeles");
    EXPECT_EQ(decoded->observations(), set->observations());
    EXPECT_EQ(decoded->deviceInformation(), set->deviceInformation());
    EXPECT_EQ(decoded->base64EncodedAudio(), "AAEC");
    EXPECT_EQ(decoded->summary(), std::nullopt);
}

// Fields never set and fields cleared with std::nullopt are both absent from the text, not written
// as null. The compact and the pretty form must parse to the same value.
TEST(SensorObservationsTest, JsonNestsEntriesAndLeavesClearedFieldsOut) {
    auto set = SensorObservations::init();
    set->setObservations(fnd::Value::array({{{"anemometer", {{"windSpeed", 8.0}}}}}));
    set->setSummary(fnd::Value{{"windDir", -1}});
    set->setTimestamp(std::nullopt);
    const fnd::Value expected = {{"observations", {{{"anemometer", {{"windSpeed", 8.0}}}}}},
                                 {"summary", {{"windDir", -1}}}};
    EXPECT_EQ(fnd::parseJson(set->jsonString()), expected);
    EXPECT_EQ(fnd::parseJson(set->prettyJsonString()), expected);
}

} // namespace
