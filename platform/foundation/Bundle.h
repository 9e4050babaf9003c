#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {

// The application bundle: its resources folder and the facts of
// <resources>/Info.json. A missing or corrupt Info.json is reported once on
// the console and every fact reads as the empty text. Thread-safe.
class Bundle {
public:
    // setResourcesDirectory(), else the environment variable
    // VELMORA_RESOURCES, else the folder the build was configured with.
    static std::filesystem::path resourcesDirectory();
    // The host's option and tests; an empty path goes back to the default.
    // Info.json is read again from the new folder.
    static void setResourcesDirectory(const std::filesystem::path& folder);

    static std::string shortVersionString(); // "CFBundleShortVersionString"
    static std::string bundleVersion();      // "CFBundleVersion"
    static std::string displayName();        // "CFBundleDisplayName"
    static std::string identifier();         // "CFBundleIdentifier"
    static std::string revision();           // "KRRevision"

    // Any member of Info.json; none when it is missing.
    static std::optional<Value> infoValue(std::string_view key);
    // The text form of a member, or the empty text.
    static std::string infoText(std::string_view key);
};

} // namespace fnd
