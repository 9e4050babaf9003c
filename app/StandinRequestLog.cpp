#include "app/StandinRequestLog.h"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppConfig.h"
#include "platform/net/HttpRequest.h"

namespace host {

namespace {

// Where the stand-in server keeps its record (tools/standin-server).
constexpr const char* kRequestLogPath = "_standin/requests";

std::shared_ptr<net::HttpRequest> callRequestLog(const char* method) {
    auto request = net::HttpRequest::make(fnd::AppConfig::serverBaseAddress() + kRequestLogPath);
    request->setMethod(method);
    request->startSynchronous();
    return request;
}

// An error the request reports takes precedence over the status code in the message; the reply's
// text follows in either case.
bool answered(const net::HttpRequest& request, std::string& problem) {
    if (request.responseStatusCode() == 200) {
        return true;
    }
    problem = "the server's request log did not answer (" +
              (request.error() ? request.error()->message
                               : "HTTP " + std::to_string(request.responseStatusCode())) +
              "): " + request.responseString();
    return false;
}

std::optional<std::vector<std::string>> requestsIn(const std::string& reply, std::string& problem) {
    // With exceptions off, text that is not JSON gives a discarded value, which is no object, so
    // it ends in the same failure as a missing list.
    const auto json = nlohmann::json::parse(reply, nullptr, false);
    const auto list = json.is_object() ? json.find("requests") : json.end();
    if (list == json.end() || !list->is_array()) {
        problem = "the server's request log is not a list of requests: " + reply.substr(0, 200);
        return std::nullopt;
    }
    std::vector<std::string> requests;
    for (const auto& entry : *list) {
        // Entries lacking either string are skipped without failing the read. The null default
        // covers an absent key, and the check keeps get from throwing. A method "GET" with target
        // "/a?b=1" becomes "GET /a?b=1".
        if (entry.is_object() && entry.value("method", nlohmann::json()).is_string() &&
            entry.value("target", nlohmann::json()).is_string()) {
            requests.push_back(entry["method"].get<std::string>() + " " + entry["target"].get<std::string>());
        }
    }
    return requests;
}

} // namespace

std::optional<std::vector<std::string>> StandinRequestLog::read(std::string& problem) {
    const auto request = callRequestLog("GET");
    if (!answered(*request, problem)) {
        return std::nullopt;
    }
    return requestsIn(request->responseString(), problem);
}

bool StandinRequestLog::forget(std::string& problem) {
    return answered(*callRequestLog("DELETE"), problem);
}

std::vector<std::string> StandinRequestLog::matching(const std::vector<std::string>& requests,
                                                     const std::regex& pattern) {
    std::vector<std::string> found;
    // Order and duplicates are kept, so the size of the result counts repeated requests too.
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(found),
                 [&pattern](const std::string& request) { return std::regex_search(request, pattern); });
    return found;
}

} // namespace host
