#include "tools/standin-server/ServiceCatalog.h"

#include <memory>

#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SessionService.h"

namespace standin {

void ServiceCatalog::installAll(Server& server, const DataSet& data) {
    server.addService(std::make_shared<SessionService>(data));
}

} // namespace standin
