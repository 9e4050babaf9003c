#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPIRequest.h"

namespace {
constexpr std::int64_t kResetPasswordNoUsername = 5;
constexpr std::int64_t kResetPasswordCode10 = 10;
constexpr std::int64_t kResetPasswordBadEmail = 11;
constexpr std::int64_t kResetPasswordBadPassword = 12;
constexpr std::int64_t kResetPasswordUnknownUser = 15;
constexpr std::int64_t kResetPasswordEmailTaken = 24;
constexpr const char* kResetPasswordSignUpTitle = "Sign Up Error";
} // namespace

std::shared_ptr<KestalAPIMemberResetPasswordOperation> KestalAPIMemberResetPasswordOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate) {
    if (!token) {
        KR_REPORT_ASSERT("");
    }
    if (!delegate) {
        KR_REPORT_ASSERT("");
    }
    return fnd::make<KestalAPIMemberResetPasswordOperation>(std::move(token), delegate);
}

KestalAPIMemberResetPasswordOperation::KestalAPIMemberResetPasswordOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate)
    : KestalAPISessionOperation(key, std::move(token)), delegate_(delegate) {}

bool KestalAPIMemberResetPasswordOperation::validStatusCode(std::int64_t code) const {
    return code == kResetPasswordCode10 || code == kResetPasswordBadEmail ||
           code == kResetPasswordBadPassword || code == kResetPasswordEmailTaken ||
           KestalAPISessionOperation::validStatusCode(code);
}

std::int64_t KestalAPIMemberResetPasswordOperation::invokeAPIRequest() {
    if (!email_ || email_->empty()) {
        return kResetPasswordNoUsername;
    }
    const fnd::Value reply = copyJSONRequestFromURLString(fnd::format(
        "%@%@sendPasswordResetToken?tl_apikey=%@&tl_token=%@&uid=%@&tl_username=%@&format=%@&v=%@",
        baseAddress(), kMemberServicePath, escapedApiKey(), escaped(token().value_or(std::string())),
        escaped(KRAPIRequest::deviceIdentifier()), escaped(*email_), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code == kStatusSuccess) {
        setStatusMessage(statusMessageOf(reply));
    } else if (code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on member.sendPasswordResetToken  method.");
    }
    return code;
}

void KestalAPIMemberResetPasswordOperation::invokeFinishAction(std::int64_t code) {
    switch (code) {
    case kStatusSuccess:
        performOnMain([&] {
            KestalAPIResult result;
            result.statusMessage = status_message();
            if (const auto delegate = delegate_.lock()) {
                delegate->memberResetPasswordSucceeded(result);
            }
        });
        return;
    case kResetPasswordBadEmail:
        showAlert(kResetPasswordSignUpTitle, "Invalid email address.");
        break;
    case kResetPasswordBadPassword:
        showAlert(kResetPasswordSignUpTitle, "Invalid password (at least 6 characters are required).");
        break;
    case kResetPasswordUnknownUser:
        showAlert("Reset password error", "Username not found.");
        break;
    case kResetPasswordEmailTaken:
        showAlert(kResetPasswordSignUpTitle, "An account already exists with this email address.");
        break;
    default:
        break;
    }
    reportFailure();
}

void KestalAPIMemberResetPasswordOperation::invokeCancelAction() {
    reportFailure();
}

void KestalAPIMemberResetPasswordOperation::reportFailure() {
    performOnMain([&] {
        if (const auto delegate = delegate_.lock()) {
            delegate->memberResetPasswordFailed();
        }
    });
}
