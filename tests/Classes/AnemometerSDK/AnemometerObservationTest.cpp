/*
 * Checks that an observation survives a trip through the keyed archiver, and that its dictionary
 * and JSON forms leave out fields without a value. The archive test sends a filled and a fresh
 * observation through and compares mainly by dictionary; the other sets a few fields and parses
 * the JSON back, so that values are compared rather than text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/AnemometerObservation.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// Sets all 17 fields the archive test counts. A field added to the dictionary needs a value here
// and a higher count there, or its archiving goes unchecked.
std::shared_ptr<AnemometerObservation> filledObservation() {
    auto observation = AnemometerObservation::init();
    observation->setRpm(120);
    observation->setRpm3s(118.5);
    observation->setRpmXs(117);
    observation->setWindSpeed(5.25);
    observation->setWindSpeed3s(5.5);
    observation->setWindSpeedXs(5.0);
    observation->setTimestamp("2015-06-01 17:03:21+0000");
    observation->setTimezone("Europe/Zurich");
    observation->setWindDirectionDegreesTrue(262.5);
    observation->setWindDirectionStringTrue("W");
    observation->setWindDirectionDegreesMagnetic(250);
    observation->setWindDirectionStringMagnetic("WSW");
    observation->setDeviceInformation(fnd::Value{{"model", "Phone7,2"}});
    observation->setDeviceLocation(fnd::Value{{"latitude", 47.1}, {"longitude", 8.5}});
    observation->setAnemometer(fnd::Value{{"windSpeed", 5.25}});
    // Zero is a set value, not a missing one: dropping it would leave 16 entries.
    observation->setStatusCode(0);
    observation->setStatusMessage("OK");
    return observation;
}

TEST(AnemometerObservationTest, ArchiveKeepsEveryFieldAndLeavesUnsetOnesUnset) {
    const auto filled = filledObservation();
    const auto decoded = fnd::KeyedUnarchiver::unarchiveObjectOfClass<AnemometerObservation>(
        fnd::KeyedArchiver::archivedData(filled));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->windDirectionStringTrue(), "W");
    EXPECT_EQ(decoded->deviceLocation(), filled->deviceLocation());
    EXPECT_EQ(decoded->objectAsDictionary(), filled->objectAsDictionary());
    // Two dictionaries lacking the same field would still be equal; the count catches that.
    EXPECT_EQ(decoded->objectAsDictionary().size(), 17u);

    const auto empty = fnd::KeyedUnarchiver::unarchiveObjectOfClass<AnemometerObservation>(
        fnd::KeyedArchiver::archivedData(AnemometerObservation::init()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->windSpeed(), std::nullopt);
    EXPECT_EQ(empty->anemometer(), std::nullopt);
    // With nothing set the result is an empty object, not null.
    EXPECT_EQ(empty->objectAsDictionary(), fnd::Value::object());
}

TEST(AnemometerObservationTest, DictionaryAndJsonHoldOnlySetFieldsWithMapsNested) {
    auto observation = AnemometerObservation::init();
    observation->setWindSpeed(4.0);
    observation->setDeviceLocation(fnd::Value{{"latitude", 47.1}});
    observation->setStatusMessage(std::nullopt);
    // A null value counts as unset, just like std::nullopt above, so neither key is expected
    // below.
    observation->setAnemometer(fnd::Value(nullptr));
    const fnd::Value expected = {{"windSpeed", 4.0}, {"deviceLocation", {{"latitude", 47.1}}}};
    EXPECT_EQ(observation->objectAsDictionary(), expected);
    EXPECT_EQ(fnd::parseJson(observation->jsonString()), expected);
    EXPECT_EQ(fnd::parseJson(observation->prettyJsonString()), expected);
    EXPECT_EQ(observation->jsonString().find('\n'), std::string::npos);
    EXPECT_NE(observation->prettyJsonString().find('\n'), std::string::npos);
}

} // namespace
