#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Service.h"

namespace standin {

// Switches the server's faults from outside the process: the route
// "/_standin/faults" takes a fault as JSON (POST), clears one path's fault
// (DELETE with "?path=") or all of them (DELETE), and the command line's
// --fault option takes the same JSON. Every DELETE also lets the requests
// that a fault holds go on.
//
// {"path": "/krengine/rest/spot/*", "delay": 5, "status": 503,
//  "body": "malformed" | "empty" | {...} | [...] | "text", "drop": true,
//  "hold": true, "times": 2}
// Every key is optional; "path" defaults to "*" (every route). A dictionary
// or list as "body" is the reply's JSON; any other text is sent as it stands.
// "hold" keeps a request unanswered (Fault::held) until the next DELETE.
class FaultControl : public Service {
public:
    struct PathFault {
        std::string path;
        Fault fault;
    };

    static constexpr const char* kPath = "/_standin/faults";

    void registerRoutes(Server& server) override;

    // Nothing, with the reason in `problem`, when the text is not such a fault.
    static std::optional<PathFault> parse(std::string_view json, std::string& problem);
};

} // namespace standin
