/*
 * Keeps settings in two dictionaries in memory, stored entries over registered defaults, and saves
 * only the stored ones as JSON. Getters look a key up under one mutex and convert what they find;
 * setters change the stored dictionary and raise a change count. synchronize() compares that count
 * with the last one written to decide whether to write, and does its file work on a snapshot,
 * outside that mutex. The file is read once, in the constructor, and a process-wide registry hands
 * out one suite for each home and name.
 */
#include "platform/foundation/SettingsSuite.h"

#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace fnd {

struct SettingsSuite::State {
    explicit State(std::filesystem::path path) : file(std::move(path)) {}

    const std::filesystem::path file;
    mutable std::mutex mutex;
    // Serialises whole writes so that a later snapshot is never overwritten
    // by an earlier one.
    std::mutex writeMutex;
    Value stored = Value::object();
    Value registered = Value::object();
    // Equal to writtenChangeCount while there is nothing to save. Both start at 0, so a suite that
    // was only loaded is not written back.
    std::uint64_t changeCount = 0;
    std::uint64_t writtenChangeCount = 0;

    // Caller holds `mutex`.
    const Value* find(std::string_view key) const {
        // A stored entry hides the default of the same key. The pointer leads into the dictionary
        // itself, so it must not be used after `mutex` is released.
        if (const Value* value = member(stored, key)) {
            return value;
        }
        return member(registered, key);
    }
};

namespace {

// For demo.json at second 1700000000 this gives demo.json.corrupt-1700000000, then the same name
// with -1, -2 and so on while the name is taken.
std::filesystem::path corruptFileName(const std::filesystem::path& file) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path aside = file;
    aside += ".corrupt-" + std::to_string(seconds);
    // Two corrupt files within one second must not overwrite each other.
    for (int counter = 1; std::filesystem::exists(aside); ++counter) {
        aside = file;
        aside += ".corrupt-" + std::to_string(seconds) + "-" + std::to_string(counter);
    }
    return aside;
}

void moveCorruptFileAside(const std::filesystem::path& file, const std::string& problem) {
    const std::filesystem::path aside = corruptFileName(file);
    std::error_code error;
    // The error_code form reports a failed move instead of throwing, so loading goes on with empty
    // settings either way.
    std::filesystem::rename(file, aside, error);
    Log::error("the settings file " + file.string() + " is corrupt (" + problem + "); " +
               (error ? "it could not be moved aside (" + error.message() + ")"
                      : "it was kept as " + aside.filename().string()) +
               " and the settings start empty");
}

Value loadedEntries(const std::filesystem::path& file) {
    const auto text = AtomicFile::readPrivate(file);
    if (!text) {
        return Value::object();
    }
    // Preset for text that parses to something else, such as [1, 2], where the parsing itself has
    // no failure to describe.
    std::string problem = "not a dictionary";
    auto entries = parseJson(*text, &problem);
    if (!entries || !entries->is_object()) {
        moveCorruptFileAside(file, problem);
        return Value::object();
    }
    return withTextAsBytes(*entries);
}

// Suites are added but not taken out again, so each one lives until the process ends, whether or
// not a caller still holds it.
struct Registry {
    std::mutex mutex;
    std::map<std::pair<std::filesystem::path, std::string>, std::shared_ptr<SettingsSuite>> suites;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<SettingsSuite> SettingsSuite::named(const std::string& name) {
    const std::filesystem::path home = AppDirectories::home();
    Registry& shared = registry();
    // Held through the clean-up and the load, so that two threads asking for the same new name
    // cannot create two suites, nor one remove leftovers while the other already writes.
    std::scoped_lock lock(shared.mutex);
    // A new key gets a null pointer here; if the load throws, it stays null and the next call
    // tries again.
    auto& suite = shared.suites[{home, name}];
    if (!suite) {
        const std::filesystem::path file = AppDirectories::preferences() / (name + ".json");
        // Before this run's first write, so that none of its own is taken: a
        // copy left by a killed write would keep for good a token that the
        // user has signed out of since.
        AtomicFile::removeLeftovers(file);
        suite = std::make_shared<SettingsSuite>(file);
    }
    return suite;
}

SettingsSuite::SettingsSuite(std::filesystem::path file) : state_(std::make_unique<State>(std::move(file))) {
    state_->stored = loadedEntries(state_->file);
}

SettingsSuite::~SettingsSuite() = default;

const std::filesystem::path& SettingsSuite::filePath() const {
    return state_->file;
}

std::optional<Value> SettingsSuite::objectForKey(std::string_view key) const {
    std::scoped_lock lock(state_->mutex);
    if (const Value* value = state_->find(key)) {
        // Copied while the lock is held, as another thread may change or erase the entry right
        // after.
        return *value;
    }
    return std::nullopt;
}

std::optional<std::string> SettingsSuite::stringForKey(std::string_view key) const {
    std::scoped_lock lock(state_->mutex);
    const Value* value = state_->find(key);
    return value ? textValue(*value) : std::nullopt;
}

std::int64_t SettingsSuite::integerForKey(std::string_view key) const {
    std::scoped_lock lock(state_->mutex);
    const Value* value = state_->find(key);
    return value ? integerValue(*value, 0) : 0;
}

double SettingsSuite::doubleForKey(std::string_view key) const {
    std::scoped_lock lock(state_->mutex);
    const Value* value = state_->find(key);
    return value ? doubleValue(*value, 0.0) : 0.0;
}

bool SettingsSuite::boolForKey(std::string_view key) const {
    std::scoped_lock lock(state_->mutex);
    const Value* value = state_->find(key);
    return value ? flagValue(*value, false) : false;
}

std::optional<std::string> SettingsSuite::dataForKey(std::string_view key) const {
    std::scoped_lock lock(state_->mutex);
    const Value* value = state_->find(key);
    return value ? bytesOf(*value) : std::nullopt;
}

void SettingsSuite::setObject(std::string_view key, const Value& value) {
    if (value.is_null()) {
        // Called before the lock below is taken, because it locks the same mutex, which is not
        // recursive.
        removeObjectForKey(key);
        return;
    }
    std::scoped_lock lock(state_->mutex);
    state_->stored[std::string(key)] = value;
    // Raised even when the new value equals the old one, so the next synchronize() writes in that
    // case too.
    ++state_->changeCount;
}

void SettingsSuite::setData(std::string_view key, std::string_view bytes) {
    setObject(key, bytesValue(bytes));
}

void SettingsSuite::removeObjectForKey(std::string_view key) {
    std::scoped_lock lock(state_->mutex);
    const auto found = state_->stored.find(key);
    // Removing a key that is not stored leaves the count alone and so causes no write. After a
    // removal, a registered default of that key shows through again.
    if (found != state_->stored.end()) {
        state_->stored.erase(found);
        ++state_->changeCount;
    }
}

void SettingsSuite::registerDefaults(const Value& dictionary) {
    if (!dictionary.is_object()) {
        Log::warning("settings defaults must be a dictionary; ignored");
        return;
    }
    std::scoped_lock lock(state_->mutex);
    for (const auto& [key, value] : dictionary.items()) {
        // changeCount stays as it is, since a default gives synchronize() nothing to save.
        state_->registered[key] = value;
    }
}

Value SettingsSuite::dictionaryRepresentation() const {
    std::scoped_lock lock(state_->mutex);
    // Starting from the defaults lets the stored entries win: {a: 1, b: 2} overlaid with {b: 3}
    // gives {a: 1, b: 3}.
    Value merged = state_->registered;
    for (const auto& [key, value] : state_->stored.items()) {
        merged[key] = value;
    }
    return merged;
}

bool SettingsSuite::synchronize() {
    // Locked before `mutex`; keep that order. A second caller waits here for the running write,
    // then returns true without writing if nothing has changed since.
    std::scoped_lock writeLock(state_->writeMutex);
    Value snapshot;
    std::uint64_t snapshotChangeCount = 0;
    {
        std::scoped_lock lock(state_->mutex);
        if (state_->changeCount == state_->writtenChangeCount) {
            return true;
        }
        snapshot = state_->stored;
        snapshotChangeCount = state_->changeCount;
    }
    if (!AtomicFile::write(state_->file, toPrettyJson(withBytesAsText(snapshot)))) {
        Log::error("the settings could not be saved to " + state_->file.string());
        return false;
    }
    std::scoped_lock lock(state_->mutex);
    // Records the count of the snapshot, not the present one: if it was 5 then and a setter has
    // made it 6 during the write, 5 is kept and the next call saves the sixth change.
    state_->writtenChangeCount = snapshotChangeCount;
    return true;
}

} // namespace fnd
