/*
 * Sends the current and the new credentials of an account in one GET and maps the answer to a
 * status code. The current pair is checked before anything is sent, and a blank one yields the
 * same code that refusals() lists for a bad e-mail or password. The setters therefore have to be
 * called before the operation is queued.
 */
#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPIRequest.h"

namespace {
constexpr std::int64_t kUpdateAccountCode10 = 10;
constexpr std::int64_t kUpdateAccountBadEmail = 11;
constexpr std::int64_t kUpdateAccountBadPassword = 12;
constexpr std::int64_t kUpdateAccountEmailTaken = 24;
} // namespace

std::shared_ptr<KestalAPIMemberUpdateAccountOperation> KestalAPIMemberUpdateAccountOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate) {
    reportMissing(token, delegate != nullptr);
    return fnd::make<KestalAPIMemberUpdateAccountOperation>(std::move(token), delegate);
}

KestalAPIMemberUpdateAccountOperation::KestalAPIMemberUpdateAccountOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate)
    : KestalAPIMemberOperationFor(key, std::move(token), delegate) {}

// Codes 11 and 12 can come from the server or from the checks in invokeAPIRequest(), so one entry
// serves both. The array is static since the span returned refers to it without owning it.
std::span<const KestalAPIMemberOperation::Refusal> KestalAPIMemberUpdateAccountOperation::refusals() const {
    static constexpr Refusal kRefusals[] = {
        {kUpdateAccountCode10},
        {kUpdateAccountBadEmail, kSignUpErrorTitle, kInvalidEmailMessage},
        {kUpdateAccountBadPassword, kSignUpErrorTitle, kInvalidPasswordMessage},
        {kUpdateAccountEmailTaken, kSignUpErrorTitle, kAccountExistsMessage},
    };
    return kRefusals;
}

std::int64_t KestalAPIMemberUpdateAccountOperation::invokeAPIRequest() {
    // A blank current e-mail gives 11 and a blank current password 12, without a request. The
    // dereferences of email() and password_ below depend on these two checks.
    if (isBlank(email())) {
        return kUpdateAccountBadEmail;
    }
    if (isBlank(password_)) {
        return kUpdateAccountBadPassword;
    }
    // Only the current pair is checked here. A new e-mail or password that was never set goes out
    // as an empty parameter, and the server decides on it. Arguments and %@ places must stay in
    // the same order.
    const fnd::Value reply = copyJSONRequestFromURLString(
        fnd::format("%@%@updateAccount?tl_apikey=%@&tl_token=%@&uid=%@&tl_username=%@&tl_password=%@"
                    "&tl_username_new=%@&tl_password_new=%@&format=%@&v=%@",
                    baseAddress(), kMemberServicePath, escapedApiKey(),
                    escaped(token().value_or(std::string())), escaped(KRAPIRequest::deviceIdentifier()),
                    escaped(*email()), escaped(*password_), escaped(newEmail_.value_or(std::string())),
                    escaped(newPassword_.value_or(std::string())), kReplyFormat, kProtocolVersion));
    return statusOfReply(reply, "Error on member.updateAccount method.");
}
