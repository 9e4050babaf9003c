#pragma once

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// The radar server's "sst" getDates: the days for which sea-surface
// temperature tiles exist, oldest first: the three days before today (UTC),
// as "YYYY-MM-DD".
class SstService : public Service {
public:
    void registerRoutes(Server& server) override;
    Reply getDates(const Request& request);
};

} // namespace standin
