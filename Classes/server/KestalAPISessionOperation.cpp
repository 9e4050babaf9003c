/*
 * Reads the user record of a server reply into fields and the shared settings, then does the
 * follow-up work for a signed-in user. takeUser runs both stages: convertJSONDictionaryToUser
 * under the session lock, then the push registration and the alert device request without it. The
 * settings are shared between operations, so the list of delivered messages has a mutex of its
 * own. sessionWasReplaced and takeOverSession work on a generation number taken from KRAPI, which
 * tells a late reply from a current one.
 */
#include "Classes/server/KestalAPISessionOperation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "Classes/server/UnitWords.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"

namespace {
constexpr const char* kDeliveredMessagesKey = "deliveredMessagesArray";
constexpr const char* kGuestUsername = "Guest";

// Two operations may read the same messages at once; each message must still
// be handed over only once.
std::mutex& deliveredMessagesLock() {
    static std::mutex lock;
    return lock;
}

std::optional<std::string> optionalTextOf(const fnd::Value& dictionary, std::string_view key) {
    const fnd::Value* value = fnd::member(dictionary, key);
    return value ? fnd::textValue(*value) : std::nullopt;
}

// A missing key and an explicit JSON null both come out as null, so callers cannot tell them
// apart.
fnd::Value valueAsSent(const fnd::Value& dictionary, std::string_view key) {
    const fnd::Value* value = fnd::member(dictionary, key);
    return value ? *value : fnd::Value();
}

// A value's text form, "0" for a JSON false; none when it has none.
std::string textFormOf(const fnd::Value& value) {
    return fnd::textValue(value).value_or(std::string());
}
} // namespace

// Defined here because the header does not have the complete JSON type. savedMessages starts as an
// empty array, so savedMessagesArray() gives a list even before any message was read.
struct KestalAPISessionOperation::SentValues {
    fnd::Value showAds;
    fnd::Value showAdsToggle;
    fnd::Value defaultAdsToggleState;
    fnd::Value activeProfileId;
    fnd::Value savedMessages = fnd::Value::array();
};

// The generation is taken when the operation is made, not when its request is sent, so a sign-in
// between the two already counts as a replacement.
KestalAPISessionOperation::KestalAPISessionOperation(fnd::Passkey key, std::optional<std::string> token)
    : KestalAPIOperation(key, std::move(token)),
      sessionGeneration_(KRAPI::sharedKRAPI()->sessionGeneration()), sent_(std::make_unique<SentValues>()) {}

// Must stay in this file: deleting the unique_ptr's SentValues needs the complete type, which the
// header only declares.
KestalAPISessionOperation::~KestalAPISessionOperation() = default;

void KestalAPISessionOperation::setPushNotificationDeviceToken(std::optional<std::string> token) {
    // Addresses hide it by its key; device lists in replies carry it too.
    if (token) {
        fnd::Log::addSecretValue(*token);
    }
    pushNotificationDeviceToken_ = std::move(token);
}

const fnd::Value& KestalAPISessionOperation::showAds() const {
    return sent_->showAds;
}

const fnd::Value& KestalAPISessionOperation::showAdsToggle() const {
    return sent_->showAdsToggle;
}

const fnd::Value& KestalAPISessionOperation::defaultAdsToggleState() const {
    return sent_->defaultAdsToggleState;
}

const fnd::Value& KestalAPISessionOperation::active_profile_id() const {
    return sent_->activeProfileId;
}

const fnd::Value& KestalAPISessionOperation::savedMessagesArray() const {
    return sent_->savedMessages;
}

KestalAPIResult KestalAPISessionOperation::userResult() const {
    KestalAPIResult result;
    result.accessLevel = accessLevel_;
    if (!username_) {
        return result;
    }
    result.username = username_;
    if (!emailAddress_) {
        return result;
    }
    result.email = emailAddress_;
    result.iphoneAlertDevice = iphoneAlertDevice_;
    return result;
}

bool KestalAPISessionOperation::sessionWasReplaced() const {
    // Checked before the tokens, since a changed generation settles the matter even when there is
    // no token to compare.
    if (sessionGeneration_ != KRAPI::sharedKRAPI()->sessionGeneration()) {
        return true;
    }
    const auto& checked = token();
    const auto stored = KRAPI::userDefaults()->stringForKey("tl_token");
    // With a token missing on either side, or the stored one marked invalid, there is nothing that
    // could have replaced this session.
    if (!checked || !stored || *stored == "INVALID_TOKEN") {
        return false;
    }
    // Tokens that differ only in letter case count as the same session.
    return !fnd::TextCase::equalIgnoringCase(*stored, *checked);
}

void KestalAPISessionOperation::takeOverSession() {
    sessionGeneration_ = KRAPI::sharedKRAPI()->beginSessionGeneration();
}

bool KestalAPISessionOperation::isSignedInUser() const {
    // A missing stored name is not "Guest" either, so a non-zero access level without a stored
    // name counts as signed in.
    return accessLevel_ != 0 && KRAPI::userDefaults()->stringForKey("credentials_username") != kGuestUsername;
}

void KestalAPISessionOperation::reportMissingTokenOrDelegate(const std::optional<std::string>& token,
                                                             bool hasDelegate, const char* fileName,
                                                             int lineNumber) {
    const auto report = [fileName, lineNumber] {
        DebugOutput::sharedDebug()->output(DebugOutput::assertTitle(), true, false, fileName, lineNumber, "");
    };
    // The two checks are independent: with both token and delegate missing, two reports are made.
    if (!token) {
        report();
    }
    if (!hasDelegate) {
        report();
    }
}

void KestalAPISessionOperation::takeUser(const fnd::Value& reply,
                                         std::unique_lock<std::mutex>& sessionState) {
    convertJSONDictionaryToUser(reply);
    // The lock must be held on entry, as unlocking a unique_lock that owns nothing throws. It is
    // released here because the calls below wait for the server, and other users of the session
    // state would wait with them. The caller no longer holds it afterwards.
    sessionState.unlock();
    if (isSignedInUser()) {
        registerDeviceToken();
        requestAlertDevice();
    }
}

void KestalAPISessionOperation::convertJSONDictionaryToUser(const fnd::Value& reply) {
    static const fnd::Value kNoUser = fnd::Value::object();
    const fnd::Value* found = fnd::member(reply, "tl_user");
    // Without a user object an empty one is read instead, so name, e-mail and flags from an
    // earlier reply are cleared rather than kept. The missing name is then reported below.
    const fnd::Value& user = found != nullptr && found->is_object() ? *found : kNoUser;

    readUserObject(user);
    status_message_ = statusMessageOf(reply);
    // Must come before seedLastProfileViewed, which takes the profile from this field. In the same
    // way applyAdvertisingFlags relies on readUserObject having run.
    sent_->activeProfileId = valueAsSent(user, "active_profile_id");
    seedLastProfileViewed();
    if (const fnd::Value* messages = fnd::member(user, "messages")) {
        deliverFirstNewMessage(*messages);
    }
    if (!username_) {
        KR_REPORT_ASSERT("");
    }
    applyAdvertisingFlags();
    KRAPI::userDefaults()->synchronize();
}

void KestalAPISessionOperation::readUserObject(const fnd::Value& user) {
    const std::int64_t level = fnd::integerForKey(user, "access_level");
    // A negative level becomes 0, a guest. Cast directly, -1 would turn into 18446744073709551615
    // and pass for an account.
    accessLevel_ = level < 0 ? 0 : static_cast<std::uint64_t>(level);
    username_ = optionalTextOf(user, "tl_username");
    emailAddress_ = optionalTextOf(user, "email");
    sent_->showAds = valueAsSent(user, "show_ads");
    sent_->showAdsToggle = valueAsSent(user, "show_ads_toggle");
    sent_->defaultAdsToggleState = valueAsSent(user, "default_ads_toggle_state");
    member_id_ = optionalTextOf(user, "member_id").value_or(std::string());
}

void KestalAPISessionOperation::seedLastProfileViewed() {
    const auto suite = KRAPI::userDefaults();
    // A profile already chosen is kept; a stored 0 counts as none. With 42 stored nothing changes,
    // while with 0 stored and active profile 7 both settings below become 7.
    if (suite->objectForKey("lastProfileViewed") && suite->integerForKey("lastProfileViewed") != 0) {
        return;
    }
    const std::int64_t profileID = fnd::integerValue(sent_->activeProfileId);
    suite->setObject("lastProfileViewed", profileID);
    suite->synchronize();
    // The widget's setting uses -1 for no profile, where lastProfileViewed holds 0. That 0 also
    // lets a later reply try the seeding again.
    suite->setObject("widget_profile_id", profileID == 0 ? -1 : profileID);
    suite->synchronize();
}

void KestalAPISessionOperation::applyAdvertisingFlags() {
    const auto api = KRAPI::sharedKRAPI();
    const auto suite = KRAPI::userDefaults();
    // A JSON false has the text form "0", so this matches a toggle that is off by default. A
    // missing flag gives an empty text and does not match.
    if (textFormOf(sent_->defaultAdsToggleState) == "0") {
        suite->setObject("hasAds", "false");
        api->saveSettingsValue(1, "ads");
    }
    api->saveSettingsValue(member_id_, "memberID");
    suite->setObject("showAdsToggle", sent_->showAdsToggle);
    suite->setObject("defaultAdsToggleState", sent_->defaultAdsToggleState);
    if (textFormOf(sent_->showAds) == "false") {
        suite->setObject("hasAds", "false");
        api->saveSettingsValue(1, "ads");
    }
}

bool KestalAPISessionOperation::readMessage(const fnd::Value& message) {
    const fnd::Value* id = fnd::member(message, "id");
    const auto idText = id ? fnd::textValue(*id) : std::nullopt;
    if (!idText) {
        return false;
    }
    std::vector<MessageAction> buttons;
    // Missing or null actions mean a message without buttons. Anything else that is not a list of
    // objects makes the whole message unreadable, while a button lacking a type, label or url gets
    // an empty text for it.
    if (const fnd::Value* actions = fnd::member(message, "actions"); actions && !actions->is_null()) {
        if (!actions->is_array()) {
            return false;
        }
        for (const fnd::Value& action : *actions) {
            if (!action.is_object()) {
                return false;
            }
            buttons.push_back({optionalTextOf(action, "type").value_or(std::string()),
                               optionalTextOf(action, "label").value_or(std::string()),
                               optionalTextOf(action, "url").value_or(std::string())});
        }
    }
    // The fields are set only once the whole message has been read, so a message that is refused
    // halfway leaves the previous one intact.
    message_id_ = *idText;
    message_title_ = optionalTextOf(message, "title").value_or(std::string());
    message_message_ = optionalTextOf(message, "message").value_or(std::string());
    message_expire_ = optionalTextOf(message, "expire_time").value_or(std::string());
    messageButtonsArray_ = std::move(buttons);
    return true;
}

void KestalAPISessionOperation::deliverFirstNewMessage(const fnd::Value& messages) {
    if (!messages.is_array()) {
        return;
    }
    // Held from reading the list to storing it. Otherwise two operations could both find a message
    // missing from the list and both hand it over.
    std::scoped_lock guard(deliveredMessagesLock());
    const auto suite = KRAPI::userDefaults();
    fnd::Value delivered = suite->objectForKey(kDeliveredMessagesKey).value_or(fnd::Value::array());
    if (!delivered.is_array()) {
        delivered = fnd::Value::array();
    }
    sent_->savedMessages = delivered;
    for (const fnd::Value& message : messages) {
        if (!readMessage(message)) {
            fnd::Log::info("server message cannot be read, skipped: " + fnd::toJson(message));
            continue;
        }
        // A message is known by its id and expiry time together: if id 12 was delivered with
        // expiry 100 and comes again with expiry 200, it counts as new.
        fnd::Value pair = fnd::Value::array({message_id_, message_expire_});
        if (std::find(delivered.begin(), delivered.end(), pair) != delivered.end()) {
            continue;
        }
        delivered.push_back(std::move(pair));
        // Recorded before it is handed over, so that the next reader of the list already finds it.
        suite->setObject(kDeliveredMessagesKey, delivered);
        suite->synchronize();
        sent_->savedMessages = delivered;
        dispatchAlert();
        // At most one message is handed over for each reply. If A is known and B and C are new, B
        // goes out now and C stays unrecorded, to be found new when a later reply carries it.
        return;
    }
}

void KestalAPISessionOperation::dispatchAlert() {
    // Title, text and buttons are copied into the task, which may run after this operation has
    // read another message or has ended.
    fnd::MainLoop::main().post(
        [title = message_title_, message = message_message_, buttons = messageButtonsArray_] {
            KRApplicationServices::current()->dispatchAlertMessage(title, message, buttons);
        });
}

void KestalAPISessionOperation::requestAlertDevice() {
    const fnd::Value reply = copyJSONRequestFromURLString(fnd::format(
        "%@%@getAlertDevices?tl_apikey=%@&tl_token=%@&format=%@&v=%@", baseAddress(), kAlertServicePath,
        escapedApiKey(), escaped(token().value_or(std::string())), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code == kStatusNoNetwork) {
        return;
    }
    if (code != kStatusSuccess) {
        KR_REPORT_STATUS(code, "Error on alert.getAlertDevices method.");
        return;
    }
    const fnd::Value* devices = fnd::member(reply, "alert_devices");
    // A success without a list still replaces the device with what an empty value yields; after
    // the failures above the earlier device stays.
    iphoneAlertDevice_ = KRAlertDevice::phoneDeviceInList(devices ? *devices : fnd::Value());
}

std::optional<std::string> KestalAPISessionOperation::windUnitWord() const {
    // Guards the table access, as setWindSpeedUnit takes any number.
    if (windSpeedUnit_ >= UnitWords::kWindSpeedWords.size()) {
        return std::nullopt;
    }
    return UnitWords::kWindSpeedWords[windSpeedUnit_];
}

void KestalAPISessionOperation::registerDeviceToken() {
    // Without a push token there is nothing to register, and no request is sent.
    if (!pushNotificationDeviceToken_ || pushNotificationDeviceToken_->empty()) {
        return;
    }
    auto unitWord = windUnitWord();
    if (!unitWord) {
        // Beyond the server's four words: the default unit rather than none.
        KR_REPORT_ASSERT("");
        // A unit of 7, for example, is reported and then sent as mph, the word at index 3.
        unitWord = UnitWords::kWindSpeedWords.back();
    }
    const fnd::Value reply = copyJSONRequestFromURLString(fnd::format(
        "%@%@registerIPhoneToken?tl_apikey=%@&tl_token=%@&iphone_token=%@&units_wind=%@&format=%@&v=%@",
        baseAddress(), kAlertServicePath, escapedApiKey(), escaped(token().value_or(std::string())),
        escaped(*pushNotificationDeviceToken_), escaped(*unitWord), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code != kStatusSuccess && code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on alert.registerIPhoneToken method.");
    }
}

// The outcome is reported but not returned, so the caller goes on in the same way whether or not
// the server dropped the token.
void KestalAPISessionOperation::unregisterDeviceToken() {
    if (!pushNotificationDeviceToken_ || pushNotificationDeviceToken_->empty()) {
        return;
    }
    const fnd::Value reply = copyJSONRequestFromURLString(fnd::format(
        "%@%@unregisterIPhoneToken?tl_apikey=%@&tl_token=%@&iphone_token=%@&format=%@&v=%@", baseAddress(),
        kAlertServicePath, escapedApiKey(), escaped(token().value_or(std::string())),
        escaped(*pushNotificationDeviceToken_), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code != kStatusSuccess && code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on alert.unregisterIPhoneToken method.");
    }
}
