#include "platform/foundation/AppDirectories.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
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
    std::error_code error;
    auto path = std::filesystem::absolute(value, error);
    return error ? std::filesystem::path(value) : path;
}

// No shared fallback such as the temporary folder: another user could make
// the folder first and hand this one a settings file of theirs. Without any
// of these the home is empty, and unusableHomeReason() says why.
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
    if (auto runtime = environmentPath("XDG_RUNTIME_DIR")) {
        return *runtime / "velmora";
    }
    return {};
}

struct FolderRecord {
    std::mutex mutex;
    // Folders made or checked and found the user's alone.
    std::unordered_set<std::string> claimed;
    // Folders that may not hold the application's data, with the reason.
    std::unordered_map<std::string, std::string> refused;
};

// Never destroyed, for the same reason as the home state.
FolderRecord& folderRecord() {
    static auto* record = new FolderRecord;
    return *record;
}

// Remembers `folder` as one that may not hold the application's data.
void refuse(FolderRecord& record, const std::filesystem::path& folder, std::string reason) {
    Log::error(reason);
    record.refused.emplace(folder.native(), std::move(reason));
}

// The folders are asked for on every settings read and request; each one is
// created and checked once and then remembered, instead of being checked on
// the disk at every call. (File writes create missing parents themselves, so
// a folder removed behind our back still comes back when something is
// stored in it.)
//
// The settings hold the session token, so the folders are the user's alone:
// new ones are made 0700, one left readable by others by an earlier version
// is narrowed the first time it is used, and one that another user owns or
// may write in (and so may have filled) is refused with a console line.
// Only the home itself may be a link (the user may keep it elsewhere); a link
// inside it is refused.
std::filesystem::path created(std::filesystem::path folder,
                              PrivateFiles::Links links = PrivateFiles::Links::Refuse) {
    FolderRecord& record = folderRecord();
    std::scoped_lock lock(record.mutex);
    if (record.claimed.contains(folder.native()) || record.refused.contains(folder.native())) {
        return folder;
    }
    // No home was found (or a relative one was given): nothing is made
    // relative to whatever the working folder happens to be.
    if (folder.is_relative()) {
        refuse(record, folder,
               folder.empty() ? "no data home: set VELMORA_HOME, XDG_DATA_HOME, HOME or "
                                "XDG_RUNTIME_DIR, or pass --home"
                              : "the folder " + folder.string() + " is not an absolute path");
        return folder;
    }
    const std::string refusal = "the folder " + folder.string() + " cannot hold the application's data: ";
    // Whoever may change a folder above the home could swap it for one of
    // theirs between two launches; the folders inside it are the home's.
    // Looked at before anything is made, so that a refused home leaves
    // nothing behind.
    if (links == PrivateFiles::Links::Follow) {
        if (auto problem = PrivateFiles::ancestorProblem(folder)) {
            refuse(record, folder, refusal + *problem);
            return folder;
        }
    }
    if (!PrivateFiles::createFolders(folder)) {
        return folder;
    }
    const auto claim = PrivateFiles::claimFolder(folder, links);
    if (claim.problem) {
        refuse(record, folder, refusal + *claim.problem);
        return folder;
    }
    if (claim.narrowed) {
        Log::warning("the folder " + folder.string() +
                     " was open to other users; it is now readable by its owner alone");
    }
    record.claimed.insert(folder.native());
    return folder;
}

// Why `folder` has not been claimed by created(); none once it has.
std::optional<std::string> refusalOf(const std::filesystem::path& folder) {
    FolderRecord& record = folderRecord();
    std::scoped_lock lock(record.mutex);
    if (record.claimed.contains(folder.native())) {
        return std::nullopt;
    }
    const auto found = record.refused.find(folder.native());
    return found != record.refused.end() ? found->second
                                         : "the folder " + folder.string() + " cannot be made";
}

// `relative` inside `base`, each folder on the way made and checked as the
// home's own are; none when one of them is refused.
std::optional<std::filesystem::path> folderBelow(std::filesystem::path folder,
                                                 const std::filesystem::path& relative) {
    if (refusalOf(folder)) {
        return std::nullopt;
    }
    for (const auto& part : relative.lexically_normal()) {
        if (part.empty() || part == "." || part == ".." || part.has_root_path()) {
            Log::error("the folder " + relative.string() + " does not lie inside " + folder.string());
            return std::nullopt;
        }
        folder = created(folder / part);
        if (refusalOf(folder)) {
            return std::nullopt;
        }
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
    return created(std::move(home), PrivateFiles::Links::Follow);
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

std::optional<std::string> AppDirectories::unusableHomeReason() {
    const std::filesystem::path home = AppDirectories::home();
    if (auto reason = refusalOf(home)) {
        return reason;
    }
    // In order, so that nothing is made inside a folder that was refused.
    for (const char* inside : {"Documents", "Library", "Library/Caches", "Library/Preferences"}) {
        const std::filesystem::path folder = home / inside;
        created(folder);
        if (auto reason = refusalOf(folder)) {
            return reason;
        }
    }
    return std::nullopt;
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

std::optional<std::filesystem::path> AppDirectories::cachesFolder(const std::filesystem::path& relative) {
    return folderBelow(caches(), relative);
}

std::optional<std::filesystem::path> AppDirectories::libraryFolder(const std::filesystem::path& relative) {
    return folderBelow(created(home() / "Library"), relative);
}

} // namespace fnd
