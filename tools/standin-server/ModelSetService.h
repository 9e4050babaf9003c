#pragma once

#include <memory>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class ModelCatalog;

// The "model" service of the synchronous client: which forecast models cover
// an area or a point, and one model's forecast at a point. Public, like the
// spot sets. A missing or malformed position is status 12; a model that does
// not cover the point, or no model at all, status 6. Values come in the
// request's units ("units_wind", "units_temp", "units_distance"), else mph, f
// and mi.
class ModelSetService : public Service {
public:
    explicit ModelSetService(std::shared_ptr<const ModelCatalog> models);
    ~ModelSetService() override;

    // getModelDataByLatLon only when no other service answers it yet.
    void registerRoutes(Server& server) override;

    // max_lat, max_lon, min_lat, min_lon: "model_summary" of the models that
    // meet the box, with the box centre's "lat", "lon", zone and times.
    Reply getAvailableModelsByArea(const Request& request);
    // lat, lon: the same for the models that cover the point.
    Reply getAvailableModelsByLatLon(const Request& request);
    // model_id (-1: the point's default model), lat, lon: the forecast of the
    // model's newest run from the current step on.
    Reply getModelDataByLatLon(const Request& request);

private:
    std::shared_ptr<const ModelCatalog> models_;
};

} // namespace standin
