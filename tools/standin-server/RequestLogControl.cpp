/*
 * Registers one route that lists or clears the requests the server has recorded. A GET walks those
 * records, drops the ones under the control prefix and turns the rest into JSON objects. A DELETE
 * clears the records, and other methods get status 405.
 */
#include "tools/standin-server/RequestLogControl.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

nlohmann::json describe(const Request& request) {
    std::string target = request.path;
    if (!request.rawQuery.empty()) {
        target += "?" + request.rawQuery;
    }
    // The query is joined on before redaction, so both path and query pass through it before they
    // reach the answer.
    return {{"method", request.method}, {"target", fnd::Log::redact(target)}};
}

nlohmann::json recordedRequests(const Server& server) {
    auto list = nlohmann::json::array();
    for (const Request& request : server.recordedRequests()) {
        // Control requests are dropped here, at listing time, so a client that polls this route
        // does not find its own polls in the list.
        if (!request.path.starts_with(Server::kControlPrefix)) {
            list.push_back(describe(request));
        }
    }
    return list;
}

} // namespace

void RequestLogControl::registerRoutes(Server& server) {
    // The server outlives its routes, so a plain reference is safe here.
    server.setRoute(kPath, [&server](const Request& request) {
        if (request.method == "DELETE") {
            server.clearRecordedRequests();
            return Envelope::reply(Envelope::success, "Requests forgotten", nlohmann::json::object(), 200);
        }
        if (request.method != "GET") {
            return Envelope::reply(Envelope::invalidParameter, "GET the requests or DELETE them",
                                   nlohmann::json::object(), 405);
        }
        return Envelope::reply(Envelope::success, "OK", {{"requests", recordedRequests(server)}}, 200);
    });
}

} // namespace standin
