/*
 * Exercises the process-wide device description: screen, scale, version, battery, machine names,
 * hardware address and vendor identifier. Since that state is static, the fixture resets it before
 * and after each test. Tests of stored identifiers use a temporary home, and then a reset stands
 * for a new program start: memory is dropped while the file remains. Interface selection is tested
 * on made-up folder trees, so the machine's own network does not matter there.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Device.h"
#include "support/TempHome.h"

namespace {

using fnd::Device;
using fnd::DeviceIdiom;
using fnd::InterfaceOrientation;
using fnd::ScreenSize;
using velmora::test::TempHome;

// 'X' stands for an upper-case hex digit, 'V' for the UUID variant digit;
// everything else must match as written.
bool fitsForm(const std::string& text, std::string_view form) {
    // Equal lengths are required first, since the loop indexes text by positions of the form.
    if (text.size() != form.size()) {
        return false;
    }
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = text[i];
        const bool fits = form[i] == 'X'
                              ? (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))
                          : form[i] == 'V' ? std::string_view("89AB").find(c) != std::string_view::npos
                                           : c == form[i];
        if (!fits) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view kHardwareAddressForm = "XX:XX:XX:XX:XX:XX";
// The literal 4 is the version digit of a random UUID, and V admits 8, 9, A or B.
constexpr std::string_view kUuidForm = "XXXXXXXX-XXXX-4XXX-VXXX-XXXXXXXXXXXX";

class DeviceTest : public testing::Test {
protected:
    void SetUp() override { Device::resetForTests(); }
    void TearDown() override { Device::resetForTests(); }

    static void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the caller reads it. An existing file is replaced, which the damage tests rely
        // on.
        std::ofstream(path) << text;
    }

    // A stand-in for /sys/class/net: one folder per interface with its
    // address and the marker files that tell wireless and physical ones.
    struct Interface {
        std::string name;
        std::string address;
        std::vector<std::string> markers;
    };
    static std::filesystem::path makeNetFolder(const std::filesystem::path& root,
                                               const std::vector<Interface>& interfaces) {
        const auto folder = root / "net";
        std::filesystem::create_directories(folder);
        for (const auto& interface : interfaces) {
            // The address ends in a newline, as in the system's own files, so the reader has to
            // strip it before the comparison can hold.
            writeFile(folder / interface.name / "address", interface.address + "\n");
            for (const auto& marker : interface.markers) {
                // Markers are made as empty folders; what counts is that they exist.
                std::filesystem::create_directories(folder / interface.name / marker);
            }
        }
        return folder;
    }
};

TEST_F(DeviceTest, ScreenFollowsTheIdiomAndTurnsWithTheInterface) {
    EXPECT_EQ(Device::idiom(), DeviceIdiom::Phone);
    EXPECT_EQ(Device::screenSize(), (ScreenSize{320, 568}));
    EXPECT_EQ(Device::model(), "Phone");
    EXPECT_FALSE(Device::isTablet());

    Device::setIdiom(DeviceIdiom::Tablet);
    EXPECT_EQ(Device::screenSize(), (ScreenSize{768, 1024}));
    EXPECT_EQ(Device::model(), "Tablet");
    EXPECT_TRUE(Device::isTablet());

    Device::setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
    // Turning the interface leaves screenSize in portrait form and swaps just orientedScreenSize:
    // 768x1024 becomes 1024x768 in landscape. Upside-down portrait is not swapped.
    EXPECT_EQ(Device::screenSize(), (ScreenSize{768, 1024}));
    EXPECT_EQ(Device::orientedScreenSize(), (ScreenSize{1024, 768}));
    Device::setStatusBarOrientation(InterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(Device::orientedScreenSize(), (ScreenSize{768, 1024}));

    // A size set directly replaces the one that came with the idiom.
    Device::setScreenSize(ScreenSize{375, 667});
    EXPECT_EQ(Device::screenSize(), (ScreenSize{375, 667}));
}

TEST_F(DeviceTest, ScaleAcceptsOnlyWholeFactorsUpToThree) {
    EXPECT_EQ(Device::scale(), 2.0);
    Device::setScale(3.0);
    EXPECT_EQ(Device::scale(), 3.0);
    // A refused value leaves the last accepted one in place, so 3.0 must survive the whole list:
    // too small, not whole, too large and negative.
    for (double refused : {0.0, 1.5, 4.0, -1.0}) {
        Device::setScale(refused);
        EXPECT_EQ(Device::scale(), 3.0) << refused;
    }
}

TEST_F(DeviceTest, SystemVersionDefaultsToSevenAndIsReadAsANumber) {
    EXPECT_EQ(Device::systemVersion(), "7.0");
    EXPECT_EQ(Device::systemMajorVersion(), 7);
    EXPECT_GT(Device::foundationVersionNumber(), 993.0);

    Device::setSystemVersion("10.3.1");
    // The major version is the whole number before the first dot, 10 and not 1; text without a
    // leading number gives 0.
    EXPECT_EQ(Device::systemMajorVersion(), 10);
    Device::setSystemVersion("garbage");
    EXPECT_EQ(Device::systemMajorVersion(), 0);
}

TEST_F(DeviceTest, BatteryLevelIsUnknownUntilSetAndStaysWithinZeroToOne) {
    EXPECT_EQ(Device::batteryLevel(), -1.0f);
    Device::setBatteryLevel(0.35f);
    EXPECT_EQ(Device::batteryLevel(), 0.35f);
    // NaN needs its own row because comparisons with it are false, so a check written as "below 0
    // or above 1" would let it through.
    for (float refused : {1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        Device::setBatteryLevel(refused);
        EXPECT_EQ(Device::batteryLevel(), 0.35f) << refused;
    }
    // Exactly -1 is accepted again as the mark for unknown, although -0.5 was refused.
    Device::setBatteryLevel(-1.0f);
    EXPECT_EQ(Device::batteryLevel(), -1.0f);
}

TEST_F(DeviceTest, SystemInformationNamesTheMachineUnlessSet) {
    EXPECT_FALSE(Device::systemInformation("hw.machine").empty());
    EXPECT_FALSE(Device::systemInformation("hw.model").empty());
    EXPECT_EQ(Device::systemInformation("kern.unknown"), "");

    Device::setSystemInformation("hw.machine", "Phone7,2");
    EXPECT_EQ(Device::systemInformation("hw.machine"), "Phone7,2");
    // An empty optional removes the override, and the machine's own answer returns.
    Device::setSystemInformation("hw.machine", std::nullopt);
    EXPECT_NE(Device::systemInformation("hw.machine"), "Phone7,2");
}

TEST_F(DeviceTest, HardwareAddressIsSixUpperCaseHexBytes) {
    EXPECT_TRUE(fitsForm(Device::hardwareAddress(), kHardwareAddressForm)) << Device::hardwareAddress();
}

TEST_F(DeviceTest, PrefersAWirelessThenAPhysicalInterface) {
    TempHome folder;
    struct Case {
        std::string label;
        std::vector<Interface> interfaces;
        std::optional<std::string> expected;
    };
    // The preferred interface stands last in the first three rows, so taking the first usable
    // entry would fail. Either marker, "wireless" or "phy80211", makes an interface wireless;
    // "device" marks a physical one. Loopback, an empty address and malformed text are passed
    // over, and with nothing left there is no value.
    const Case cases[] = {
        {"wireless wins",
         {{"eth0", "02:fc:00:00:00:01", {"device"}},
          {"lo", "00:00:00:00:00:00", {}},
          {"wlan0", "a4:5e:60:c1:22:0f", {"device", "wireless"}}},
         "A4:5E:60:C1:22:0F"},
        {"wireless known by its radio",
         {{"eth0", "02:00:00:00:00:01", {"device"}}, {"wlp2s0", "10:20:30:40:50:60", {"phy80211"}}},
         "10:20:30:40:50:60"},
        {"physical before virtual",
         {{"br0", "0a:0b:0c:0d:0e:0f", {}}, {"enp3s0", "00:1b:21:3a:4b:5c", {"device"}}},
         "00:1B:21:3A:4B:5C"},
        {"virtual when nothing else", {{"veth1", "0a:0b:0c:0d:0e:0f", {}}}, "0A:0B:0C:0D:0E:0F"},
        {"only loopback and junk",
         {{"lo", "00:00:00:00:00:00", {}}, {"tun0", "", {}}, {"odd", "zz:zz", {}}},
         std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case a root of its own; otherwise interfaces of earlier cases
        // would still be in the folder.
        const auto netFolder = makeNetFolder(folder.path() / std::to_string(n++), c.interfaces);
        EXPECT_EQ(Device::hardwareAddressFromInterfaces(netFolder), c.expected) << c.label;
    }
    EXPECT_EQ(Device::hardwareAddressFromInterfaces(folder.path() / "missing"), std::nullopt);
}

TEST_F(DeviceTest, WithoutInterfacesARandomAddressIsMadeOnceAndKept) {
    TempHome home;
    // Points at a folder that does not exist, so no real interface can supply the address and one
    // must be made up.
    Device::setNetworkInterfacesFolder(home.path() / "no-interfaces");

    const std::string address = Device::hardwareAddress();
    ASSERT_TRUE(fitsForm(address, kHardwareAddressForm)) << address;
    const int firstByte = std::stoi(address.substr(0, 2), nullptr, 16);
    // The two lowest bits of the first byte carry the meaning: bit 0 clear is unicast, bit 1 set
    // is locally administered. For example 0xA6 & 0x03 is 0x02.
    EXPECT_EQ(firstByte & 0x03, 0x02) << "locally administered unicast";

    const auto kept = fnd::AppDirectories::preferences() / "device-hardware-address";
    Device::resetForTests();
    // Set again after each reset, so that the machine's real interfaces cannot answer in place of
    // the stored address.
    Device::setNetworkInterfacesFolder(home.path() / "no-interfaces");
    EXPECT_EQ(Device::hardwareAddress(), address) << "read back from the data home";

    // A stored text of the wrong form must be replaced by a new address and not handed out.
    writeFile(kept, "damaged");
    Device::resetForTests();
    Device::setNetworkInterfacesFolder(home.path() / "no-interfaces");
    const std::string replaced = Device::hardwareAddress();
    EXPECT_TRUE(fitsForm(replaced, kHardwareAddressForm)) << replaced;

    Device::setHardwareAddress("12:34:56:78:9A:BC");
    EXPECT_EQ(Device::hardwareAddress(), "12:34:56:78:9A:BC");
}

TEST_F(DeviceTest, VendorIdentifierIsMadeOncePerDataHome) {
    std::string first;
    {
        // The block bounds the first home's life; the identifier is kept in a variable outside it
        // to compare with the next home's.
        TempHome home;
        first = Device::vendorIdentifier();
        EXPECT_TRUE(fitsForm(first, kUuidForm)) << first;
        EXPECT_EQ(Device::vendorIdentifier(), first);

        Device::resetForTests();
        EXPECT_EQ(Device::vendorIdentifier(), first) << "read back from the data home";

        writeFile(fnd::AppDirectories::preferences() / "device-vendor-identifier", "not-a-uuid");
        Device::resetForTests();
        const std::string replaced = Device::vendorIdentifier();
        EXPECT_TRUE(fitsForm(replaced, kUuidForm)) << replaced;
        EXPECT_NE(replaced, first);
    }
    TempHome otherHome;
    // No reset comes before this call, so an identifier remembered from the first home must not
    // answer for the second.
    EXPECT_NE(Device::vendorIdentifier(), first);
}

} // namespace
