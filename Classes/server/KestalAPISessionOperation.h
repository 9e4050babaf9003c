#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KestalAPIOperation.h"
#include "Classes/server/KestalAPIResult.h"

class KRAlertDevice;

// The base of the operations that answer with a user: reads the user record
// of a reply into its fields and the settings, fetches this phone's alert
// device, registers and unregisters the push token, and hands the server's
// messages for the user to the application, each at most once per run.
class KestalAPISessionOperation : public KestalAPIOperation {
public:
    using MessageAction = KRApplicationServices::MessageAction;

    KestalAPISessionOperation(fnd::Passkey key, std::optional<std::string> token);
    ~KestalAPISessionOperation() override;

    // 0 is a guest; any other value an account.
    std::uint64_t accessLevel() const { return accessLevel_; }
    void setAccessLevel(std::uint64_t level) { accessLevel_ = level; }
    // Index 0 to 3 of kph, kts, mps, mph; sent with the push token.
    std::uint64_t windSpeedUnit() const { return windSpeedUnit_; }
    void setWindSpeedUnit(std::uint64_t unit) { windSpeedUnit_ = unit; }
    const std::optional<std::string>& pushNotificationDeviceToken() const {
        return pushNotificationDeviceToken_;
    }
    void setPushNotificationDeviceToken(std::optional<std::string> token);

    // From the reply's user object.
    const std::optional<std::string>& username() const { return username_; }
    const std::optional<std::string>& emailAddress() const { return emailAddress_; }
    const std::shared_ptr<KRAlertDevice>& iphoneAlertDevice() const { return iphoneAlertDevice_; }
    // The advertising flags as sent; null when missing.
    const fnd::Value& showAds() const;
    const fnd::Value& showAdsToggle() const;
    const fnd::Value& defaultAdsToggleState() const;
    const std::string& member_id() const { return member_id_; }
    const std::optional<std::string>& status_message() const { return status_message_; }
    const fnd::Value& active_profile_id() const;

    // The server message handed to the application last.
    const std::string& message_title() const { return message_title_; }
    const std::string& message_message() const { return message_message_; }
    const std::string& message_expire() const { return message_expire_; }
    const std::string& message_id() const { return message_id_; }
    const std::vector<MessageAction>& messageButtonsArray() const { return messageButtonsArray_; }
    // The delivered-message list as this operation last stored it.
    const fnd::Value& savedMessagesArray() const;

    // The check and sign-in result: access level, user name, e-mail and alert
    // device, up to the first that is missing.
    KestalAPIResult userResult() const;

protected:
    // What the factories report of a missing token or delegate, naming the
    // place (`fileName`, `lineNumber`) the operation is made at; it is made
    // all the same.
    static void reportMissingTokenOrDelegate(const std::optional<std::string>& token, bool hasDelegate,
                                             const char* fileName, int lineNumber);
    // The user of a reply that names the session's user: read with
    // `sessionState` (KRAPI::lockSessionState()) held; then, with it
    // released, a signed-in user's phone is registered for alerts.
    void takeUser(const fnd::Value& reply, std::unique_lock<std::mutex>& sessionState);
    // Reads the user object ("tl_user") and status message of `reply` into
    // the fields and the settings, and hands the first new server message to
    // the application.
    void convertJSONDictionaryToUser(const fnd::Value& reply);
    // Fetches the account's devices and keeps this phone's.
    void requestAlertDevice();
    void registerDeviceToken();
    void unregisterDeviceToken();
    // Hands the current message to the application on the main thread,
    // without waiting.
    void dispatchAlert();

    // An account rather than a guest: this operation's access level is not 0
    // and the stored user name is not "Guest".
    bool isSignedInUser() const;
    // Whether the session this operation asked about is over: another
    // token (a newer fetch) has taken its token's place in the settings, or
    // a sign-in or sign-out has taken effect since the operation was made
    // (KRAPI::sessionGeneration()). Its reply must then not overwrite the
    // newer session's state. A token marked invalid is no replacement.
    bool sessionWasReplaced() const;
    // For an answer that makes the session another user's (a sign-in):
    // starts a new generation, which this operation belongs to, so that
    // answers asked about the session before it no longer count. Call with
    // KRAPI::lockSessionState() held.
    void takeOverSession();

    void setIphoneAlertDevice(std::shared_ptr<KRAlertDevice> device) {
        iphoneAlertDevice_ = std::move(device);
    }
    void setStatusMessage(std::optional<std::string> message) { status_message_ = std::move(message); }

    static constexpr const char* kSessionServicePath = "krengine/rest/session/";
    static constexpr const char* kAlertServicePath = "krengine/rest/alert/";
    static constexpr const char* kMemberServicePath = "krengine/rest/member/";

private:
    void readUserObject(const fnd::Value& user);
    void seedLastProfileViewed();
    void deliverFirstNewMessage(const fnd::Value& messages);
    bool readMessage(const fnd::Value& message);
    void applyAdvertisingFlags();
    std::optional<std::string> windUnitWord() const;

    std::uint64_t accessLevel_ = 0;
    std::uint64_t windSpeedUnit_ = 3;
    std::uint64_t sessionGeneration_ = 0;
    std::optional<std::string> pushNotificationDeviceToken_;
    std::optional<std::string> username_;
    std::optional<std::string> emailAddress_;
    std::shared_ptr<KRAlertDevice> iphoneAlertDevice_;
    std::string member_id_;
    std::optional<std::string> status_message_;
    std::string message_title_;
    std::string message_message_;
    std::string message_expire_;
    std::string message_id_;
    std::vector<MessageAction> messageButtonsArray_;
    // The fields kept as the server sent them.
    struct SentValues;
    std::unique_ptr<SentValues> sent_;
};
