#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

enum class DeviceIdiom { Phone, Tablet };
enum class InterfaceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class BatteryState { Unknown, Unplugged, Charging, Full };

struct ScreenSize {
    double width = 0.0;
    double height = 0.0;
    bool operator==(const ScreenSize&) const = default;
};

// Facts about the device the application runs on. The host sets them from its
// options and tests set them freely; every function is thread-safe.
class Device {
public:
    static DeviceIdiom idiom();
    static void setIdiom(DeviceIdiom idiom);
    // The idiom is Tablet: the test every layout that differs by device asks.
    static bool isTablet();

    // In points, portrait: 320x568 on a phone and 768x1024 on a tablet unless
    // set. It does not turn with the interface.
    static ScreenSize screenSize();
    // Nothing goes back to the idiom's size.
    static void setScreenSize(std::optional<ScreenSize> size);
    // The screen in the interface's current orientation: landscape swaps the sides.
    static ScreenSize orientedScreenSize();
    // Pixels per point: 1, 2 (the default) or 3; other values are refused.
    static double scale();
    static void setScale(double scale);

    static InterfaceOrientation statusBarOrientation();
    static void setStatusBarOrientation(InterfaceOrientation orientation);
    static bool isLandscape(InterfaceOrientation orientation);

    // "7.0" unless set.
    static std::string systemVersion();
    static void setSystemVersion(std::string version);
    // Its leading number: 7 for "7.0".
    static int systemMajorVersion();
    // Grows with the system: above 993 means system 7 or later. 1047.2 unless set.
    static double foundationVersionNumber();
    static void setFoundationVersionNumber(double number);

    // "Phone" or "Tablet", after the idiom.
    static std::string model();
    // The operating system the program runs on, from uname() unless set.
    static std::string osName();
    static std::string osVersion();
    static void setOs(std::string name, std::string version);

    // An upper-case UUID made once per data home and kept in its Preferences
    // folder, unless set.
    static std::string vendorIdentifier();
    static void setVendorIdentifier(std::optional<std::string> identifier);

    static BatteryState batteryState();
    static void setBatteryState(BatteryState state);
    // The charge from 0 to 1, or -1 while it is unknown (the default). Values
    // outside 0 to 1 other than -1 are refused.
    static float batteryLevel();
    static void setBatteryLevel(float level);

    // A system value by its BSD-style name: "hw.machine" (the device model
    // identifier; the machine's architecture unless set) and "hw.model" (the
    // hardware board identifier; the board the firmware names, else the
    // architecture, unless set). Other names read as the empty text unless set.
    static std::string systemInformation(std::string_view name);
    // Nothing goes back to what the machine says.
    static void setSystemInformation(std::string name, std::optional<std::string> value);

    // "AA:BB:CC:DD:EE:FF": a wireless interface's address, else another
    // network interface's, else a random one made once per data home and kept
    // in its Preferences folder.
    static std::string hardwareAddress();
    static void setHardwareAddress(std::optional<std::string> address);
    // The address hardwareAddress() would take from a sysfs network folder, if any.
    static std::optional<std::string> hardwareAddressFromInterfaces(const std::filesystem::path& netFolder);
    // Where hardwareAddress() looks for network interfaces: /sys/class/net unless set.
    static void setNetworkInterfacesFolder(std::filesystem::path folder);

    // Tests: every fact back to its default.
    static void resetForTests();
};

} // namespace fnd
