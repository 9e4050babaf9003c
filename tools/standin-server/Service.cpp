/*
 * Builds the REST paths of services and adds fallback routes where a path is still free.
 */
#include "tools/standin-server/Service.h"

#include "tools/standin-server/Server.h"

namespace standin {

std::string Service::restPath(std::string_view service, std::string_view method) {
    std::string path = "/krengine/rest/";
    path.append(service);
    path.push_back('/');
    path.append(method);
    return path;
}

void Service::setRouteUnlessServed(Server& server, std::string_view path,
                                   std::function<Reply(const Request&)> handler) {
    if (!server.hasRoute(path)) {
        server.setRoute(path, std::move(handler));
    }
}

} // namespace standin
