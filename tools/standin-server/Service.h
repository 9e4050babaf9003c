#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"

namespace standin {

class Server;

// One service of the maker's REST server ("session", "spot", ...): a class
// that answers the methods of that service from its own files of the data set.
class Service {
public:
    virtual ~Service() = default;

    // Adds the service's routes to `server`. The server keeps the service
    // alive as long as its routes, so routes may refer to the service itself.
    virtual void registerRoutes(Server& server) = 0;

    // "/krengine/rest/<service>/<method>", the path of one REST method.
    static std::string restPath(std::string_view service, std::string_view method);

protected:
    // Adds the route only when no service answers `path` yet, for methods
    // that another service may already serve with a fuller model; such a
    // service is installed last.
    static void setRouteUnlessServed(Server& server, std::string_view path,
                                     std::function<Reply(const Request&)> handler);
};

} // namespace standin
