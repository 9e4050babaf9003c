/*
 * Turns a JSON description of a fault into a Fault and lets HTTP requests set or clear faults on
 * the running server. The route handler passes a POST body to parse(), which starts from defaults
 * and has the field readers overwrite what the text names. The first bad field stops the reading,
 * and its explanation travels back through `problem` into the 400 reply, so the server only ever
 * receives a fully checked fault from here.
 */
#include "tools/standin-server/FaultControl.h"

#include <nlohmann/json.hpp>

#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

// Longer than any client waits, short enough that a mistyped figure cannot
// hold a worker for good.
constexpr double kLongestDelaySeconds = 600;

constexpr const char* kBodyProblem =
    "\"body\" is \"malformed\", \"empty\", a JSON dictionary or list, or the reply's text";

// The words "malformed" and "empty" are taken as switches, so neither can be sent as a literal
// text body. A dictionary or list is serialised again, so its spacing may differ from what was
// posted.
bool readBodyFault(const nlohmann::json& body, Fault& fault, std::string& problem) {
    if (body.is_object() || body.is_array()) {
        // The type test must come first, as get<std::string>() throws on a value that is not a
        // string. Null, numbers and booleans are refused here too.
        fault.setBody = body.dump();
    } else if (!body.is_string() || body.get<std::string>().empty()) {
        problem = kBodyProblem;
        return false;
    } else if (body == "malformed") {
        fault.malformedBody = true;
    } else if (body == "empty") {
        fault.emptyBody = true;
    } else {
        fault.setBody = body.get<std::string>();
    }
    return true;
}

// Each key is optional and leaves the default in place when absent. On false, `result` may be half
// filled and must be discarded, as parse() does. Keys not looked up here are ignored.
bool readFields(const nlohmann::json& json, FaultControl::PathFault& result, std::string& problem) {
    Fault& fault = result.fault;
    if (auto path = json.find("path"); path != json.end()) {
        if (!path->is_string() || path->get<std::string>().empty()) {
            problem = "\"path\" is a route's path, a group ending in \"/*\", or \"*\"";
            return false;
        }
        result.path = path->get<std::string>();
    }
    if (auto delay = json.find("delay"); delay != json.end()) {
        // The type is checked before the range because JSON values of different types also
        // compare, by type order, and a string would otherwise reach get<double>() and throw.
        if (!delay->is_number() || *delay < 0 || *delay > kLongestDelaySeconds) {
            problem = "\"delay\" is seconds from 0 to 600";
            return false;
        }
        fault.delaySeconds = delay->get<double>();
    }
    if (auto status = json.find("status"); status != json.end()) {
        if (!status->is_number_integer() || *status < 100 || *status > 599) {
            problem = "\"status\" is an HTTP status from 100 to 599";
            return false;
        }
        fault.httpStatus = status->get<int>();
    }
    // readBodyFault() has already set `problem` when it fails, so nothing is added here.
    if (auto body = json.find("body"); body != json.end() && !readBodyFault(*body, fault, problem)) {
        return false;
    }
    if (auto drop = json.find("drop"); drop != json.end()) {
        if (!drop->is_boolean()) {
            problem = "\"drop\" is true or false";
            return false;
        }
        fault.dropConnection = drop->get<bool>();
    }
    if (auto hold = json.find("hold"); hold != json.end()) {
        if (!hold->is_boolean()) {
            problem = "\"hold\" is true or false";
            return false;
        }
        fault.held = hold->get<bool>();
    }
    if (auto times = json.find("times"); times != json.end()) {
        // The default of -1, meaning no limit, cannot be written in the JSON; leaving "times" out
        // is how a caller asks for it.
        if (!times->is_number_integer() || *times < 1) {
            problem = "\"times\" is a count of requests, at least 1";
            return false;
        }
        fault.times = times->get<int>();
    }
    return true;
}

Reply answer(int code, std::string_view message, int httpStatus) {
    return Envelope::reply(code, message, nlohmann::json::object(), httpStatus);
}

} // namespace

std::optional<FaultControl::PathFault> FaultControl::parse(std::string_view json, std::string& problem) {
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        problem = "a fault is a JSON dictionary";
        return std::nullopt;
    }
    // A fault without a path applies to every route: {"delay": 5} gives path "*", a delay of 5
    // seconds and no limit on the count.
    PathFault result{.path = "*", .fault = {}};
    if (!readFields(parsed, result, problem)) {
        return std::nullopt;
    }
    return result;
}

void FaultControl::registerRoutes(Server& server) {
    // The server outlives its routes, so a plain reference is safe here.
    server.setRoute(kPath, [&server](const Request& request) {
        if (request.method == "DELETE") {
            if (request.hasQuery("path")) {
                server.clearFault(request.queryValue("path"));
            } else {
                server.clearFaults();
            }
            // A held request waits for nothing else: the client over HTTP
            // has no other way to let it go.
            server.releaseHeldReplies();
            return answer(Envelope::success, "Faults cleared", 200);
        }
        if (request.method != "POST") {
            return answer(Envelope::invalidParameter, "POST a fault or DELETE faults", 405);
        }
        std::string problem;
        auto parsed = parse(request.body, problem);
        if (!parsed) {
            return answer(Envelope::invalidParameter, problem, 400);
        }
        // Reached only after the whole text has parsed, so a rejected POST leaves the faults
        // already set as they were.
        server.injectFault(parsed->path, parsed->fault);
        return answer(Envelope::success, "Fault set for " + parsed->path, 200);
    });
}

} // namespace standin
