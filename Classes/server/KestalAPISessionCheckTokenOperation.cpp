/*
 * Asks the server for its verdict on a stored token and separates three outcomes: accepted,
 * refused and unanswered. invokeAPIRequest() updates the session under KRAPI's lock for the first
 * two and leaves it untouched for the third. invokeFinishAction() maps the same three cases to the
 * delegate, with an empty result standing for unanswered. A reply for a session that has since
 * been replaced changes nothing and is not reported.
 */
#include "Classes/server/KestalAPISessionCheckTokenOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"

std::shared_ptr<KestalAPISessionCheckTokenOperation> KestalAPISessionCheckTokenOperation::initWithToken(
    std::optional<std::string> token, const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate) {
    reportMissingTokenOrDelegate(token, delegate != nullptr, __FILE__, __LINE__);
    return fnd::make<KestalAPISessionCheckTokenOperation>(std::move(token), delegate);
}

KestalAPISessionCheckTokenOperation::KestalAPISessionCheckTokenOperation(
    fnd::Passkey key, std::optional<std::string> token,
    const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate)
    : KestalAPISessionOperation(key, std::move(token)), delegate_(delegate) {}

// No network, an error page, a broken or empty body: a check that did not get
// the server's verdict on the token.
bool KestalAPISessionCheckTokenOperation::isUnanswered(std::int64_t code) {
    // A 503 page, for instance, reaches this as -2, because the base class replaces HTTP errors
    // with its own status text.
    return code == kStatusNoNetwork || code == kStatusNoStatus;
}

std::int64_t KestalAPISessionCheckTokenOperation::invokeAPIRequest() {
    // Without a token there is nothing to ask, so the answer is 2, the code for a token the server
    // no longer accepts. The check also protects *token() below.
    if (!token() || token()->empty()) {
        KR_REPORT_ASSERT("");
        return kStatusInvalidToken;
    }
    const fnd::Value reply = copyJSONRequestFromURLString(
        fnd::format("%@%@checkToken?tl_apikey=%@&tl_token=%@&format=%@&v=%@", baseAddress(),
                    kSessionServicePath, escapedApiKey(), escaped(*token()), kReplyFormat, kProtocolVersion));
    const std::int64_t code = getStatusCode(reply);
    // Locked only once the reply is in, and held while the session is compared and changed, so no
    // replacement can slip in between.
    auto sessionState = KRAPI::sharedKRAPI()->lockSessionState();
    if (sessionWasReplaced()) {
        fnd::Log::info("token check reply ignored: the session has been replaced since");
        return code;
    }
    if (code == kStatusSuccess) {
        takeUser(reply, sessionState);
        return code;
    }
    // An unanswered check with -2 is still reported here; only a missing network stays silent.
    if (code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "Error on session.checkToken method.");
    }
    if (isUnanswered(code)) {
        // The server said nothing about the token: the session stays as it is.
        return code;
    }
    // Only an actual refusal gets this far, such as code 2. The session then falls back to showing
    // ads and to access level 0. The flag is stored as the text "true", not as a boolean.
    const auto suite = KRAPI::userDefaults();
    suite->setObject("hasAds", "true");
    suite->synchronize();
    setAccessLevel(0);
    return code;
}

void KestalAPISessionCheckTokenOperation::invokeFinishAction(std::int64_t code) {
    performOnMain([&] {
        const auto delegate = delegate_.lock();
        if (!delegate) {
            return;
        }
        // Checked inside the main-thread callback, because the session can change while this
        // thread waits its turn. Unlike the sign-in, an outdated check makes no callback at all.
        if (sessionWasReplaced()) {
            fnd::Log::info("token check ignored: the session has been replaced since");
            return;
        }
        if (code == kStatusSuccess) {
            delegate->sessionCheckTokenSucceeded(userResult());
        } else if (isUnanswered(code)) {
            // Reported as success so that an outage doesn't end the session; the nullopt tells the
            // delegate that no user record came with it.
            delegate->sessionCheckTokenSucceeded(std::nullopt);
        } else {
            delegate->sessionCheckTokenFailed();
        }
    });
}

void KestalAPISessionCheckTokenOperation::invokeCancelAction() {
    performOnMain([&] {
        // A cancelled check of an old session must not be taken as a failure of the current one.
        if (sessionWasReplaced()) {
            return;
        }
        if (const auto delegate = delegate_.lock()) {
            delegate->sessionCheckTokenFailed();
        }
    });
}
