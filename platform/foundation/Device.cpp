/*
 * Describes the device that the application believes it runs on: screen, system version, battery,
 * names and identifiers. The answers come from one shared state guarded by a single mutex that is
 * not recursive, so a method holding it must not call another public method that locks. Values set
 * by the host or a test win; otherwise defaults, uname(), files under /sys or values kept in the
 * preferences folder answer. The two identifiers are created on first request and stored, so that
 * later runs give the same ones.
 */
#include "platform/foundation/Device.h"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <span>
#include <vector>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace fnd {

namespace {

constexpr ScreenSize kPhoneScreen{320.0, 568.0};
constexpr ScreenSize kTabletScreen{768.0, 1024.0};
constexpr const char* kVendorIdentifierFile = "device-vendor-identifier";
constexpr const char* kHardwareAddressFile = "device-hardware-address";
constexpr const char* kSystemNetworkInterfaces = "/sys/class/net";
constexpr const char* kFirmwareBoardName = "/sys/class/dmi/id/board_name";
constexpr float kUnknownBatteryLevel = -1.0f;

using MacAddress = std::array<std::uint8_t, 6>;

// A value kept in a file under the data home; remembered per home because
// tests change the home between cases.
struct PersistedValue {
    std::filesystem::path home;
    std::string value;
};

// Empty optionals mean "not set by anyone" and let the getter fall back. The initial values here
// are repeated in resetForTests(), so change both together.
struct DeviceState {
    std::mutex mutex;
    DeviceIdiom idiom = DeviceIdiom::Phone;
    std::optional<ScreenSize> screenSize;
    double scale = 2.0;
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    std::string systemVersion = "7.0";
    double foundationVersionNumber = 1047.2;
    std::optional<std::string> osName;
    std::optional<std::string> osVersion;
    BatteryState batteryState = BatteryState::Unknown;
    float batteryLevel = kUnknownBatteryLevel;
    std::map<std::string, std::string, std::less<>> systemInformation;
    std::optional<std::string> vendorIdentifier;
    std::optional<std::string> hardwareAddress;
    std::filesystem::path networkInterfaces = kSystemNetworkInterfaces;
    // The scan of networkInterfaces, made once: the answer must not change
    // while the program runs.
    bool interfacesScanned = false;
    std::optional<std::string> interfaceAddress;
    std::optional<PersistedValue> persistedVendorIdentifier;
    std::optional<PersistedValue> persistedHardwareAddress;
};

DeviceState& state() {
    static DeviceState device;
    return device;
}

// OpenSSL's generator returns 1 on success; on other results the bytes come from
// std::random_device, keeping the low eight bits of each draw.
void fillRandom(std::span<std::uint8_t> bytes) {
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1) {
        return;
    }
    std::random_device source;
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(source());
    }
}

std::string trimmed(std::string text) {
    // Takes an unsigned char because std::isspace() is undefined for negative values, which a
    // plain char holding a non-ASCII byte can have.
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(std::find_if_not(text.rbegin(), text.rend(), isSpace).base(), text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isSpace));
    return text;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string formatUuid(const std::array<std::uint8_t, 16>& bytes) {
    // 32 digits, 4 dashes and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// The two masks replace just the marker bits and leave the rest random: a byte 6 of 0xAB becomes
// 0x4B, and a byte 8 of 0xFF becomes 0xBF.
std::string makeUuid() {
    std::array<std::uint8_t, 16> bytes{};
    fillRandom(bytes);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return formatUuid(bytes);
}

// Checks the form alone: 36 characters, dashes at 8, 13, 18 and 23, hexadecimal digits of either
// case elsewhere. Version and variant bits are not looked at.
bool isUuid(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPlace ? text[i] != '-' : std::isxdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

// Takes exactly six two-digit groups with colons between them, 6 * 2 + 5 = 17 characters, in
// either case. Longer hardware addresses are refused by the length alone.
std::optional<MacAddress> parseMacAddress(std::string_view text) {
    if (text.size() != 17) {
        return std::nullopt;
    }
    MacAddress address{};
    for (std::size_t i = 0; i < address.size(); ++i) {
        // Group i starts at i * 3, so the character before it is the colon; the first group has
        // none, hence the test for i > 0.
        const char* first = text.data() + i * 3;
        if (i > 0 && first[-1] != ':') {
            return std::nullopt;
        }
        const auto [end, error] = std::from_chars(first, first + 2, address[i], 16);
        // from_chars() is content with a single digit, so "1g" would read as 1; comparing the end
        // insists on both.
        if (error != std::errc() || end != first + 2) {
            return std::nullopt;
        }
    }
    return address;
}

std::string formatMacAddress(const MacAddress& address) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
    return text;
}

bool isZero(const MacAddress& address) {
    return std::all_of(address.begin(), address.end(), [](std::uint8_t byte) { return byte == 0; });
}

std::string makeMacAddress() {
    MacAddress address{};
    fillRandom(address);
    // Locally administered and unicast, so it cannot clash with a maker's address.
    address[0] = static_cast<std::uint8_t>((address[0] | 0x02) & 0xFE);
    return formatMacAddress(address);
}

std::optional<std::string> readInterfaceAddress(const std::filesystem::path& interfaceFolder) {
    std::ifstream file(interfaceFolder / "address");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    const auto address = parseMacAddress(trimmed(line));
    // The loopback interface reports an address of zeros, which identifies nothing.
    if (!address || isZero(*address)) {
        return std::nullopt;
    }
    return formatMacAddress(*address);
}

// Reads the value kept under the home, or makes, keeps and returns a new one
// when there is none or it is damaged.
std::string persistedValue(std::optional<PersistedValue>& cache, const char* fileName,
                           const std::function<bool(std::string_view)>& isValid,
                           const std::function<std::string()>& make) {
    // The callers hold the state's mutex throughout, file access included, which protects `cache`
    // and stops two threads from each making a value of their own. The functions called from here
    // must therefore not use Device.
    const auto home = AppDirectories::home();
    if (cache && cache->home == home) {
        return cache->value;
    }
    const auto path = AppDirectories::preferences() / fileName;
    std::string value;
    if (auto stored = AtomicFile::readPrivate(path)) {
        // Brings a file edited by hand to the form that the makers produce, and strips the newline
        // that is written after the value.
        value = upperCase(trimmed(*stored));
        if (!isValid(value)) {
            Log::warning(std::string("device: ") + fileName + " is damaged; making a new one");
            value.clear();
        }
    }
    if (value.empty()) {
        value = make();
        // A failed write is logged but not fatal: the value is still cached below and stays the
        // same for this run under this home, while the next run will make another.
        if (!AtomicFile::write(path, value + "\n")) {
            Log::error(std::string("device: cannot keep ") + fileName + " in " + path.parent_path().string());
        }
    }
    cache = PersistedValue{home, value};
    return value;
}

// When uname() fails the structure is returned zeroed, so its fields read as empty texts.
struct utsname systemName() {
    struct utsname name {};
    if (uname(&name) != 0) {
        return {};
    }
    return name;
}

// A missing or unreadable file leaves `line` empty, and the caller takes the empty text as
// "unknown".
std::string firmwareBoardName() {
    std::ifstream file(kFirmwareBoardName);
    std::string line;
    std::getline(file, line);
    return trimmed(line);
}

} // namespace

DeviceIdiom Device::idiom() {
    std::scoped_lock lock(state().mutex);
    return state().idiom;
}

bool Device::isTablet() {
    return idiom() == DeviceIdiom::Tablet;
}

void Device::setIdiom(DeviceIdiom idiom) {
    std::scoped_lock lock(state().mutex);
    state().idiom = idiom;
}

ScreenSize Device::screenSize() {
    std::scoped_lock lock(state().mutex);
    const auto& device = state();
    // The default is chosen at each call, so changing the idiom changes the size too, as long as
    // no size was set.
    return device.screenSize.value_or(device.idiom == DeviceIdiom::Tablet ? kTabletScreen : kPhoneScreen);
}

void Device::setScreenSize(std::optional<ScreenSize> size) {
    std::scoped_lock lock(state().mutex);
    state().screenSize = size;
}

// Sizes are kept in portrait form and swapped here for landscape: the default phone gives 568 by
// 320. The lock is taken inside the two getters, so it must not be held here.
ScreenSize Device::orientedScreenSize() {
    const ScreenSize size = screenSize();
    if (!isLandscape(statusBarOrientation())) {
        return size;
    }
    return ScreenSize{size.height, size.width};
}

double Device::scale() {
    std::scoped_lock lock(state().mutex);
    return state().scale;
}

void Device::setScale(double scale) {
    // Compares exactly, since these whole numbers have exact floating-point forms. NaN differs
    // from all three and is refused as well.
    if (scale != 1.0 && scale != 2.0 && scale != 3.0) {
        char text[64];
        std::snprintf(text, sizeof text, "device: scale %g refused; it must be 1, 2 or 3", scale);
        Log::warning(text);
        return;
    }
    std::scoped_lock lock(state().mutex);
    state().scale = scale;
}

InterfaceOrientation Device::statusBarOrientation() {
    std::scoped_lock lock(state().mutex);
    return state().orientation;
}

void Device::setStatusBarOrientation(InterfaceOrientation orientation) {
    std::scoped_lock lock(state().mutex);
    state().orientation = orientation;
}

bool Device::isLandscape(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::LandscapeLeft ||
           orientation == InterfaceOrientation::LandscapeRight;
}

std::string Device::systemVersion() {
    std::scoped_lock lock(state().mutex);
    return state().systemVersion;
}

void Device::setSystemVersion(std::string version) {
    std::scoped_lock lock(state().mutex);
    state().systemVersion = std::move(version);
}

// Parsing stops at the first character that is not a digit: "7.0" gives 7 and "10.3.1" gives 10. A
// text that does not start with a number leaves 0.
int Device::systemMajorVersion() {
    const std::string version = systemVersion();
    int major = 0;
    std::from_chars(version.data(), version.data() + version.size(), major);
    return major;
}

double Device::foundationVersionNumber() {
    std::scoped_lock lock(state().mutex);
    return state().foundationVersionNumber;
}

void Device::setFoundationVersionNumber(double number) {
    std::scoped_lock lock(state().mutex);
    state().foundationVersionNumber = number;
}

std::string Device::model() {
    return isTablet() ? "Tablet" : "Phone";
}

// The inner block releases the lock before the system is asked, as uname() needs none of the
// shared state.
std::string Device::osName() {
    {
        std::scoped_lock lock(state().mutex);
        if (state().osName) {
            return *state().osName;
        }
    }
    return systemName().sysname;
}

std::string Device::osVersion() {
    {
        std::scoped_lock lock(state().mutex);
        if (state().osVersion) {
            return *state().osVersion;
        }
    }
    return systemName().release;
}

// Sets both parts together. An empty text counts as set and hides the system's own answer.
void Device::setOs(std::string name, std::string version) {
    std::scoped_lock lock(state().mutex);
    state().osName = std::move(name);
    state().osVersion = std::move(version);
}

// A set identifier is returned as it stands, without a check of its form. Otherwise the stored one
// is used, or a random UUID is made and stored.
std::string Device::vendorIdentifier() {
    std::scoped_lock lock(state().mutex);
    auto& device = state();
    if (device.vendorIdentifier) {
        return *device.vendorIdentifier;
    }
    return persistedValue(device.persistedVendorIdentifier, kVendorIdentifierFile, isUuid, makeUuid);
}

void Device::setVendorIdentifier(std::optional<std::string> identifier) {
    std::scoped_lock lock(state().mutex);
    state().vendorIdentifier = std::move(identifier);
}

BatteryState Device::batteryState() {
    std::scoped_lock lock(state().mutex);
    return state().batteryState;
}

void Device::setBatteryState(BatteryState batteryState) {
    std::scoped_lock lock(state().mutex);
    state().batteryState = batteryState;
}

float Device::batteryLevel() {
    std::scoped_lock lock(state().mutex);
    return state().batteryLevel;
}

void Device::setBatteryLevel(float level) {
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too.
    if (level != kUnknownBatteryLevel && !(level >= 0.0f && level <= 1.0f)) {
        char text[80];
        std::snprintf(text, sizeof text, "device: battery level %g refused; it must be 0 to 1 or -1", level);
        Log::warning(text);
        return;
    }
    std::scoped_lock lock(state().mutex);
    state().batteryLevel = level;
}

// Set values come first, even empty ones. Of the rest just two names are answered, and other names
// give the empty text.
std::string Device::systemInformation(std::string_view name) {
    {
        std::scoped_lock lock(state().mutex);
        const auto& values = state().systemInformation;
        if (const auto set = values.find(name); set != values.end()) {
            return set->second;
        }
    }
    if (name == "hw.machine") {
        return systemName().machine;
    }
    if (name == "hw.model") {
        auto board = firmwareBoardName();
        // Machines without a readable board name, such as those lacking this firmware folder, fall
        // back to the architecture name from uname().
        return board.empty() ? std::string(systemName().machine) : board;
    }
    return {};
}

// No value removes the entry, so that the system's own answer shows again; an empty text is stored
// as an answer.
void Device::setSystemInformation(std::string name, std::optional<std::string> value) {
    std::scoped_lock lock(state().mutex);
    auto& values = state().systemInformation;
    if (value) {
        values.insert_or_assign(std::move(name), std::move(*value));
    } else {
        values.erase(name);
    }
}

// Tries the set address, then the network interfaces, then the stored or newly made one. The scan
// is remembered even when it finds nothing, so an adapter plugged in later does not change the
// answer during the run.
std::string Device::hardwareAddress() {
    std::scoped_lock lock(state().mutex);
    auto& device = state();
    if (device.hardwareAddress) {
        return *device.hardwareAddress;
    }
    if (!device.interfacesScanned) {
        device.interfaceAddress = hardwareAddressFromInterfaces(device.networkInterfaces);
        device.interfacesScanned = true;
    }
    if (device.interfaceAddress) {
        return *device.interfaceAddress;
    }
    return persistedValue(
        device.persistedHardwareAddress, kHardwareAddressFile,
        [](std::string_view text) { return parseMacAddress(text).has_value(); }, makeMacAddress);
}

void Device::setHardwareAddress(std::optional<std::string> address) {
    std::scoped_lock lock(state().mutex);
    state().hardwareAddress = std::move(address);
}

// Prefers a wireless interface, then the first one backed by a device, then the first of the
// others. With docker0 (no device), eth0 and wlan0, the answer is wlan0; without wlan0 it is eth0,
// although docker0 sorts first. Interfaces without a usable address are passed over.
std::optional<std::string> Device::hardwareAddressFromInterfaces(const std::filesystem::path& netFolder) {
    std::error_code error;
    std::vector<std::filesystem::path> interfaces;
    // Uses the error-code forms, which do not throw for a folder that is missing or unreadable:
    // the list then stays empty and the result is none.
    for (std::filesystem::directory_iterator it(netFolder, error), end; !error && it != end;
         it.increment(error)) {
        interfaces.push_back(it->path());
    }
    // Sorted, so that the same machine always gives the same answer.
    std::sort(interfaces.begin(), interfaces.end());
    std::optional<std::string> physical;
    std::optional<std::string> other;
    for (const auto& interface : interfaces) {
        auto address = readInterfaceAddress(interface);
        if (!address) {
            continue;
        }
        if (std::filesystem::exists(interface / "wireless", error) ||
            std::filesystem::exists(interface / "phy80211", error)) {
            return address;
        }
        // Bridges and virtual pairs have no device behind them.
        auto& slot = std::filesystem::exists(interface / "device", error) ? physical : other;
        // Keeps the first find in sorted order; later ones of the same kind are ignored.
        if (!slot) {
            slot = std::move(address);
        }
    }
    return physical ? physical : other;
}

void Device::setNetworkInterfacesFolder(std::filesystem::path folder) {
    std::scoped_lock lock(state().mutex);
    state().networkInterfaces = std::move(folder);
    // Forces a new scan at the next hardwareAddress(), which overwrites the address found in the
    // old folder.
    state().interfacesScanned = false;
}

// Forgets the cached identifiers but leaves their files alone, so under the same home the next
// request reads the same values again. `interfaceAddress` needs no reset, because it is not read
// before the new scan has replaced it.
void Device::resetForTests() {
    std::scoped_lock lock(state().mutex);
    auto& device = state();
    device.idiom = DeviceIdiom::Phone;
    device.screenSize.reset();
    device.scale = 2.0;
    device.orientation = InterfaceOrientation::Portrait;
    device.systemVersion = "7.0";
    device.foundationVersionNumber = 1047.2;
    device.osName.reset();
    device.osVersion.reset();
    device.batteryState = BatteryState::Unknown;
    device.batteryLevel = kUnknownBatteryLevel;
    device.systemInformation.clear();
    device.vendorIdentifier.reset();
    device.hardwareAddress.reset();
    device.networkInterfaces = kSystemNetworkInterfaces;
    device.interfacesScanned = false;
    device.persistedVendorIdentifier.reset();
    device.persistedHardwareAddress.reset();
}

} // namespace fnd
