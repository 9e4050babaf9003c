#include "Classes/server/KestalAPIMemberAddMemberOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIRequest.h"
#include "platform/foundation/SettingsSuite.h"

namespace {
constexpr std::int64_t kAddMemberSignedUpBefore = 27;
constexpr std::int64_t kAddMemberDuplicate = 10;
constexpr std::int64_t kAddMemberBadEmail = 11;
constexpr std::int64_t kAddMemberBadPassword = 12;
constexpr const char* kAddMemberAlertTitle = "Sign Up Error";
} // namespace

std::shared_ptr<KestalAPIMemberAddMemberOperation> KestalAPIMemberAddMemberOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate) {
    if (!token) {
        KR_REPORT_ASSERT("");
    }
    if (!delegate) {
        KR_REPORT_ASSERT("");
    }
    return fnd::make<KestalAPIMemberAddMemberOperation>(std::move(token), delegate);
}

KestalAPIMemberAddMemberOperation::KestalAPIMemberAddMemberOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate)
    : KestalAPISessionOperation(key, std::move(token)), delegate_(delegate) {}

bool KestalAPIMemberAddMemberOperation::validStatusCode(std::int64_t code) const {
    return code == kAddMemberDuplicate || code == kAddMemberBadEmail || code == kAddMemberBadPassword ||
           KestalAPISessionOperation::validStatusCode(code);
}

std::int64_t KestalAPIMemberAddMemberOperation::invokeAPIRequest() {
    if (!email_ || email_->empty()) {
        return kAddMemberBadEmail;
    }
    if (!password_ || password_->empty()) {
        return kAddMemberBadPassword;
    }
    const fnd::Value reply = copyJSONRequestFromURLString(
        fnd::format("%@%@addMember?tl_apikey=%@&tl_token=%@&uid=%@&email=%@&password=%@&newsletter=%@&"
                    "activity=%@&format=%@&v=%@",
                    baseAddress(), kMemberServicePath, escapedApiKey(),
                    escaped(token().value_or(std::string())), escaped(KRAPIRequest::deviceIdentifier()),
                    escaped(*email_), escaped(*password_), newsletter_ ? "true" : "false",
                    escaped(primaryActivity().value_or(std::string())), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code == kStatusNoNetwork) {
        return code;
    }
    if (code != kStatusSuccess && code != kAddMemberSignedUpBefore) {
        KR_REPORT_STATUS(code, "Error on member.addMember method.");
        return code;
    }
    static const fnd::Value kNoMember = fnd::Value::object();
    const fnd::Value* found = fnd::member(reply, "tl_user");
    const fnd::Value& user = found != nullptr && found->is_object() ? *found : kNoMember;
    const std::int64_t level = fnd::integerForKey(user, "access_level");
    setAccessLevel(level < 0 ? 0 : static_cast<std::uint64_t>(level));
    setStatusMessage(statusMessageOf(reply));

    // The facade still holds the state from before this sign-up.
    const auto api = KRAPI::sharedKRAPI();
    if (api->accessLevel() != 0 && KRAPI::userDefaults()->stringForKey("credentials_username") != "Guest") {
        const fnd::Value* memberID = fnd::member(user, "member_id");
        api->saveSettingsValue(memberID ? fnd::textValue(*memberID).value_or(std::string()) : std::string(),
                               "memberID");
        registerDeviceToken();
        requestAlertDevice();
    }
    return code;
}

void KestalAPIMemberAddMemberOperation::invokeFinishAction(std::int64_t code) {
    switch (code) {
    case kStatusSuccess:
    case kAddMemberSignedUpBefore:
        performOnMain([&] {
            KestalAPIResult result;
            result.username = email_;
            result.accessLevel = accessLevel();
            result.iphoneAlertDevice = iphoneAlertDevice();
            result.statusMessage = status_message();
            if (const auto delegate = delegate_.lock()) {
                delegate->memberAddMemberSucceeded(result);
            }
        });
        return;
    case kAddMemberDuplicate:
        showAlert(kAddMemberAlertTitle, "An account already exists with this email address.");
        break;
    case kAddMemberBadEmail:
        showAlert(kAddMemberAlertTitle, "Invalid email address.");
        break;
    case kAddMemberBadPassword:
        showAlert(kAddMemberAlertTitle, "Invalid password (at least 6 characters are required).");
        break;
    default:
        break;
    }
    reportFailure();
}

void KestalAPIMemberAddMemberOperation::invokeCancelAction() {
    reportFailure();
}

void KestalAPIMemberAddMemberOperation::reportFailure() {
    performOnMain([&] {
        if (const auto delegate = delegate_.lock()) {
            delegate->memberAddMemberFailed();
        }
    });
}
