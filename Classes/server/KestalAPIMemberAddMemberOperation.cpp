/*
 * Creates an account through the member service. invokeAPIRequest checks the input, sends the
 * request, stores the access level and message of a successful reply and returns a status code.
 * The base class's invokeFinishAction judges that code with isSuccess and refusals, shows an alert
 * if one applies and calls the delegate. successResult copies what invokeAPIRequest stored, so it
 * has the reply's values only after a successful run.
 */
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
} // namespace

std::shared_ptr<KestalAPIMemberAddMemberOperation> KestalAPIMemberAddMemberOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate) {
    reportMissing(token, delegate != nullptr);
    return fnd::make<KestalAPIMemberAddMemberOperation>(std::move(token), delegate);
}

KestalAPIMemberAddMemberOperation::KestalAPIMemberAddMemberOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate)
    : KestalAPIMemberOperationFor(key, std::move(token), delegate) {}

std::span<const KestalAPIMemberOperation::Refusal> KestalAPIMemberAddMemberOperation::refusals() const {
    // Static, because the returned span only points at this table and the base class reads it
    // after the function has returned.
    static constexpr Refusal kRefusals[] = {
        {kAddMemberDuplicate, kSignUpErrorTitle, kAccountExistsMessage},
        {kAddMemberBadEmail, kSignUpErrorTitle, kInvalidEmailMessage},
        {kAddMemberBadPassword, kSignUpErrorTitle, kInvalidPasswordMessage},
    };
    return kRefusals;
}

bool KestalAPIMemberAddMemberOperation::isSuccess(std::int64_t code) const {
    return code == kStatusSuccess || code == kAddMemberSignedUpBefore;
}

std::int64_t KestalAPIMemberAddMemberOperation::invokeAPIRequest() {
    // Returns the service's own refusal code without a request, so an empty address ends in the
    // same alert as one the service turns down.
    if (isBlank(email())) {
        return kAddMemberBadEmail;
    }
    if (isBlank(password_)) {
        return kAddMemberBadPassword;
    }
    // Dereferencing the address and the password relies on the two checks above. The arguments
    // fill the placeholders in order, so a new parameter needs its value at the matching position.
    const fnd::Value reply = copyJSONRequestFromURLString(
        fnd::format("%@%@addMember?tl_apikey=%@&tl_token=%@&uid=%@&email=%@&password=%@&newsletter=%@&"
                    "activity=%@&format=%@&v=%@",
                    baseAddress(), kMemberServicePath, escapedApiKey(),
                    escaped(token().value_or(std::string())), escaped(KRAPIRequest::deviceIdentifier()),
                    escaped(*email()), escaped(*password_), newsletter_ ? "true" : "false",
                    escaped(primaryActivity().value_or(std::string())), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code == kStatusNoNetwork) {
        return code;
    }
    // Must let through the same codes as isSuccess: one accepted only there would reach the
    // success callback without the access level and message being stored.
    if (code != kStatusSuccess && code != kAddMemberSignedUpBefore) {
        KR_REPORT_STATUS(code, "Error on member.addMember method.");
        return code;
    }
    // Stands in when the reply has no "tl_user" object; static, so the reference below stays
    // valid.
    static const fnd::Value kNoMember = fnd::Value::object();
    const fnd::Value* found = fnd::member(reply, "tl_user");
    const fnd::Value& user = found != nullptr && found->is_object() ? *found : kNoMember;
    const std::int64_t level = fnd::integerForKey(user, "access_level");
    // A negative level becomes 0, since a plain cast would turn -1 into 18446744073709551615.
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

KestalAPIResult KestalAPIMemberAddMemberOperation::successResult() const {
    KestalAPIResult result = KestalAPIMemberOperation::successResult();
    result.username = email();
    result.accessLevel = accessLevel();
    result.iphoneAlertDevice = iphoneAlertDevice();
    return result;
}
