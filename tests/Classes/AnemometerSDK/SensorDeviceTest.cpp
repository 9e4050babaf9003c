/*
 * Checks the texts SensorDevice gives for orientation and battery codes, and the description of
 * the device that it builds. init reads fnd::Device at the moment it is called, so the tests
 * change the device first and create the object afterwards. The same device is then changed again
 * to show the values for an older system and an unknown battery.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Classes/AnemometerSDK/SensorDevice.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// fnd::Device keeps its values in static state, so it is reset on both sides of each test;
// otherwise a battery level set in one would show up in another.
class SensorDeviceTest : public testing::Test {
protected:
    void SetUp() override { fnd::Device::resetForTests(); }
    void TearDown() override { fnd::Device::resetForTests(); }
};

// The two lookups treat a code outside their range differently: orientation 5 gives "Unknown", but
// battery state 5 or -1 gives no text at all.
TEST_F(SensorDeviceTest, OrientationAndBatteryTexts) {
    const std::pair<long, const char*> orientations[] = {
        {0, "Unknown"},         {1, "Portrait"},       {2, "Portrait Upside Down"},
        {3, "Landscape Right"}, {4, "Landscape Left"}, {5, "Unknown"}};
    for (const auto& [value, text] : orientations) {
        EXPECT_EQ(SensorDevice::orientationString(value), text) << value;
    }
    const std::pair<long, std::optional<std::string>> states[] = {{0, "Unknown"},    {1, "Unplugged"},
                                                                  {2, "Charging"},   {3, "Full"},
                                                                  {5, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [value, text] : states) {
        EXPECT_EQ(SensorDevice::batteryStateString(value), text) << value;
    }
}

TEST_F(SensorDeviceTest, InitReadsTheDeviceAndTheBundle) {
    fnd::Device::setSystemInformation("hw.machine", "Phone7,2");
    fnd::Device::setSystemInformation("hw.model", "N61AP");
    fnd::Device::setVendorIdentifier("0A1B2C3D-0000-4000-8000-000000000001");
    fnd::Device::setBatteryState(fnd::BatteryState::Charging);
    fnd::Device::setBatteryLevel(0.5f);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);

    const auto device = SensorDevice::init();
    EXPECT_EQ(SensorDevice::platform(), "Phone7,2");
    EXPECT_EQ(SensorDevice::hwmodel(), "N61AP");
    // The level is stored as a percentage, so 0.5 becomes 50.0. Values the test does not set, such
    // as the system version "7.0", are those in force after the reset.
    const fnd::Value expected = {{"model", "Phone7,2"},
                                 {"osVersion", "7.0"},
                                 {"orientation", "Landscape Left"},
                                 {"uniqueIdentifier", "0A1B2C3D-0000-4000-8000-000000000001"},
                                 {"batteryState", "Charging"},
                                 {"batteryLevel", 50.0},
                                 {"modelHardware", "N61AP"},
                                 {"applicationName", "Velmora"},
                                 {"applicationVersion", "1.0"},
                                 {"applicationBuild", "100"},
                                 {"applicationIdentifier", "com.velmora.app.ios"},
                                 {"sensorLibraryVersion", "1.0"}};
    EXPECT_EQ(device->objectAsDictionary(), expected);

    // The whole dictionary is compared after the round trip, so a field missing from the archive
    // code fails here.
    const auto decoded =
        fnd::KeyedUnarchiver::unarchiveObjectOfClass<SensorDevice>(fnd::KeyedArchiver::archivedData(device));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->objectAsDictionary(), expected);

    // The vendor identifier set above is still there, so "NOT_AVAILABLE" comes from the older
    // system version and not from a missing value.
    fnd::Device::setSystemVersion("5.1");
    fnd::Device::setBatteryState(fnd::BatteryState::Unknown);
    // The level is multiplied by 100 without clamping: -1 becomes -100.0.
    fnd::Device::setBatteryLevel(-1.0f);
    const auto older = SensorDevice::init();
    EXPECT_EQ(older->uniqueIdentifier(), "NOT_AVAILABLE");
    EXPECT_EQ(older->batteryState(), "Unknown");
    EXPECT_EQ(older->batteryLevel(), -100.0);
}

} // namespace
