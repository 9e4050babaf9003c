/*
 * Runs one blocking server call on the queue's thread and reduces whatever happens to a status
 * code. Transport failures are rewritten as JSON with the same shape as a server reply, so the
 * subclasses read every outcome through the same status lookup. main() drives the steps the
 * subclasses override, and anything touching the interface is handed to the main thread, either
 * posted or waited for.
 */
#include "Classes/server/KestalAPIOperation.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRReplyStatus.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"

// getStatusCode() passes on what KRReplyStatus returns, while the operations compare with
// kStatusNoStatus. If the two differed, a reply without status would no longer be recognised.
static_assert(KRReplyStatus::kNoStatus == KestalAPIOperation::kStatusNoStatus);

namespace {
constexpr const char* kNoNetworkMessage = "No network connection.";

// Mimics a server reply: -1 with "No network connection." becomes
// {"status":{"status_code":-1,"status_message":"No network connection."}}, which getStatusCode()
// reads back as -1.
std::string statusEnvelope(std::int64_t code, const std::string& message) {
    return fnd::toJson(fnd::Value{{"status", {{"status_code", code}, {"status_message", message}}}});
}

// Posted without waiting, so the request isn't held up by the main thread.
void showNetworkActivity(bool visible) {
    fnd::MainLoop::main().post(
        [visible] { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); });
}
} // namespace

std::shared_ptr<KestalAPIOperation> KestalAPIOperation::initWithToken(std::optional<std::string> token) {
    if (!token) {
        KR_REPORT_ASSERT("");
    }
    return fnd::make<KestalAPIOperation>(std::move(token));
}

KestalAPIOperation::KestalAPIOperation(fnd::Passkey key, std::optional<std::string> token)
    : fnd::Operation(key), token_(std::move(token)) {}

void KestalAPIOperation::main() {
    // Set before anything else, so that operationDidFinish() leaves the cancellation of a started
    // operation to this method.
    ran_ = true;
    if (isCancelled()) {
        invokeCancelAction();
    }
    showNetworkActivity(true);
    const std::int64_t code = invokeAPIRequest();
    if (isCancelled()) {
        invokeCancelAction();
    }
    // Example: 0 and 5 pass as expected answers, -1 is skipped, 2 goes to the facade and -2 to
    // showAPIErrorMessage(). Operations with manualRequest_ off skip the whole step.
    if (!validStatusCode(code) && code != kStatusNoNetwork && manualRequest_) {
        if (code == kStatusInvalidToken) {
            // The token is copied into the callback because the post doesn't wait, and the
            // operation may be gone when it runs.
            fnd::MainLoop::main().post([failedToken = token_.value_or(std::string())] {
                KRAPI::sharedKRAPI()->invalidTokenDetected(failedToken);
            });
        } else {
            showAPIErrorMessage();
        }
    }
    showNetworkActivity(false);
    invokeFinishAction(code);
}

void KestalAPIOperation::operationDidFinish() {
    if (!ran_ && isCancelled()) {
        invokeCancelAction();
    }
}

// Expected doesn't mean successful: these codes merely keep main() from treating the answer as an
// API error. A subclass still tells them apart in invokeFinishAction(), as the sign-in does with
// 5.
bool KestalAPIOperation::validStatusCode(std::int64_t code) const {
    return code == 0 || code == 5 || code == 6 || code == 7 || code == 15 || code == 27;
}

std::string KestalAPIOperation::copyRequestFromURLString(const std::string& url) {
    net::HttpClient::GetOptions options;
    options.headers.set("Accept-Encoding", "gzip");
    // Session and account state can change between two calls to the same address, so a cached
    // reply could give an outdated verdict.
    options.urlCachePolicy = net::UrlCachePolicy::ReloadIgnoringCacheData;
    fnd::Log::debug("session request: " + url);
    const net::HttpResult result = net::HttpClient::get(url, options);
    if (!result.receivedReply()) {
        return statusEnvelope(kStatusNoNetwork, kNoNetworkMessage);
    }
    // The body of an error reply is dropped. A 404 becomes code -2 with "HTTP Error 404", while a
    // 302 that reaches this point would have its body returned.
    if (result.statusCode >= 400) {
        return statusEnvelope(kStatusNoStatus, fnd::format("HTTP Error %i", result.statusCode));
    }
    return result.body;
}

fnd::Value KestalAPIOperation::copyJSONRequestFromURLString(const std::string& url) {
    const std::string text = copyRequestFromURLString(url);
    fnd::Log::debug("session reply: " + text);
    std::string failure;
    auto reply = fnd::parseJson(text, &failure);
    if (!reply) {
        // The parser quotes the text it stopped at, which may hold a token.
        KR_REPORT_ERROR("Exception on URL request. Caught %@: %@", "JSONParseError",
                        fnd::Log::redact(failure));
        // A null value counts as no reply, so getStatusCode() answers -2 for it.
        return fnd::Value();
    }
    return std::move(*reply);
}

std::int64_t KestalAPIOperation::getStatusCode(const fnd::Value& reply) {
    return KRReplyStatus::codeOf(reply);
}

std::string KestalAPIOperation::getStatusMessage(const fnd::Value& reply) {
    return statusMessageOf(reply).value_or("-");
}

// Either level may be missing from the reply, so each lookup is checked before the next.
// getStatusMessage() turns the resulting nullopt into "-".
std::optional<std::string> KestalAPIOperation::statusMessageOf(const fnd::Value& reply) {
    const fnd::Value* status = fnd::member(reply, "status");
    const fnd::Value* message = status ? fnd::member(*status, "status_message") : nullptr;
    return message ? fnd::textValue(*message) : std::nullopt;
}

std::string KestalAPIOperation::baseAddress() {
    return fnd::AppConfig::serverBaseAddress();
}

std::string KestalAPIOperation::escaped(std::string_view value) {
    return fnd::UrlEscape::escapeComponent(value);
}

std::string KestalAPIOperation::escapedApiKey() {
    return escaped(fnd::AppConfig::apiKey());
}

void KestalAPIOperation::performOnMain(const std::function<void()>& callback) {
    fnd::MainLoop::main().performOnMainAndWait(callback);
}

void KestalAPIOperation::showAlert(const std::string& title, const std::string& message) {
    // Capturing by reference works because performOnMain() returns only after the callback has
    // run; with a plain post both strings could be gone.
    performOnMain([&] { KRApplicationServices::current()->showAlert(title, message, "OK"); });
}
