#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;
class SpotCatalog;

// The "bulletins" service: marine weather bulletins for a few areas, written
// from the strongest wind the models give the area over the next day. An
// area above the warning threshold has a gale warning ("GLW"), above the
// advisory threshold a small craft advisory ("SCA"), else a marine weather
// statement ("MWS"). Bulletins are issued every three hours and expire twelve
// hours later. Public, like the spot sets.
//
// Data file "bulletins.json": "thresholds_mps" ("warning", "advisory") and
// "areas", each with "name" and "polygon" ([lat, lon] corners).
class BulletinService : public Service {
public:
    BulletinService(const DataSet& data, std::shared_ptr<const SpotCatalog> spots);
    ~BulletinService() override;

    void registerRoutes(Server& server) override;

    // lat, lon: "bulletins" of the areas that hold the point; status 6 when
    // none does, 12 for a malformed position.
    Reply getBulletins(const Request& request);
    // "bulletins": the warnings and advisories now in force anywhere.
    Reply getWatchesWarnings(const Request& request);

private:
    struct Area {
        std::string name;
        std::vector<std::pair<double, double>> polygon;
    };

    std::vector<Area> areas_;
    double warningMps_ = 17.2;
    double advisoryMps_ = 8.0;
    std::shared_ptr<const SpotCatalog> spots_;
};

} // namespace standin
