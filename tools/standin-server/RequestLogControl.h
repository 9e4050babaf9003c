#pragma once

#include "tools/standin-server/Service.h"

namespace standin {

// Lets a test outside the process read what the server was asked: the route
// "/_standin/requests" answers GET with the recorded requests, oldest first,
// as {"requests": [{"method": "GET", "target": "/path?query"}, ...]} (the
// query as sent, secrets redacted, the server's own control requests left
// out), and DELETE forgets them. The server records only as many as its
// Options::recordedRequestLimit allows.
class RequestLogControl : public Service {
public:
    static constexpr const char* kPath = "/_standin/requests";

    void registerRoutes(Server& server) override;
};

} // namespace standin
