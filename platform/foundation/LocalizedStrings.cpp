/*
 * Finds the text for a key in JSON tables kept in memory. Each lookup holds the one mutex while
 * tablesLocked makes sure the tables fit the present folder and language, then tries the chosen
 * language before English. setLanguage only records a name; the next lookup notices the difference
 * and reloads.
 */
#include "platform/foundation/LocalizedStrings.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

namespace fnd {

namespace {

constexpr std::string_view kFallbackLanguage = "en";

// The folder and language say what the tables were loaded for and serve as the cache key. `chosen`
// stays empty when the language is English.
struct Tables {
    std::filesystem::path directory;
    std::string language;
    Value chosen = Value::object();
    Value english = Value::object();
};

struct StringsState {
    std::mutex mutex;
    std::string chosenLanguage;
    std::optional<Tables> tables;
};

StringsState& stringsState() {
    static StringsState state;
    return state;
}

std::string languageOfLocaleName(std::string_view name) {
    // Cuts at the first separator, so "C.UTF-8" becomes "C" and then "en".
    const std::size_t end = name.find_first_of("_.@-");
    std::string language(name.substr(0, end));
    if (language.empty() || language == "C" || language == "POSIX") {
        return std::string(kFallbackLanguage);
    }
    return language;
}

std::string environmentLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return languageOfLocaleName(value);
        }
    }
    return std::string(kFallbackLanguage);
}

// Any failure gives an empty dictionary, so lookups fall through to the next table or to the key
// itself.
Value loadedTable(const std::filesystem::path& file, bool reportMissing) {
    const auto text = AtomicFile::read(file);
    if (!text) {
        if (reportMissing) {
            Log::error("no string table " + file.string());
        }
        return Value::object();
    }
    std::string problem;
    auto table = parseJson(*text, &problem);
    if (!table || !table->is_object()) {
        Log::error("the string table " + file.string() + " is not a JSON dictionary (" + problem + ")");
        return Value::object();
    }
    return std::move(*table);
}

// The caller must hold the mutex. Calling LocalizedStrings::language() from here instead would
// lock it a second time and deadlock.
std::string languageLocked(const StringsState& state) {
    return state.chosenLanguage.empty() ? environmentLanguage() : state.chosenLanguage;
}

const Tables& tablesLocked(StringsState& state) {
    const std::filesystem::path directory = Bundle::resourcesDirectory() / "strings";
    const std::string language = languageLocked(state);
    // Only a new folder or language causes a reload. A table edited on disk, or one that failed to
    // load, stays as it is until then.
    if (!state.tables || state.tables->directory != directory || state.tables->language != language) {
        Tables tables{directory, language, Value::object(),
                      loadedTable(directory / (std::string(kFallbackLanguage) + ".json"), true)};
        if (language != kFallbackLanguage) {
            // Languages without their own table are expected: English serves them.
            tables.chosen = loadedTable(directory / (language + ".json"), false);
        }
        state.tables = std::move(tables);
    }
    return *state.tables;
}

} // namespace

std::string LocalizedStrings::localizedString(std::string_view key) {
    StringsState& state = stringsState();
    std::scoped_lock lock(state.mutex);
    const Tables& tables = tablesLocked(state);
    for (const Value* table : {&tables.chosen, &tables.english}) {
        // An entry that is not a string counts as missing, so a number in the chosen table gives
        // way to the English text.
        if (const Value* text = member(*table, key); text && text->is_string()) {
            return text->get<std::string>();
        }
    }
    return std::string(key);
}

std::string LocalizedStrings::language() {
    StringsState& state = stringsState();
    std::scoped_lock lock(state.mutex);
    return languageLocked(state);
}

void LocalizedStrings::setLanguage(std::string language) {
    StringsState& state = stringsState();
    std::scoped_lock lock(state.mutex);
    state.chosenLanguage = std::move(language);
}

} // namespace fnd
