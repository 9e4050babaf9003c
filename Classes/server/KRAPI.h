#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace fnd {
class Operation;
class OperationQueue;
class SettingsSuite;
} // namespace fnd
namespace net {
class DownloadCache;
}
class KRAlertDevice;
class KRProfile;
class KestalAPISessionOperation;
class KestalAPISessionGetTokenOperation;
class KestalAPISessionAuthUserOperation;
class KestalAPISessionPurgeTokenOperation;
class KestalAPIMemberAddMemberOperation;
class KestalAPIMemberUpdateAccountOperation;
class KestalAPIMemberResetPasswordOperation;
class KestalAPISessionTokenDelegate;
class KestalAPISessionAuthUserDelegate;
class KestalAPISessionPurgeTokenDelegate;
class KestalAPIMemberAddMemberDelegate;
class KestalAPIMemberUpdateAccountDelegate;
class KestalAPIMemberResetPasswordDelegate;

// The process-wide entry point of the server client: the settings store of
// the whole application, the queue every request runs on, the account state
// of the running process, and the lifetime of cached server replies.
class KRAPI {
public:
    static std::shared_ptr<KRAPI> sharedKRAPI();

    // Adds a request or session operation to the queue, which keeps it until
    // it has finished. At most eight run at once.
    void enqueueAPIRequest(std::shared_ptr<fnd::Operation> request);

    // The radius of place and position searches.
    float searchDistanceInKM() const { return 110.0f; }
    // How long server replies stay fresh, from the "auto_refresh" index.
    std::int64_t secondsToCache();
    // Empties both storages of the shared download cache (not the tile cache).
    void clearKRAPIRequestCache();
    // The server refused `token`: when it is still the stored one, marks it
    // invalid, tells a signed-in user and fetches a new anonymous token.
    void invalidTokenDetected(std::string_view token);

    // Replaces the settings dictionary with the stored "tl_settings"; false
    // (keeping the built-in one) when nothing was stored yet.
    bool loadSettings();
    void saveSettings();

    // A missing key reads as none; each reader picks its own fallback.
    std::optional<fnd::Value> settingsValueForKey(std::string_view key);
    // The setting's text form (a number in decimal, as the server's
    // addresses carry it); the empty text when absent or not a scalar.
    std::string settingsTextForKey(std::string_view key);
    // As settingsValueForKey, holding the facade's lock; a missing key text
    // is reported.
    std::optional<fnd::Value> copySettingsValueForKey(std::optional<std::string_view> key);
    // Stores the value and flushes the suite to disk at once.
    void saveSettingsValue(const fnd::Value& value, std::string_view key);
    // Deletes the key from the suite; in the settings dictionary a built-in
    // setting takes its built-in value again and any other key goes.
    void removeSettingsKey(std::optional<std::string_view> key);
    // One line to the server log.
    void sendToKestalMessage(std::string_view message, std::string_view key);

    void saveAccessLevel();
    void setLastKnownAccessLevel();

    std::uint64_t accessLevel() const { return accessLevel_.load(); }
    void setAccessLevel(std::uint64_t level) { accessLevel_.store(level); }

    // Whose the session is changes at a sign-in that takes effect and at a
    // sign-out, while the token may stay the same: an answer about the
    // session as it was when asked belongs to one that is over and changes
    // nothing. Each change starts a new generation; a session operation
    // notes the one it was made in (KestalAPISessionOperation).
    std::uint64_t sessionGeneration() const { return sessionGeneration_.load(); }
    // The new generation. Call with the session lock held.
    std::uint64_t beginSessionGeneration() { return ++sessionGeneration_; }
    // Held from the look at whether an answer still counts until its
    // settings are written, and around a change of generation, so that a
    // sign-in or sign-out cannot come in between. Never held while waiting
    // for the main thread.
    std::unique_lock<std::mutex> lockSessionState() { return std::unique_lock(sessionStateLock_); }
    std::string emailAddress() const;
    void setEmailAddress(std::string address);
    std::shared_ptr<KRAlertDevice> iphoneAlertDevice() const;
    void setIphoneAlertDevice(std::shared_ptr<KRAlertDevice> device);
    std::shared_ptr<KRProfile> activeProfile() const;
    void setActiveProfile(std::shared_ptr<KRProfile> profile);

    // Units and compass. Unit indexes are the settings' values ("units_wind_speed"
    // and the others); speed conversions also know index 4, Beaufort. An index
    // outside a table is a broken precondition and gives 0, except where noted.
    // All arithmetic is single precision.
    const std::vector<std::string>& speedUnitAbbreviationArray() const { return speedUnitAbbreviationArray_; }
    const std::vector<std::string>& temperatureUnitAbbreviationArray() const {
        return temperatureUnitAbbreviationArray_;
    }
    const std::vector<std::string>& distanceUnitAbbreviationArray() const {
        return distanceUnitAbbreviationArray_;
    }
    const std::vector<std::string>& pressureUnitAbbreviationArray() const {
        return pressureUnitAbbreviationArray_;
    }
    const std::vector<std::string>& waveHeightUnitAbbreviationArray() const {
        return waveHeightUnitAbbreviationArray_;
    }
    // The empty text for an index outside the list.
    std::string speedUnitAbbreviationOf(std::uint64_t index) const;
    std::string temperatureUnitAbbreviationOf(std::uint64_t index) const;
    std::string distanceUnitAbbreviationOf(std::uint64_t index) const;
    std::string pressureUnitAbbreviationOf(std::uint64_t index) const;
    std::string waveHeightUnitAbbreviationOf(std::uint64_t index) const;
    // An unknown unit is only logged to the console.
    float convertFromMPSSpeedValue(float value, std::uint64_t unit) const;
    // The index stored under a unit setting, read as UnitSetting reads it
    // (0 when never stored); a negative one wraps to a huge index, which
    // every table takes as unknown.
    std::uint64_t unitSettingIndex(std::string_view key);
    // Beaufort (index 4) cannot be converted back.
    float convertToMPSSpeedValue(float value, std::uint64_t unit) const;
    float convertFromCTemperatureValue(float value, std::uint64_t unit) const;
    float convertFromPaPressureValue(float value, std::uint64_t unit) const;
    float convertFromMWaveHeightValue(float value, std::uint64_t unit) const;
    // To the unit the user chose; a missing setting reads as index 0. No
    // value gives no value.
    std::optional<float> copyConvertFromMPSToSettingsSpeedValue(std::optional<float> value);
    std::optional<float> copyConvertFromCToSettingsTemperatureValue(std::optional<float> value);
    std::optional<float> copyConvertFromPaToSettingsPressureValue(std::optional<float> value);
    std::optional<float> copyConvertFromMToSettingsWaveHeightValue(std::optional<float> value);
    // None for a negative distance and for an unknown unit.
    std::optional<float> copyConvertFromKMToSettingsDistanceValue(float value);

    // Session and member starters: each queues one operation on the stored
    // token ("tl_token") and returns it at once; the delegate hears of the
    // outcome on the main thread. Texts are passed as the user typed them.
    std::shared_ptr<KestalAPISessionGetTokenOperation>
    sessionGetTokenDelegate(const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate);
    // A token check, or a token fetch when no token is stored.
    std::shared_ptr<KestalAPISessionOperation>
    sessionCheckTokenDelegate(const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate);
    std::shared_ptr<KestalAPISessionAuthUserOperation>
    sessionAuthUser(std::string_view username, std::string_view password,
                    const std::shared_ptr<KestalAPISessionAuthUserDelegate>& delegate);
    std::shared_ptr<KestalAPISessionPurgeTokenOperation>
    sessionPurgeTokenDelegate(const std::shared_ptr<KestalAPISessionPurgeTokenDelegate>& delegate);
    std::shared_ptr<KestalAPIMemberAddMemberOperation>
    memberCreateAccount(std::string_view email, std::string_view password, bool newsletter,
                        const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate);
    std::shared_ptr<KestalAPIMemberUpdateAccountOperation>
    memberUpdateAccount(std::string_view username, std::string_view password, std::string_view newEmail,
                        std::string_view newPassword,
                        const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate);
    std::shared_ptr<KestalAPIMemberResetPasswordOperation>
    memberResetPasswordForAccount(std::string_view email,
                                  const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate);

    const std::shared_ptr<net::DownloadCache>& mapTileCache() const { return mapTileCache_; }
    // The built-in settings dictionary, or the one loadSettings() read.
    fnd::Value settings() const;
    fnd::OperationQueue& operationQueue() { return *operationQueue_; }

    // The suite every setting lives in (the application delegate's).
    static std::shared_ptr<fnd::SettingsSuite> userDefaults();

    ~KRAPI();
    KRAPI(const KRAPI&) = delete;
    KRAPI& operator=(const KRAPI&) = delete;

private:
    KRAPI();
    static fnd::Value builtInSettings();
    void forgetSettingInDictionary(std::string_view key);

    mutable std::recursive_mutex lock_;
    std::shared_ptr<net::DownloadCache> mapTileCache_;
    std::unique_ptr<fnd::Value> settings_;
    std::unique_ptr<fnd::OperationQueue> operationQueue_;
    std::atomic<std::uint64_t> accessLevel_{0};
    std::atomic<std::uint64_t> sessionGeneration_{0};
    std::mutex sessionStateLock_;

    mutable std::mutex accountLock_;
    std::string emailAddress_;
    std::shared_ptr<KRAlertDevice> iphoneAlertDevice_;
    std::shared_ptr<KRProfile> activeProfile_;

    // Units and compass: display abbreviations indexed by the unit settings.
    void buildUnitAbbreviationArrays();
    // Session: the stored token and the wind unit the push token is
    // registered with.
    std::optional<std::string> storedToken();
    std::uint64_t storedWindSpeedUnit();
    std::vector<std::string> speedUnitAbbreviationArray_;
    std::vector<std::string> temperatureUnitAbbreviationArray_;
    std::vector<std::string> distanceUnitAbbreviationArray_;
    std::vector<std::string> pressureUnitAbbreviationArray_;
    std::vector<std::string> waveHeightUnitAbbreviationArray_;
};
