#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/server/KRServerConstants.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"

// One call of the server's session or member service, run on the KRAPI
// operation queue: a blocking GET (or a short fixed chain of them) on the
// queue's thread, a status code made from the reply, and a report to the
// delegate on the main thread, while the queue's thread waits for it.
//
// Subclasses supply the steps of main(): invokeAPIRequest() makes the call
// and answers the status code, validStatusCode() says which codes are
// expected answers, invokeFinishAction() reports the outcome. Status 2 (the
// server no longer accepts the token) of an operation the user started goes
// to KRAPI::invalidTokenDetected on the main thread before that report.
//
// Addresses are built from fixed texts; every value in them is escaped once
// as a URL component, so the server receives exactly what the user typed.
// Nothing is read from or written to any cache.
class KestalAPIOperation : public fnd::Operation {
public:
    // Codes the operations make themselves, besides the server's own.
    static constexpr std::int64_t kStatusSuccess = 0;
    static constexpr std::int64_t kStatusInvalidToken = 2;
    static constexpr std::int64_t kStatusNoNetwork = -1;
    static constexpr std::int64_t kStatusNoStatus = -2;

    // An operation without delegate; a missing token is reported.
    static std::shared_ptr<KestalAPIOperation> initWithToken(std::optional<std::string> token);
    KestalAPIOperation(fnd::Passkey key, std::optional<std::string> token);

    // The session token sent as "tl_token".
    const std::optional<std::string>& token() const { return token_; }
    // Only an operation the user started reports status 2 to the facade.
    bool manualRequest() const { return manualRequest_; }
    void setManualRequest(bool manual) { manualRequest_ = manual; }
    const std::optional<std::string>& primaryActivity() const { return primaryActivity_; }
    void setPrimaryActivity(std::optional<std::string> activity) { primaryActivity_ = std::move(activity); }

    // The reply's "status"."status_code"; 0 when the status has no code; a
    // top-level "status_code" when there is no status object; -2 for no
    // reply, a reply without status and a code that is not a number (a word,
    // a flag, a null).
    static std::int64_t getStatusCode(const fnd::Value& reply);
    // The reply's "status"."status_message", "-" when there is none.
    static std::string getStatusMessage(const fnd::Value& reply);
    // The same, none when there is none.
    static std::optional<std::string> statusMessageOf(const fnd::Value& reply);

protected:
    // The run sequence.
    void main() override;
    // An operation cancelled before it started never runs main(); its
    // delegate still hears the cancellation, as it would have from main().
    void operationDidFinish() override;

    virtual std::int64_t invokeAPIRequest() { return kStatusSuccess; }
    virtual bool validStatusCode(std::int64_t code) const;
    virtual void invokeFinishAction([[maybe_unused]] std::int64_t code) {}
    virtual void invokeCancelAction() {}
    virtual void showAPIErrorMessage() {}

    // The body of a GET for `url`; a JSON status envelope with code -1 when
    // no reply came, and with code -2 for an HTTP error status. Every reply
    // an operation reads comes through here, so a tool can hand operations
    // replies of its own (the fuzz targets do) without a server.
    virtual std::string copyRequestFromURLString(const std::string& url);
    // The reply parsed as JSON; null when there is none or it is not JSON.
    fnd::Value copyJSONRequestFromURLString(const std::string& url);

    // The server's base address, ending with "/".
    static std::string baseAddress();
    // The value as one URL component.
    static std::string escaped(std::string_view value);
    // The configured API key, escaped.
    static std::string escapedApiKey();

    // Runs `callback` on the main thread and returns when it has run.
    static void performOnMain(const std::function<void()>& callback);
    // An alert with one "OK" button, up on the main thread when this returns.
    static void showAlert(const std::string& title, const std::string& message);

    void setToken(std::optional<std::string> token) { token_ = std::move(token); }

    // The last two values of every address: the reply format and the
    // protocol version.
    static constexpr const char* kReplyFormat = "json";
    static constexpr const char* kProtocolVersion = KRServerConstants::protocolVersion;

private:
    std::optional<std::string> token_;
    bool manualRequest_ = true;
    // Written and read on the thread that runs the operation.
    bool ran_ = false;
    std::optional<std::string> primaryActivity_;
};
