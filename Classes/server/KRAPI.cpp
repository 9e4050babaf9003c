/*
 * Runs the server client's shared state: one lazily made instance owns the request queue, a
 * settings dictionary and the account fields. Settings live in two places, the suite that is
 * written key by key and the in-memory dictionary that loadSettings() and saveSettings() copy from
 * and to one suite key. lock_ covers the dictionary and the suite writes; it is recursive because
 * locked methods here call one another. The account fields have a plain mutex of their own, so
 * reading them does not wait for a settings flush.
 */
#include "Classes/server/KRAPI.h"

#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRApplicationServices.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/HttpClient.h"

namespace {
constexpr std::size_t kMaxConcurrentRequests = 8;
constexpr double kDefaultTimeoutSeconds = 30.0;
constexpr const char* kSettingsKey = "tl_settings";
constexpr const char* kAccessLevelKey = "tl_session_auth_access_level";
constexpr const char* kTokenKey = "tl_token";
constexpr const char* kInvalidToken = "INVALID_TOKEN";
// Indexed by "auto_refresh", in seconds: index 2 gives 300, and 0 to 6 are the valid indexes.
constexpr std::array<std::int64_t, 7> kCacheLifetimes{60, 120, 300, 600, 1800, 3600, 86400};

// The size check comes first so that one index is valid in both texts. The casts matter because
// std::tolower is undefined for a negative char other than EOF.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
} // namespace

// The constructor is private, so the instance is made with new, as std::make_shared could not
// reach it. The static is initialised once, even when several threads ask first.
std::shared_ptr<KRAPI> KRAPI::sharedKRAPI() {
    // Never destroyed: requests on the queue may still reach it at exit.
    static auto* instance = new std::shared_ptr<KRAPI>(new KRAPI());
    return *instance;
}

KRAPI::KRAPI()
    : mapTileCache_(net::DownloadCache::inCachesFolder("MapTileStore")),
      settings_(std::make_unique<fnd::Value>(builtInSettings())),
      operationQueue_(std::make_unique<fnd::OperationQueue>("KRAPI", kMaxConcurrentRequests)) {
    net::HttpClient::setDefaultTimeoutSeconds(kDefaultTimeoutSeconds);
    // Each request answers its delegate on the main loop: a request still
    // queued is work the application has under way.
    operationQueue_->setCountsAsMainLoopWork(true);
    buildUnitAbbreviationArrays();
}

// Cancels before waiting, so queued work is told to stop, and waits before the members go, since a
// running operation may still use them.
KRAPI::~KRAPI() {
    operationQueue_->cancelAllOperations();
    operationQueue_->waitUntilAllOperationsAreFinished();
}

// Builds a fresh value on each call, so the constructor can hand it to settings_ and
// forgetSettingInDictionary() can compare with it after settings_ has changed.
fnd::Value KRAPI::builtInSettings() {
    return fnd::Value{{"units_wind_speed", 3}, {"units_temperature", 1}, {"units_distance", 1},
                      {"units_pressure", 0},   {"units_wave_height", 1}, {"map_layer", 1},
                      {"sort_alert", 5},       {"sort_favorite", 5},     {"sort_search", 1},
                      {"gps_radius", 3},       {"map_type", 2},          {"auto_refresh", 2}};
}

std::shared_ptr<fnd::SettingsSuite> KRAPI::userDefaults() {
    return KRApplicationServices::current()->userDefaults();
}

void KRAPI::enqueueAPIRequest(std::shared_ptr<fnd::Operation> request) {
    operationQueue_->addOperation(std::move(request));
}

std::int64_t KRAPI::secondsToCache() {
    const std::int64_t index = userDefaults()->integerForKey("auto_refresh");
    // Every request asks: the line is only formatted when it will be written.
    if (fnd::Log::minimumLevel() <= fnd::LogLevel::Debug) {
        fnd::Log::debug(fnd::format("seconds to cache: %ld", index));
    }
    // An index of 7 or -1 is reported and gives 0 seconds; the test on the signed value must come
    // before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<std::int64_t>(kCacheLifetimes.size())) {
        KR_REPORT_ASSERT("");
        return 0;
    }
    return kCacheLifetimes[static_cast<std::size_t>(index)];
}

void KRAPI::clearKRAPIRequestCache() {
    const auto cache = net::DownloadCache::sharedCache();
    cache->clearCachedResponses(net::CacheStoragePolicy::Session);
    cache->clearCachedResponses(net::CacheStoragePolicy::Permanent);
    fnd::Log::info("clear cache called");
}

// Several requests can be refused over the same token. The first call replaces the stored one
// while holding the lock, so a later call with the old token no longer matches and returns without
// a second alert or fetch.
void KRAPI::invalidTokenDetected(std::string_view token) {
    std::scoped_lock guard(lock_);
    const auto stored = userDefaults()->stringForKey(kTokenKey);
    if (!stored || !equalIgnoringCase(*stored, token)) {
        return;
    }
    saveSettingsValue(kInvalidToken, kTokenKey);
    // Reads the level from the suite, not from accessLevel_. Level 0 gets no alert, but the token
    // fetch below starts either way.
    if (userDefaults()->integerForKey(kAccessLevelKey) != 0) {
        fnd::MainLoop::main().post([] {
            KRApplicationServices::current()->showAlert(
                "Warning", "Your session has been expired. Please go to settings tab and sign-in, again.",
                "OK");
        });
    }
    KRApplicationServices::current()->startSessionTokenFetch();
}

// The stored dictionary replaces the current one whole, without merging: a built-in key it lacks
// is absent afterwards.
bool KRAPI::loadSettings() {
    const auto stored = userDefaults()->objectForKey(kSettingsKey);
    if (!stored || !stored->is_object()) {
        return false;
    }
    std::scoped_lock guard(lock_);
    *settings_ = *stored;
    return true;
}

void KRAPI::saveSettings() {
    std::scoped_lock guard(lock_);
    const auto suite = userDefaults();
    suite->setObject(kSettingsKey, *settings_);
    suite->synchronize();
}

// Returns a copy made under the lock, so the caller can read it while another thread changes the
// dictionary.
fnd::Value KRAPI::settings() const {
    std::scoped_lock guard(lock_);
    return *settings_;
}

std::optional<fnd::Value> KRAPI::settingsValueForKey(std::string_view key) {
    return userDefaults()->objectForKey(key);
}

std::optional<fnd::Value> KRAPI::copySettingsValueForKey(std::optional<std::string_view> key) {
    std::scoped_lock guard(lock_);
    if (!key) {
        KR_REPORT_ASSERT("");
        return std::nullopt;
    }
    return userDefaults()->objectForKey(*key);
}

// Changes the suite only; the dictionary that settings() returns keeps its old entry.
void KRAPI::saveSettingsValue(const fnd::Value& value, std::string_view key) {
    std::scoped_lock guard(lock_);
    const auto suite = userDefaults();
    suite->setObject(key, value);
    suite->synchronize();
}

void KRAPI::removeSettingsKey(std::optional<std::string_view> key) {
    std::scoped_lock guard(lock_);
    if (!key) {
        KR_REPORT_ASSERT("");
    } else {
        userDefaults()->removeObjectForKey(*key);
        forgetSettingInDictionary(*key);
    }
    // Runs for a missing key too. After a removal it writes the changed dictionary back and
    // flushes both changes to disk together.
    saveSettings();
}

// The dictionary starts as the built-in values: a removed setting goes back
// to its built-in value, since the process has no other copy of it.
void KRAPI::forgetSettingInDictionary(std::string_view key) {
    if (!settings_->is_object()) {
        return;
    }
    const std::string name(key);
    const fnd::Value builtIn = builtInSettings();
    if (const auto found = builtIn.find(name); found != builtIn.end()) {
        (*settings_)[name] = *found;
    } else {
        // Removing "units_distance" puts 1 back through the branch above, while a key with no
        // built-in value is erased here; erasing an absent key does nothing.
        settings_->erase(name);
    }
}

void KRAPI::sendToKestalMessage(std::string_view message, std::string_view key) {
    constexpr double kLogRequestTimeoutSeconds = 10.0;
    // With no token stored, the log line still goes out and carries this text in the token's
    // place.
    const std::string token = userDefaults()->stringForKey(kTokenKey).value_or("(null)");
    net::HttpClient::getAndForget(DebugOutput::logAddress(token, key, message), kLogRequestTimeoutSeconds);
}

// Copies the running level to the suite, where setLastKnownAccessLevel() can pick it up again;
// accessLevel_ itself starts at 0 in each process.
void KRAPI::saveAccessLevel() {
    std::scoped_lock guard(lock_);
    saveSettingsValue(accessLevel(), kAccessLevelKey);
}

void KRAPI::setLastKnownAccessLevel() {
    std::scoped_lock guard(lock_);
    setAccessLevel(static_cast<std::uint64_t>(userDefaults()->integerForKey(kAccessLevelKey)));
}

std::string KRAPI::emailAddress() const {
    std::scoped_lock guard(accountLock_);
    return emailAddress_;
}

void KRAPI::setEmailAddress(std::string address) {
    std::scoped_lock guard(accountLock_);
    emailAddress_ = std::move(address);
}

// The returned pointer shares ownership, so the device stays alive for the caller even if a setter
// replaces it meanwhile. activeProfile() works the same way.
std::shared_ptr<KRAlertDevice> KRAPI::iphoneAlertDevice() const {
    std::scoped_lock guard(accountLock_);
    return iphoneAlertDevice_;
}

void KRAPI::setIphoneAlertDevice(std::shared_ptr<KRAlertDevice> device) {
    std::scoped_lock guard(accountLock_);
    iphoneAlertDevice_ = std::move(device);
}

std::shared_ptr<KRProfile> KRAPI::activeProfile() const {
    std::scoped_lock guard(accountLock_);
    return activeProfile_;
}

void KRAPI::setActiveProfile(std::shared_ptr<KRProfile> profile) {
    std::scoped_lock guard(accountLock_);
    activeProfile_ = std::move(profile);
}
