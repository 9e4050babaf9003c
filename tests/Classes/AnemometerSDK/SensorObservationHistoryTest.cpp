/*
 * Checks that a SensorObservationHistory comes back from a keyed archive with the same values. One
 * object is filled, archived and decoded, and its fields are compared one by one.
 */
#include <gtest/gtest.h>

#include "Classes/AnemometerSDK/SensorObservationHistory.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// user_lull is left unset on purpose. It must come back as no value and not as 0, which would read
// as a measured lull of zero.
TEST(SensorObservationHistoryTest, ArchiveKeepsSetFieldsAndLeavesTheRestUnset) {
    auto history = SensorObservationHistory::init();
    history->setTimestamp("2015-06-01 17:03:21+0000");
    history->setFile("5d41402abc4b2a76b9719d911017c592-3");
    history->setTransmitted(1);
    history->setMobileObsId("mobile-3");
    history->setUser_modified(1);
    history->setUser_average(5.5);
    history->setUser_gust(9.25);
    history->setUser_direction(270);
    history->setUser_notes("Gusty at the point");

    const auto decoded = fnd::KeyedUnarchiver::unarchiveObjectOfClass<SensorObservationHistory>(
        fnd::KeyedArchiver::archivedData(history));
    // Decoding can fail and return nothing, so the test stops before using the result.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->timestamp(), history->timestamp());
    EXPECT_EQ(decoded->file(), history->file());
    EXPECT_EQ(decoded->transmitted(), 1);
    EXPECT_EQ(decoded->mobileObsId(), "mobile-3");
    EXPECT_EQ(decoded->user_modified(), 1);
    EXPECT_EQ(decoded->user_average(), 5.5);
    EXPECT_EQ(decoded->user_gust(), 9.25);
    EXPECT_EQ(decoded->user_direction(), 270.0);
    EXPECT_EQ(decoded->user_notes(), "Gusty at the point");
    EXPECT_EQ(decoded->user_lull(), std::nullopt);
}

} // namespace
