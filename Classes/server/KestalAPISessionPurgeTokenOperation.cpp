/*
 * Ends a session on the server and clears the account state kept on the phone. invokeAPIRequest
 * does both, and the finish and cancel paths share one callback, which ignores the status code. A
 * sign-out without network therefore ends for the delegate just like a successful one.
 */
#include "Classes/server/KestalAPISessionPurgeTokenOperation.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/GeneratedAccountCredentials.h"

std::shared_ptr<KestalAPISessionPurgeTokenOperation> KestalAPISessionPurgeTokenOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPISessionPurgeTokenDelegate>& delegate) {
    // Must come before the next line, which moves the token away.
    reportMissingTokenOrDelegate(token, delegate != nullptr, __FILE__, __LINE__);
    return fnd::make<KestalAPISessionPurgeTokenOperation>(std::move(token), delegate);
}

KestalAPISessionPurgeTokenOperation::KestalAPISessionPurgeTokenOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPISessionPurgeTokenDelegate>& delegate)
    : KestalAPISessionOperation(key, std::move(token)), delegate_(delegate) {}

std::int64_t KestalAPISessionPurgeTokenOperation::invokeAPIRequest() {
    // Goes first because this request carries the session token, which purgeToken is about to give
    // up.
    unregisterDeviceToken();
    const fnd::Value reply = copyJSONRequestFromURLString(fnd::format(
        "%@%@purgeToken?tl_apikey=%@&tl_token=%@&format=%@&v=%@", baseAddress(), kSessionServicePath,
        escapedApiKey(), escaped(token().value_or(std::string())), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code != kStatusSuccess && code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on session.purgeToken method.");
    }
    // Done whatever the code: the access level and the generated credentials must not outlast the
    // sign-out, even if the server was not reached.
    setAccessLevel(0);
    GeneratedAccountCredentials::forget();
    return code;
}

void KestalAPISessionPurgeTokenOperation::invokeFinishAction(std::int64_t) {
    performOnMain([&] {
        // The delegate may be a screen nothing else holds any more: it must
        // end here, on the main thread, and hear the end only once.
        if (const auto delegate = std::exchange(delegate_, nullptr)) {
            delegate->sessionPurgeTokenSucceeded();
        }
    });
}

void KestalAPISessionPurgeTokenOperation::invokeCancelAction() {
    // The code passed here has no effect, since invokeFinishAction does not look at it.
    invokeFinishAction(kStatusSuccess);
}
