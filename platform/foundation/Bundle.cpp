/*
 * Finds the application's resources folder and serves the facts of its Info.json. Every public
 * call takes the mutex of one shared state, then works through helpers that expect it to be held
 * already. Requests for a fact go through infoLocked(), which parses the file on first use and
 * again when the folder differs from the one last loaded. A file that fails to load leaves an
 * empty dictionary in its place, so lookups need no error path of their own.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

#ifndef VELMORA_RESOURCES_DIR
#define VELMORA_RESOURCES_DIR "Resources"
#endif

namespace fnd {

namespace {

struct BundleState {
    std::mutex mutex;
    std::filesystem::path chosenDirectory;
    // Info.json of `loadedFrom`; reloaded when the resources folder changes.
    std::optional<std::filesystem::path> loadedFrom;
    Value info = Value::object();
};

// Built on first use, so that code running before main() can ask for a fact whatever the order of
// static initialisation.
BundleState& bundleState() {
    static BundleState state;
    return state;
}

std::filesystem::path resourcesDirectoryLocked(const BundleState& state) {
    if (!state.chosenDirectory.empty()) {
        return state.chosenDirectory;
    }
    const char* environment = std::getenv("VELMORA_RESOURCES");
    // A variable that is set but empty counts as unset and falls through to the configured folder.
    if (environment != nullptr && *environment != '\0') {
        return environment;
    }
    return VELMORA_RESOURCES_DIR;
}

Value loadedInfo(const std::filesystem::path& file) {
    const auto text = AtomicFile::read(file);
    if (!text) {
        Log::error("the bundle has no " + file.string() + "; its facts read as empty texts");
        return Value::object();
    }
    std::string problem;
    auto info = parseJson(*text, &problem);
    if (!info || !info->is_object()) {
        Log::error("the bundle's " + file.string() + " is not a JSON dictionary (" + problem +
                   "); its facts read as empty texts");
        return Value::object();
    }
    return std::move(*info);
}

const Value& infoLocked(BundleState& state) {
    const std::filesystem::path directory = resourcesDirectoryLocked(state);
    // `loadedFrom` starts without a value, which equals no path, so the first call loads. It is
    // set after a failed load too: a broken file is then read and reported once per change of
    // folder, not at each fact.
    if (state.loadedFrom != directory) {
        state.info = loadedInfo(directory / "Info.json");
        state.loadedFrom = directory;
    }
    return state.info;
}

} // namespace

std::filesystem::path Bundle::resourcesDirectory() {
    BundleState& state = bundleState();
    std::scoped_lock lock(state.mutex);
    return resourcesDirectoryLocked(state);
}

void Bundle::setResourcesDirectory(const std::filesystem::path& folder) {
    BundleState& state = bundleState();
    std::scoped_lock lock(state.mutex);
    state.chosenDirectory = folder;
}

std::optional<Value> Bundle::infoValue(std::string_view key) {
    BundleState& state = bundleState();
    std::scoped_lock lock(state.mutex);
    return valueForKey(infoLocked(state), key);
}

std::string Bundle::infoText(std::string_view key) {
    BundleState& state = bundleState();
    std::scoped_lock lock(state.mutex);
    return textForKey(infoLocked(state), key);
}

std::string Bundle::shortVersionString() {
    return infoText("CFBundleShortVersionString");
}
std::string Bundle::bundleVersion() {
    return infoText("CFBundleVersion");
}
std::string Bundle::displayName() {
    return infoText("CFBundleDisplayName");
}
std::string Bundle::identifier() {
    return infoText("CFBundleIdentifier");
}
std::string Bundle::revision() {
    return infoText("KRRevision");
}

} // namespace fnd
