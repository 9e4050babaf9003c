/*
 * Carries one blocking HTTP exchange from address to answer. post and get only prepare the
 * request; sendUploadRequest, which they share, adds the time-out, cache rules and language, waits
 * for the reply and sorts it into error, status, body and JSON.
 */
#include "Classes/AnemometerSDK/ObservationUploadRequest.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Locale.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace {

constexpr double kUploadFallbackTimeoutSeconds = 30.0;

ObservationUploadAnswer sendUploadRequest(const std::shared_ptr<net::HttpRequest>& request) {
    request->setTimeoutSeconds(ObservationUploadRequest::timeoutSeconds());
    // No cache takes part in either direction, since a stored reply could pass for the server's
    // confirmation.
    request->setDownloadCache(nullptr);
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    request->addRequestHeader("Accept-Language", ObservationUploadRequest::acceptLanguage());
    request->startSynchronous();

    ObservationUploadAnswer answer;
    answer.error = request->error();
    // Without a reply the status stays 0, and body and json stay empty.
    if (answer.error) {
        return answer;
    }
    answer.statusCode = request->responseStatusCode();
    answer.body = request->responseString();
    // An array, a bare number or unreadable text leaves json unset, while body keeps the text. The
    // status plays no part, so the object in an error reply is kept too.
    if (auto parsed = fnd::parseJson(answer.body); parsed && parsed->is_object()) {
        answer.json = std::move(*parsed);
    }
    return answer;
}

} // namespace

const fnd::Value* ObservationUploadAnswer::member(std::string_view key) const {
    return json ? fnd::member(*json, key) : nullptr;
}

std::string ObservationUploadAnswer::outcome() const {
    if (error) {
        return error->description();
    }
    // Integer division leaves the hundreds: 204 gives 2 and 304 gives 3.
    if (statusCode / 100 != 2) {
        return "HTTP " + std::to_string(statusCode);
    }
    if (!json) {
        return "HTTP " + std::to_string(statusCode) + " without a JSON object";
    }
    return "OK";
}

std::string ObservationUploadRequest::apiAddress(std::string_view pathAndQuery) {
    std::string address = fnd::AppConfig::serverBaseAddress();
    // The two parts are joined as they stand, so the base address has to bring the separating
    // slash.
    while (!pathAndQuery.empty() && pathAndQuery.front() == '/') {
        pathAndQuery.remove_prefix(1);
    }
    return address + std::string(pathAndQuery);
}

std::string ObservationUploadRequest::acceptLanguage() {
    const fnd::Locale locale = fnd::Locale::current();
    return locale.languageCode() + "-" + locale.countryCode();
}

double ObservationUploadRequest::timeoutSeconds() {
    const double configured = net::HttpClient::defaultTimeoutSeconds();
    return configured > 0 ? configured : kUploadFallbackTimeoutSeconds;
}

ObservationUploadAnswer ObservationUploadRequest::post(const std::string& url, std::string jsonBody) {
    auto request = net::HttpRequest::make(url);
    request->setMethod("POST");
    request->addRequestHeader("Content-Type", "application/json");
    request->setBody(std::move(jsonBody));
    return sendUploadRequest(request);
}

ObservationUploadAnswer ObservationUploadRequest::get(const std::string& url) {
    return sendUploadRequest(net::HttpRequest::make(url));
}
