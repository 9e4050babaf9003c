/*
 * Checks that a location's dictionary has entries for set fields alone and that archiving keeps
 * all ten of them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/DeviceLocation.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

TEST(DeviceLocationTest, DictionaryHoldsExactlyTheSetFields) {
    auto location = DeviceLocation::init();
    location->setLatitude(47.1);
    location->setLongitude(-8.5);
    // The eight fields not yet set must be absent, not present as zero or null.
    EXPECT_EQ(location->objectAsDictionary(), (fnd::Value{{"latitude", 47.1}, {"longitude", -8.5}}));

    location->setAltitude(412);
    location->setHorizontalAccuracy(5);
    location->setVerticalAccuracy(8);
    location->setSpeed(0.5);
    location->setCourse(90);
    location->setMagneticHeading(10);
    location->setTrueHeading(12);
    location->setHeadingAccuracy(3);
    const auto decoded = fnd::KeyedUnarchiver::unarchiveObjectOfClass<DeviceLocation>(
        fnd::KeyedArchiver::archivedData(location));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->objectAsDictionary(), location->objectAsDictionary());
    // Guards against a field missing from both dictionaries, which the comparison above would not
    // notice.
    EXPECT_EQ(decoded->objectAsDictionary().size(), 10u);
}

} // namespace
