#include "tools/standin-server/Service.h"

namespace standin {

std::string Service::restPath(std::string_view service, std::string_view method) {
    std::string path = "/krengine/rest/";
    path.append(service);
    path.push_back('/');
    path.append(method);
    return path;
}

} // namespace standin
