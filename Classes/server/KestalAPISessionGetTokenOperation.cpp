/*
 * Fetches a session token with a getToken request and tells the delegate how it went.
 * invokeAPIRequest stores the token and the reply's user data in the operation and returns the
 * status code; invokeFinishAction turns that stored state into callbacks. The delegate is held
 * weakly, so one that has gone by then hears nothing.
 */
#include "Classes/server/KestalAPISessionGetTokenOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "platform/foundation/Log.h"

std::shared_ptr<KestalAPISessionGetTokenOperation> KestalAPISessionGetTokenOperation::initWithDelegate(
    const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate) {
    if (!delegate) {
        KR_REPORT_ASSERT("");
    }
    return fnd::make<KestalAPISessionGetTokenOperation>(delegate);
}

KestalAPISessionGetTokenOperation::KestalAPISessionGetTokenOperation(
    fnd::Passkey key, const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate)
    : KestalAPISessionOperation(key, std::nullopt), delegate_(delegate) {}

std::int64_t KestalAPISessionGetTokenOperation::invokeAPIRequest() {
    const fnd::Value reply = copyJSONRequestFromURLString(
        fnd::format("%@%@getToken?tl_apikey=%@&format=%@&v=%@", baseAddress(), kSessionServicePath,
                    escapedApiKey(), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    if (code == kStatusSuccess) {
        const fnd::Value* issued = fnd::member(reply, "tl_token");
        auto token = issued ? fnd::textValue(*issued) : std::nullopt;
        // A success reply without a readable token still returns success and has its user data
        // read. The token is cleared, though, which is why invokeFinishAction tests token() as
        // well as the code.
        if (!token) {
            KR_REPORT_ASSERT("");
        } else {
            fnd::Log::addSecretValue(*token);
        }
        setToken(std::move(token));
        convertJSONDictionaryToUser(reply);
        return code;
    }
    if (code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on session.getToken method.");
    }
    // Being offline goes unreported but clears the token and access level like any other failure.
    setToken(std::nullopt);
    setAccessLevel(0);
    return code;
}

void KestalAPISessionGetTokenOperation::invokeFinishAction(std::int64_t code) {
    // Capturing by reference works because performOnMain waits: `code` and this operation must
    // outlive the block.
    performOnMain([&] {
        const auto delegate = delegate_.lock();
        if (!delegate) {
            return;
        }
        if (code == kStatusSuccess && token()) {
            delegate->sessionGetTokenSucceeded(*token());
            KestalAPIResult result;
            result.accessLevel = accessLevel();
            delegate->sessionCheckTokenSucceeded(result);
        } else {
            delegate->sessionCheckTokenSucceeded(std::nullopt);
        }
    });
}

void KestalAPISessionGetTokenOperation::invokeCancelAction() {
    performOnMain([&] {
        if (const auto delegate = delegate_.lock()) {
            delegate->sessionCheckTokenFailed();
        }
    });
}
