#pragma once

#include <optional>
#include <string>

namespace standin {

// A misbehaviour of the server for the requests that match a fault's path.
// A hold, then the delay come first; then, in this order of precedence, a dropped
// connection, or a reply made of the status and body faults. A fault that only
// delays lets the route answer as usual afterwards. A set body without a
// status is sent with status 200.
struct Fault {
    // Real seconds the worker waits before answering; stop() cuts it short.
    double delaySeconds = 0.0;
    // The worker holds the request until Server::releaseHeldReplies() (or
    // stop()), before any delay: a reply that stays late for as long as a
    // test needs, however slow the machine.
    bool held = false;
    // 0 keeps the status; otherwise the reply has this HTTP status and, unless
    // a body fault says otherwise, a small HTML error page as its body.
    int httpStatus = 0;
    // The body "{not json".
    bool malformedBody = false;
    bool emptyBody = false;
    // A body the reply carries as JSON instead of the route's own, so that a
    // script can hand the application an answer the data never gives.
    std::optional<std::string> setBody = std::nullopt;
    // Closes the connection without sending a byte of the reply.
    bool dropConnection = false;
    // How many matching requests the fault applies to; -1 until cleared.
    int times = -1;
};

} // namespace standin
