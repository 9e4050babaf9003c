#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fnd {

// The application's data home and the folders a phone gives an application:
// <home>/Documents, <home>/Library/Caches and <home>/Library/Preferences.
//
// The home comes from, in this order: setHome() (the host's --home option and
// the tests), the environment variable VELMORA_HOME, else
// $XDG_DATA_HOME/velmora, ~/.local/share/velmora or $XDG_RUNTIME_DIR/velmora;
// the environment is read once, at the first use. Folders are created on
// first use, readable by the user alone (0700); a folder found open to others
// for reading is narrowed then, once, with a console line, and never widened.
// A folder that another user owns or may write in, a home below a folder
// that another user may change (see PrivateFiles::ancestorProblem()), or a
// link inside the home, is refused with a console line (see
// unusableHomeReason()); a home refused for what lies above it is looked at
// before anything of it is made, and is left as it was found.
class AppDirectories {
public:
    static std::filesystem::path home();
    static void setHome(const std::filesystem::path& home);
    // Changes whenever setHome() moves to another folder, so that an object
    // kept per home can tell it is stale without building a path.
    static std::uint64_t homeGeneration();

    // Why the home or one of its folders cannot hold the application's data
    // (none found, another user's, open to others for writing, a link inside
    // it); none when they all can. The host asks before it starts, since the
    // folders are still handed out after a refusal.
    static std::optional<std::string> unusableHomeReason();

    static std::filesystem::path documents();
    static std::filesystem::path caches();
    static std::filesystem::path preferences();
    // `relative` inside caches() or inside <home>/Library, for a store that
    // keeps files there by itself: each folder on the way made and checked
    // as the home's own are, so that no link there sends the files outside
    // the home. None when one of them is refused (the refusal has its
    // console line); the store then keeps nothing on disk. Files read from
    // them go through AtomicFile::readPrivate(), which follows no link
    // either.
    static std::optional<std::filesystem::path> cachesFolder(const std::filesystem::path& relative);
    static std::optional<std::filesystem::path> libraryFolder(const std::filesystem::path& relative);
};

} // namespace fnd
