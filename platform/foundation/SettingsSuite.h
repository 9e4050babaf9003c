#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {

// The platform's user defaults: a named dictionary of settings kept in
// <home>/Library/Preferences/<name>.json.
//
// Writes change memory only; synchronize() writes the whole suite atomically.
// Values without a stored entry come from the registration domain
// (registerDefaults), which is never written. Every operation may be called
// from any thread.
//
// File format: a JSON dictionary of the stored entries. Bytes (setData) are
// written as {"$bytes": "<base64>"} and read back as bytes (see
// withBytesAsText in Value.h). A file that does not parse is moved aside to
// "<name>.json.corrupt-<epoch seconds>" and the suite starts empty.
class SettingsSuite {
public:
    // The one shared suite of that name in the current data home
    // (AppDirectories::home()); a new home gives new suites. The first call
    // for a home removes what interrupted writes left beside the file (see
    // AtomicFile::removeLeftovers()).
    static std::shared_ptr<SettingsSuite> named(const std::string& name);

    // A suite of its own over `file`, read from it now. named() is what the
    // application uses; tests use this to see what a restart would load.
    explicit SettingsSuite(std::filesystem::path file);
    ~SettingsSuite();

    SettingsSuite(const SettingsSuite&) = delete;
    SettingsSuite& operator=(const SettingsSuite&) = delete;

    const std::filesystem::path& filePath() const;

    // None when neither the suite nor the registration domain has the key.
    std::optional<Value> objectForKey(std::string_view key) const;
    // A text, or the text form of a number or flag; none otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // Numbers, numeric texts and flags; 0 for anything else, absence included.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    // Stored bytes; none for a missing key or a value of another kind.
    std::optional<std::string> dataForKey(std::string_view key) const;

    // A null value removes the key, as nothing could tell a stored null from
    // no value anyway.
    void setObject(std::string_view key, const Value& value);
    void setData(std::string_view key, std::string_view bytes);
    void removeObjectForKey(std::string_view key);

    // Merged over earlier registrations; ignored unless a dictionary.
    void registerDefaults(const Value& dictionary);

    // The registration domain overlaid with the stored entries.
    Value dictionaryRepresentation() const;

    // Writes the stored entries when they changed since the last write.
    // False (with a console report) when the file could not be written; the
    // entries stay in memory and the next synchronize() tries again.
    bool synchronize();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace fnd
