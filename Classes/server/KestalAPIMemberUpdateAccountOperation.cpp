#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPIRequest.h"

namespace {
constexpr std::int64_t kUpdateAccountCode10 = 10;
constexpr std::int64_t kUpdateAccountBadEmail = 11;
constexpr std::int64_t kUpdateAccountBadPassword = 12;
constexpr std::int64_t kUpdateAccountEmailTaken = 24;
constexpr const char* kUpdateAccountAlertTitle = "Sign Up Error";
} // namespace

std::shared_ptr<KestalAPIMemberUpdateAccountOperation> KestalAPIMemberUpdateAccountOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate) {
    if (!token) {
        KR_REPORT_ASSERT("");
    }
    if (!delegate) {
        KR_REPORT_ASSERT("");
    }
    return fnd::make<KestalAPIMemberUpdateAccountOperation>(std::move(token), delegate);
}

KestalAPIMemberUpdateAccountOperation::KestalAPIMemberUpdateAccountOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate)
    : KestalAPISessionOperation(key, std::move(token)), delegate_(delegate) {}

bool KestalAPIMemberUpdateAccountOperation::validStatusCode(std::int64_t code) const {
    return code == kUpdateAccountCode10 || code == kUpdateAccountBadEmail ||
           code == kUpdateAccountBadPassword || code == kUpdateAccountEmailTaken ||
           KestalAPISessionOperation::validStatusCode(code);
}

std::int64_t KestalAPIMemberUpdateAccountOperation::invokeAPIRequest() {
    if (!email_ || email_->empty()) {
        return kUpdateAccountBadEmail;
    }
    if (!password_ || password_->empty()) {
        return kUpdateAccountBadPassword;
    }
    const fnd::Value reply = copyJSONRequestFromURLString(
        fnd::format("%@%@updateAccount?tl_apikey=%@&tl_token=%@&uid=%@&tl_username=%@&tl_password=%@"
                    "&tl_username_new=%@&tl_password_new=%@&format=%@&v=%@",
                    baseAddress(), kMemberServicePath, escapedApiKey(),
                    escaped(token().value_or(std::string())), escaped(KRAPIRequest::deviceIdentifier()),
                    escaped(*email_), escaped(*password_), escaped(newEmail_.value_or(std::string())),
                    escaped(newPassword_.value_or(std::string())), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code == kStatusSuccess) {
        setStatusMessage(statusMessageOf(reply));
    } else if (code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on member.updateAccount method.");
    }
    return code;
}

void KestalAPIMemberUpdateAccountOperation::invokeFinishAction(std::int64_t code) {
    switch (code) {
    case kStatusSuccess:
        performOnMain([&] {
            KestalAPIResult result;
            result.statusMessage = status_message();
            if (const auto delegate = delegate_.lock()) {
                delegate->memberUpdateAccountSucceeded(result);
            }
        });
        return;
    case kUpdateAccountBadEmail:
        showAlert(kUpdateAccountAlertTitle, "Invalid email address.");
        break;
    case kUpdateAccountBadPassword:
        showAlert(kUpdateAccountAlertTitle, "Invalid password (at least 6 characters are required).");
        break;
    case kUpdateAccountEmailTaken:
        showAlert(kUpdateAccountAlertTitle, "An account already exists with this email address.");
        break;
    default:
        break;
    }
    reportFailure();
}

void KestalAPIMemberUpdateAccountOperation::invokeCancelAction() {
    reportFailure();
}

void KestalAPIMemberUpdateAccountOperation::reportFailure() {
    performOnMain([&] {
        if (const auto delegate = delegate_.lock()) {
            delegate->memberUpdateAccountFailed();
        }
    });
}
