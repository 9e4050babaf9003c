#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace fnd {

// The application's data home and the folders a phone gives an application:
// <home>/Documents, <home>/Library/Caches and <home>/Library/Preferences.
//
// The home comes from, in this order: setHome() (the host's --home option and
// the tests), the environment variable VELMORA_HOME, else
// $XDG_DATA_HOME/velmora or ~/.local/share/velmora; the environment is read
// once, at the first use. Folders are created on first use, readable by the
// user alone (0700); a folder found open to others is narrowed then, once,
// with a console line, and never widened.
class AppDirectories {
public:
    static std::filesystem::path home();
    static void setHome(const std::filesystem::path& home);
    // Changes whenever setHome() moves to another folder, so that an object
    // kept per home can tell it is stale without building a path.
    static std::uint64_t homeGeneration();

    static std::filesystem::path documents();
    static std::filesystem::path caches();
    static std::filesystem::path preferences();
};

} // namespace fnd
