/*
 * Attaches an account to the current session token and applies the reply only if that session is
 * still the stored one. invokeAPIRequest() changes the session state under the lock from KRAPI, on
 * the queue's thread. invokeFinishAction() then checks the session once more and turns the code
 * into an alert, a delegate callback or both on the main thread. The user name and password must
 * be set beforehand.
 */
#include "Classes/server/KestalAPISessionAuthUserOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/GeneratedAccountCredentials.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"

namespace {
constexpr std::int64_t kAuthUserWrongUsername = 3;
constexpr std::int64_t kAuthUserWrongPassword = 4;
constexpr std::int64_t kAuthUserWrongCredentials = 5;
} // namespace

std::shared_ptr<KestalAPISessionAuthUserOperation> KestalAPISessionAuthUserOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPISessionAuthUserDelegate>& delegate) {
    reportMissingTokenOrDelegate(token, delegate != nullptr, __FILE__, __LINE__);
    return fnd::make<KestalAPISessionAuthUserOperation>(std::move(token), delegate);
}

KestalAPISessionAuthUserOperation::KestalAPISessionAuthUserOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPISessionAuthUserDelegate>& delegate)
    : KestalAPISessionOperation(key, std::move(token)), delegate_(delegate) {}

// Adds 3 and 4 to the base list, which already holds 5. main() thus skips its own error message
// for all three, and the user sees just the alert from invokeFinishAction().
bool KestalAPISessionAuthUserOperation::validStatusCode(std::int64_t code) const {
    return code == kAuthUserWrongUsername || code == kAuthUserWrongPassword ||
           KestalAPISessionOperation::validStatusCode(code);
}

std::int64_t KestalAPISessionAuthUserOperation::invokeAPIRequest() {
    // Missing input yields the codes that invokeFinishAction() treats as wrong credentials, so the
    // user gets the same alert without a request.
    if (!requestUsername_ || requestUsername_->empty()) {
        return kAuthUserWrongUsername;
    }
    if (!requestPassword_ || requestPassword_->empty()) {
        return kAuthUserWrongPassword;
    }
    const fnd::Value reply = copyJSONRequestFromURLString(fnd::format(
        "%@%@authUser?tl_apikey=%@&tl_token=%@&tl_user=%@&tl_pass=%@&format=%@&v=%@", baseAddress(),
        kSessionServicePath, escapedApiKey(), escaped(token().value_or(std::string())),
        escaped(*requestUsername_), escaped(*requestPassword_), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    // Taken after the blocking GET, so a slow server doesn't keep others waiting for the lock. It
    // stays held to the end of the method, which keeps the check below and the changes after it
    // together.
    auto sessionState = KRAPI::sharedKRAPI()->lockSessionState();
    if (sessionWasReplaced()) {
        fnd::Log::info("sign-in reply ignored: the session has been replaced since");
        return code;
    }
    if (code == kStatusSuccess) {
        // From here the session is the account's: what was asked about the
        // session before no longer counts.
        takeOverSession();
        takeUser(reply, sessionState);
        // Has to follow takeUser(), which supplies the reply's user name and e-mail. The qualified
        // call matters: plain username() in this class is what the user typed.
        GeneratedAccountCredentials::signedIn(KestalAPISessionOperation::username().value_or(""),
                                              emailAddress().value_or(""), requestPassword_.value_or(""));
        return code;
    }
    if (code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on session.authUser method.");
    }
    // Reached on every failure of the current session, including -1, which is only left out of the
    // report above.
    setAccessLevel(0);
    return code;
}

void KestalAPISessionAuthUserOperation::invokeFinishAction(std::int64_t code) {
    // The lock was released when the request step ended, so the session may have changed since.
    // Testing this before the code keeps an old reply with code 3, for example, from showing an
    // alert about a sign-in that no longer matters.
    if (sessionWasReplaced()) {
        fnd::Log::info("sign-in reply ignored: the session has been replaced since");
        performOnMain([&] {
            if (const auto delegate = delegate_.lock()) {
                delegate->sessionAuthUserOutdated();
            }
        });
        return;
    }
    if (code == kAuthUserWrongUsername || code == kAuthUserWrongPassword ||
        code == kAuthUserWrongCredentials) {
        // Waits until the alert is up, so the delegate hears of the failure afterwards.
        showWrongUsernameOrPasswordMessage();
        reportFailure();
        return;
    }
    if (code != kStatusSuccess) {
        reportFailure();
        return;
    }
    performOnMain([&] {
        if (const auto delegate = delegate_.lock()) {
            delegate->sessionAuthUserSucceeded(userResult());
        }
    });
}

void KestalAPISessionAuthUserOperation::invokeCancelAction() {
    reportFailure();
}

void KestalAPISessionAuthUserOperation::reportFailure() {
    performOnMain([&] {
        // The delegate is held weakly; if it is gone by now, the outcome is dropped.
        if (const auto delegate = delegate_.lock()) {
            delegate->sessionAuthUserFailed();
        }
    });
}

void KestalAPISessionAuthUserOperation::showWrongUsernameOrPasswordMessage() {
    performOnMain([] {
        KRApplicationServices::current()->showAlert(
            fnd::LocalizedStrings::localizedString("Warning"),
            fnd::LocalizedStrings::localizedString("Username or password is wrong."),
            fnd::LocalizedStrings::localizedString("OK"));
    });
}
