/*
 * Builds one password-reset call to the member service and maps its outcome to a status code.
 * invokeAPIRequest() ends early when no user name is set, otherwise sends a single blocking GET
 * and lets statusOfReply() turn the JSON into a code. The table from refusals() then pairs server
 * codes with alert texts, so the user name has to be set before the operation runs.
 */
#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPIRequest.h"

namespace {
constexpr std::int64_t kResetPasswordNoUsername = 5;
constexpr std::int64_t kResetPasswordCode10 = 10;
constexpr std::int64_t kResetPasswordBadEmail = 11;
constexpr std::int64_t kResetPasswordUnknownUser = 15;
constexpr std::int64_t kResetPasswordEmailTaken = 24;
} // namespace

std::shared_ptr<KestalAPIMemberResetPasswordOperation> KestalAPIMemberResetPasswordOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate) {
    reportMissing(token, delegate != nullptr);
    return fnd::make<KestalAPIMemberResetPasswordOperation>(std::move(token), delegate);
}

KestalAPIMemberResetPasswordOperation::KestalAPIMemberResetPasswordOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate)
    : KestalAPIMemberOperationFor(key, std::move(token), delegate) {}

// The table is static because the returned span only points at it; a local array would be gone by
// the time the caller reads it. The entry for 10 has a code but no title or message.
std::span<const KestalAPIMemberOperation::Refusal> KestalAPIMemberResetPasswordOperation::refusals() const {
    static constexpr Refusal kRefusals[] = {
        {kResetPasswordCode10},
        {kResetPasswordBadEmail, kSignUpErrorTitle, kInvalidEmailMessage},
        {kResetPasswordUnknownUser, "Reset password error", "Username not found."},
        {kResetPasswordEmailTaken, kSignUpErrorTitle, kAccountExistsMessage},
    };
    return kRefusals;
}

std::int64_t KestalAPIMemberResetPasswordOperation::invokeAPIRequest() {
    // Guards the *email() below, which needs a value. The 5 returned here has no entry in
    // refusals().
    if (isBlank(email())) {
        return kResetPasswordNoUsername;
    }
    // The arguments fill the %@ places strictly in order, so a new parameter must go into the text
    // and the list at the same position. A missing token is sent as an empty tl_token.
    const fnd::Value reply = copyJSONRequestFromURLString(fnd::format(
        "%@%@sendPasswordResetToken?tl_apikey=%@&tl_token=%@&uid=%@&tl_username=%@&format=%@&v=%@",
        baseAddress(), kMemberServicePath, escapedApiKey(), escaped(token().value_or(std::string())),
        escaped(KRAPIRequest::deviceIdentifier()), escaped(*email()), kReplyFormat, kProtocolVersion));
    return statusOfReply(reply, "Error on member.sendPasswordResetToken  method.");
}
