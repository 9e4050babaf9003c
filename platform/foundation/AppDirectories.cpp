#include "platform/foundation/AppDirectories.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

namespace fnd {

namespace {

struct HomeState {
    std::mutex mutex;
    std::optional<std::filesystem::path> chosen;
    std::atomic<std::uint64_t> generation{0};
};

// Worker threads (map tiles, requests) may still ask for folders while the
// process exits, so the state is never destroyed.
HomeState& homeState() {
    static auto* state = new HomeState;
    return *state;
}

std::optional<std::filesystem::path> environmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::filesystem::path defaultHome() {
    if (auto home = environmentPath("VELMORA_HOME")) {
        return *home;
    }
    if (auto data = environmentPath("XDG_DATA_HOME")) {
        return *data / "velmora";
    }
    if (auto user = environmentPath("HOME")) {
        return *user / ".local" / "share" / "velmora";
    }
    // No home at all (a stripped-down service account): stay usable.
    return std::filesystem::temp_directory_path() / "velmora";
}

// The folders are asked for on every settings read and request; each one is
// created once and then remembered, instead of being checked on the disk at
// every call. (File writes create missing parents themselves, so a folder
// removed behind our back still comes back when something is stored in it.)
//
// The settings hold the session token, so the folders are the user's alone:
// new ones are made 0700, and one left readable by others by an earlier
// version is narrowed the first time it is used.
std::filesystem::path created(std::filesystem::path folder) {
    // Never destroyed, for the same reason as the home state.
    static auto* mutex = new std::mutex;
    static auto* known = new std::unordered_set<std::string>;
    std::scoped_lock lock(*mutex);
    if (known->contains(folder.native())) {
        return folder;
    }
    if (PrivateFiles::createFolders(folder)) {
        if (PrivateFiles::narrow(folder)) {
            Log::warning("the folder " + folder.string() +
                         " was open to other users; it is now readable by its owner alone");
        }
        known->insert(folder.native());
    }
    return folder;
}

} // namespace

std::filesystem::path AppDirectories::home() {
    HomeState& state = homeState();
    std::filesystem::path home;
    {
        std::scoped_lock lock(state.mutex);
        if (!state.chosen) {
            state.chosen = defaultHome();
        }
        home = *state.chosen;
    }
    return created(std::move(home));
}

void AppDirectories::setHome(const std::filesystem::path& home) {
    HomeState& state = homeState();
    std::scoped_lock lock(state.mutex);
    if (state.chosen != home) {
        state.chosen = home;
        ++state.generation;
    }
}

std::uint64_t AppDirectories::homeGeneration() {
    return homeState().generation.load();
}

std::filesystem::path AppDirectories::documents() {
    return created(home() / "Documents");
}

std::filesystem::path AppDirectories::caches() {
    return created(created(home() / "Library") / "Caches");
}

std::filesystem::path AppDirectories::preferences() {
    return created(created(home() / "Library") / "Preferences");
}

} // namespace fnd
