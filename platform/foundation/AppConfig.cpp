/*
 * Looks up configuration values by key and adds the fallbacks and slash rules that the individual
 * settings need. Getters go through text() to lookup(), which tries the overrides, then the
 * environment, then the parsed config.json; setters only change the overrides. All of them share
 * one ConfigState behind a mutex that is not recursive, so code holding it must not call a getter.
 * The file is parsed at the first lookup that gets as far as it, and kept until the resources
 * folder changes or reset() is called.
 */
#include "platform/foundation/AppConfig.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace fnd {

namespace {

constexpr std::string_view kServerBaseAddress = "server_base_address";
constexpr std::string_view kApiKey = "api_key";
constexpr std::string_view kImageHost = "image_host";
constexpr std::string_view kTileHost = "tile_host";
constexpr std::string_view kWebHost = "web_host";
constexpr std::string_view kAnalyticsId = "analytics_id";

// `mutex` guards every other field. `loadedFrom` is empty until the file has been looked for, and
// `file` stays a dictionary even when loading fails, so lookups need no special case.
struct ConfigState {
    std::mutex mutex;
    std::optional<std::filesystem::path> loadedFrom;
    Value file = Value::object();
    std::map<std::string, Value, std::less<>> overrides;
    // The key last handed to Log as a secret: each request asks for the key,
    // and registering means escaping it and re-sorting the secret list.
    std::string registeredApiKey;
};

ConfigState& configState() {
    static ConfigState state;
    return state;
}

// Failure gives an empty dictionary, not an error, so each key simply reads as missing. `problem`
// stays empty when the text is valid JSON but not a dictionary, such as a list.
Value loadedConfig(const std::filesystem::path& path) {
    const auto text = AtomicFile::read(path);
    if (!text) {
        Log::error("no configuration file " + path.string() + "; configuration values read as empty");
        return Value::object();
    }
    std::string problem;
    auto config = parseJson(*text, &problem);
    if (!config || !config->is_object()) {
        Log::error("the configuration file " + path.string() + " is not a JSON dictionary (" + problem +
                   "); configuration values read as empty");
        return Value::object();
    }
    return std::move(*config);
}

// The caller must hold the mutex and copy what it needs before releasing it, since a later reload
// replaces the value behind the reference.
const Value& fileLocked(ConfigState& state) {
    const std::filesystem::path directory = Bundle::resourcesDirectory();
    if (state.loadedFrom != directory) {
        state.file = loadedConfig(directory / "config.json");
        // Set after a failed load as well: the error is logged once per folder instead of at each
        // lookup, and a config.json added later to the same folder is not seen before reset().
        state.loadedFrom = directory;
    }
    return state.file;
}

// "image_host" becomes "VELMORA_IMAGE_HOST". Only a to z are changed, whatever the locale; digits,
// underscores and other characters stay.
std::string environmentName(std::string_view key) {
    std::string name = "VELMORA_";
    for (const char c : key) {
        name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return name;
}

// Returns a copy made under the lock, so the result stays valid when another thread changes an
// override or causes a reload.
std::optional<Value> lookup(std::string_view key) {
    ConfigState& state = configState();
    std::scoped_lock lock(state.mutex);
    if (const auto found = state.overrides.find(key); found != state.overrides.end()) {
        return found->second;
    }
    // The documented short names for the server address and its key.
    std::string variable = key == kServerBaseAddress ? "VELMORA_SERVER" : environmentName(key);
    // A variable set to the empty text counts as not set, and the file decides. What comes from
    // here is text, so a variable holding 12 gives "12" and not a number.
    if (const char* environment = std::getenv(variable.c_str()); environment && *environment) {
        return Value(environment);
    }
    return valueForKey(fileLocked(state), key);
}

// Empty stays empty: a lone "/" would look like a host, and the fallback in webHost() and the
// forgetting of an empty override would stop working.
std::string withFinalSlash(std::string address) {
    if (!address.empty() && address.back() != '/') {
        address += '/';
    }
    return address;
}

// No value means the override is removed, which uncovers the environment or the file again;
// removing one that was never set does nothing.
void setOverride(std::string_view key, std::optional<Value> value) {
    ConfigState& state = configState();
    std::scoped_lock lock(state.mutex);
    if (value) {
        state.overrides.insert_or_assign(std::string(key), std::move(*value));
    } else if (const auto found = state.overrides.find(key); found != state.overrides.end()) {
        state.overrides.erase(found);
    }
}

std::optional<Value> textOverride(std::string text) {
    return text.empty() ? std::nullopt : std::optional<Value>(Value(std::move(text)));
}

} // namespace

std::string AppConfig::serverBaseAddress() {
    return withFinalSlash(text(kServerBaseAddress));
}

void AppConfig::setServerBaseAddress(std::string address) {
    setOverride(kServerBaseAddress, textOverride(withFinalSlash(std::move(address))));
}

std::string AppConfig::apiKey() {
    std::string key = text(kApiKey);
    // The lock is taken only after text(), because lookup() locks the same mutex and a second lock
    // in this thread would deadlock. For the same reason Log::addSecretValue() must not call back
    // into AppConfig.
    ConfigState& state = configState();
    std::scoped_lock lock(state.mutex);
    if (key != state.registeredApiKey) {
        Log::addSecretValue(key);
        state.registeredApiKey = key;
    }
    return key;
}

void AppConfig::setApiKey(std::string key) {
    // Registered before it is stored, so no other thread can fetch the new key before Log knows
    // it; the move below also leaves `key` unusable.
    Log::addSecretValue(key);
    setOverride(kApiKey, textOverride(std::move(key)));
}

std::string AppConfig::imageHost() {
    const std::string host = text(kImageHost);
    // The fallback ends with "/", while a host set by itself is returned as it was given.
    return host.empty() ? serverBaseAddress() : host;
}

void AppConfig::setImageHost(std::string address) {
    setOverride(kImageHost, textOverride(std::move(address)));
}

std::string AppConfig::tileHost() {
    const std::string host = text(kTileHost);
    return host.empty() ? serverBaseAddress() : host;
}

void AppConfig::setTileHost(std::string address) {
    setOverride(kTileHost, textOverride(std::move(address)));
}

std::string AppConfig::webHost() {
    const std::string host = withFinalSlash(text(kWebHost));
    return host.empty() ? serverBaseAddress() : host;
}

void AppConfig::setWebHost(std::string address) {
    setOverride(kWebHost, textOverride(std::move(address)));
}

std::string AppConfig::hostOrWebHost(std::string_view key) {
    std::string host = text(key);
    if (host.empty()) {
        host = webHost();
    }
    // Removes every final slash, so "host//" gives "host". The loop is needed because webHost()
    // adds one itself.
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    return host;
}

std::string AppConfig::analyticsId() {
    return text(kAnalyticsId);
}

std::optional<Value> AppConfig::value(std::string_view key) {
    return lookup(key);
}

std::string AppConfig::text(std::string_view key) {
    const auto found = lookup(key);
    // A value that has no text form reads as empty, just like a missing key.
    return found ? textValue(*found).value_or(std::string()) : std::string();
}

void AppConfig::setValue(std::string_view key, const Value& value) {
    setOverride(key, value.is_null() ? std::nullopt : std::optional<Value>(value));
}

void AppConfig::reset() {
    ConfigState& state = configState();
    std::scoped_lock lock(state.mutex);
    state.overrides.clear();
    // Forgetting the folder makes the next lookup that needs the file parse it again, even in the
    // same folder. `registeredApiKey` is kept, since Log is not reset here.
    state.loadedFrom.reset();
}

} // namespace fnd
