#pragma once

#include <memory>
#include <string>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class SpotCatalog;

// The two documents of the product's web host that the tide page reads
// (not REST methods, no status envelope): "cgi-bin/tideJSON?location_id=N",
// the high and low waters of a tide station from its local midnight today
// for kDays days, and "cgi-bin/tide.png?station_id=N&width=W&height=H", the
// same span's tide curve drawn at that size. Both come from the station's
// harmonic model (TideModel) and the clock, so they agree with each other.
class TideService : public Service {
public:
    static constexpr int kDays = 3;
    static constexpr const char* kEventsPath = "/cgi-bin/tideJSON";
    static constexpr const char* kGraphPath = "/cgi-bin/tide.png";

    explicit TideService(std::shared_ptr<const SpotCatalog> spots);
    void registerRoutes(Server& server) override;

    Reply events(const Request& request) const;
    Reply graph(const Request& request) const;

private:
    std::shared_ptr<const SpotCatalog> spots_;
};

} // namespace standin
