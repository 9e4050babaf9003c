#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Classes/server/KRAPIRequest.h"

// A request whose reply is the server's JSON envelope: asks for JSON, parses
// the reply on first use and takes the status code from the envelope,
// reporting codes other than success, no data and no network to the server
// log.
class KRAPIJSONRequest : public KRAPIRequest {
public:
    // Codes made by the client, beside the server's own.
    static constexpr std::int64_t kStatusSuccess = 0;
    static constexpr std::int64_t kStatusNoData = 6;
    static constexpr std::int64_t kStatusNoNetwork = -1;
    static constexpr std::int64_t kStatusNoStatus = -2;
    static constexpr std::int64_t kStatusProfileMismatch = -3;

    static std::shared_ptr<KRAPIJSONRequest> initWithToken();
    explicit KRAPIJSONRequest(fnd::Passkey);
    ~KRAPIJSONRequest() override;

    // Puts "format" = "json" into the parameters, then builds the address.
    void setURLForService(std::string_view service, std::string_view method, fnd::Value& parameters);

    void parseJSONResponse();
    // Both parse the reply first if that has not happened yet. The reply is a
    // dictionary, or null when there is none or it could not be parsed.
    const fnd::Value& jsonResponse();
    std::int64_t statusCode();
    bool isParsingComplete() const { return isParsingComplete_; }
    // The reply is no answer to show (KRReplyStatus decides for every
    // client): unreadable (an error page, a broken or empty body), an error
    // status, a status code that is no number, or no status at all from a
    // method that answers with one. An answer that there is nothing ("no
    // data") is not a failure.
    bool isFailedReply();

    // Marks the reply as parsed without parsing it: the status stays `code`
    // whatever the server answers, and there is no parsed reply.
    void ignoreJSONResponeAndSetStatusCode(std::int64_t code);

protected:
    // A failed reply is not kept: it would otherwise answer for the cache's
    // whole lifetime after the server recovers.
    bool isReplyWorthStoring() override;

    // Replaces the status of a parsed reply (a reply that does not match the
    // request); the reply itself stays readable.
    void overrideStatusCode(std::int64_t code) { statusCode_ = code; }

private:
    // "service/method" of the address, for what counts as its answer.
    std::string method_;
    std::unique_ptr<fnd::Value> jsonResponse_;
    std::int64_t statusCode_ = kStatusNoStatus;
    bool isParsingComplete_ = false;
};
