/*
 * Turns the reply text into a JSON value and a status code, once, when either is first asked for.
 * The failure check and the decision to store a reply rest on that same parse. setURLForService
 * also records the method, which the failure check needs to judge a reply without a status.
 */
#include "Classes/server/KRAPIJSONRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRReplyStatus.h"
#include "platform/foundation/Log.h"

static_assert(KRReplyStatus::kNoStatus == KRAPIJSONRequest::kStatusNoStatus);

std::shared_ptr<KRAPIJSONRequest> KRAPIJSONRequest::initWithToken() {
    return fnd::make<KRAPIJSONRequest>();
}

KRAPIJSONRequest::KRAPIJSONRequest(fnd::Passkey key)
    : KRAPIRequest(key), jsonResponse_(std::make_unique<fnd::Value>()) {}

KRAPIJSONRequest::~KRAPIJSONRequest() = default;

void KRAPIJSONRequest::setURLForService(std::string_view service, std::string_view method,
                                        fnd::Value& parameters) {
    // Indexing an array or a text by key would throw, so anything but a dictionary is replaced by
    // an empty one.
    if (!parameters.is_object()) {
        parameters = fnd::Value::object();
    }
    parameters["format"] = "json";
    method_ = std::string(service) + std::string(method);
    KRAPIRequest::setURLForService(service, method, parameters);
}

void KRAPIJSONRequest::parseJSONResponse() {
    std::string failure;
    auto parsed = fnd::parseJson(responseString(), &failure);
    if (!parsed) {
        KR_REPORT_ERROR("JSON parsing failed: %@", failure);
    }
    *jsonResponse_ = parsed && parsed->is_object() ? std::move(*parsed) : fnd::Value();
    statusCode_ = KRReplyStatus::codeOf(*jsonResponse_);
    // Set after a failed parse too, so later accessors neither parse nor report again.
    isParsingComplete_ = true;
    if (statusCode_ != kStatusNoNetwork && statusCode_ != kStatusSuccess && statusCode_ != kStatusNoData) {
        KR_REPORT_STATUS(statusCode_, "Error on call: %@", fnd::Log::redact(originalUrl()));
    }
}

const fnd::Value& KRAPIJSONRequest::jsonResponse() {
    if (!isParsingComplete_) {
        parseJSONResponse();
    }
    return *jsonResponse_;
}

std::int64_t KRAPIJSONRequest::statusCode() {
    if (!isParsingComplete_) {
        parseJSONResponse();
    }
    return statusCode_;
}

bool KRAPIJSONRequest::isFailedReply() {
    // Must come first: it triggers the parse that fills the value read directly below.
    const std::int64_t code = statusCode();
    return !KRReplyStatus::isAnswer(code, *jsonResponse_, method_);
}

bool KRAPIJSONRequest::isReplyWorthStoring() {
    return !isFailedReply();
}

void KRAPIJSONRequest::ignoreJSONResponeAndSetStatusCode(std::int64_t code) {
    isParsingComplete_ = true;
    *jsonResponse_ = fnd::Value();
    statusCode_ = code;
}
