/*
 * Checks how a device entry from the server becomes a KRAlertDevice. A complete entry is read
 * without a report, fields that are absent or null fall back to false or 0 and are reported once
 * each, and an archived device comes back with the same four values. The recorder has to exist
 * before the entry is read, since the counts are taken from it afterwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAlertDevice.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/app/ReportRecorder.h"

namespace {

TEST(KRAlertDeviceTest, ReadsTheServersDeviceEntry) {
    velmora::test::ReportRecorder recorder;
    const auto device = KRAlertDevice::initWithAlertDeviceData(
        fnd::Value{{"alerts_enabled", true}, {"id", 901}, {"max_message_count", 50}, {"message_count", 7}});
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_TRUE(device->active());
    EXPECT_EQ(device->deviceID(), 901u);
    EXPECT_EQ(device->maxMessageCount(), 50u);
    EXPECT_EQ(device->messageCount(), 7u);
}

TEST(KRAlertDeviceTest, EveryFieldIsRequired) {
    velmora::test::ReportRecorder recorder;
    const auto device =
        KRAlertDevice::initWithAlertDeviceData(fnd::Value{{"id", 4}, {"message_count", nullptr}});
    // Only id arrives with a value, so three reports remain: two for absent keys and one for
    // message_count, whose null counts as not found.
    EXPECT_FALSE(device->active());
    EXPECT_EQ(device->deviceID(), 4u);
    EXPECT_EQ(device->maxMessageCount(), 0u);
    EXPECT_EQ(device->messageCount(), 0u);
    EXPECT_EQ(recorder.count(), 3u);
    for (const char* field : {"alerts_enabled", "max_message_count", "message_count"}) {
        EXPECT_EQ(
            recorder.countContaining(std::string("Required data field \"") + field + "\" was not found"), 1u)
            << field;
    }
}

TEST(KRAlertDeviceTest, ArchiveRoundTrip) {
    // The flag is sent as the number 1 here, not as true, and still has to read as active.
    const auto device = KRAlertDevice::initWithAlertDeviceData(
        fnd::Value{{"alerts_enabled", 1}, {"id", 901}, {"max_message_count", 50}, {"message_count", 7}});
    const auto copy =
        fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRAlertDevice>(fnd::KeyedArchiver::archivedData(device));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->active());
    EXPECT_EQ(copy->deviceID(), 901u);
    EXPECT_EQ(copy->maxMessageCount(), 50u);
    EXPECT_EQ(copy->messageCount(), 7u);
}

} // namespace
