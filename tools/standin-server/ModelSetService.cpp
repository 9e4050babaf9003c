/*
 * Answers the "model" service's list and point forecast requests from a ModelCatalog that it
 * shares and never changes. The handlers check the position or box first; the two list methods
 * then pass modelList a test that picks the models, and the data method chooses one model and
 * returns the catalog's forecast for it. Apart from the catalog pointer the service holds no
 * state, so requests do not affect each other.
 */
#include "tools/standin-server/ModelSetService.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/ModelCatalog.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"

namespace standin {

namespace {

constexpr const char* kModelServiceName = "model";
constexpr const char* kModelSuccessMessage = "OK";

// Empty for a missing, unreadable or out-of-range number, so one test in the caller covers all
// three.
std::optional<double> modelLatitude(const Request& request, const char* key) {
    auto value = QueryValues::number(request, key);
    return value && std::fabs(*value) <= 90.0 ? value : std::nullopt;
}

std::optional<double> modelLongitude(const Request& request, const char* key) {
    auto value = QueryValues::number(request, key);
    return value && std::fabs(*value) <= 180.0 ? value : std::nullopt;
}

Reply badModelPosition() {
    return Envelope::reply(Envelope::invalidParameter, "The position or area is missing or malformed");
}

// The models of `accept` as the model list replies carry them, with the zone
// and the times of the place they were asked for.
template <class Accept>
Reply modelList(const ModelCatalog& catalog, double latitude, double longitude, Accept accept) {
    // One instant for all models, so their newest runs and the reply's current times agree.
    const double now = fnd::Clock::now();
    // The zone follows from the longitude alone; for an area that is the longitude of its centre.
    const int offset = GeoMath::utcOffsetHours(longitude);
    nlohmann::json summary = nlohmann::json::array();
    // Entries keep the catalog's order; nothing is sorted by priority here.
    for (const ModelCatalog::Model& model : catalog.models()) {
        if (accept(model)) {
            summary.push_back(catalog.summary(model, now, offset));
        }
    }
    // Read before the list is moved into the reply body, after which it could no longer tell.
    const bool empty = summary.empty();
    return Envelope::reply(empty ? Envelope::noData : Envelope::success,
                           empty ? "No models" : kModelSuccessMessage,
                           {{"lat", latitude},
                            {"lon", longitude},
                            {"local_timezone", TimeText::zoneName(offset)},
                            {"local_timezone_short", TimeText::zoneAbbreviation(offset)},
                            {"local_utc_offset", std::to_string(offset)},
                            {"current_time_utc", TimeText::utc(now)},
                            {"current_time_local", TimeText::zoned(now, offset)},
                            {"model_summary", std::move(summary)}});
}

} // namespace

// The handlers use the catalog without a null check, so it must be given here.
ModelSetService::ModelSetService(std::shared_ptr<const ModelCatalog> models) : models_(std::move(models)) {}

ModelSetService::~ModelSetService() = default;

// The routes capture `this`, so the service must live as long as the server can call them.
// ModelService uses the same service and method names, so the order of registration and the choice
// between setRoute and setRouteUnlessServed matter when both are on one server.
void ModelSetService::registerRoutes(Server& server) {
    server.setRoute(restPath(kModelServiceName, "getAvailableModelsByArea"),
                    [this](const Request& request) { return getAvailableModelsByArea(request); });
    server.setRoute(restPath(kModelServiceName, "getAvailableModelsByLatLon"),
                    [this](const Request& request) { return getAvailableModelsByLatLon(request); });
    setRouteUnlessServed(server, restPath(kModelServiceName, "getModelDataByLatLon"),
                         [this](const Request& request) { return getModelDataByLatLon(request); });
}

Reply ModelSetService::getAvailableModelsByArea(const Request& request) {
    auto north = modelLatitude(request, "max_lat");
    auto south = modelLatitude(request, "min_lat");
    auto east = modelLongitude(request, "max_lon");
    auto west = modelLongitude(request, "min_lon");
    if (!north || !south || !east || !west) {
        return badModelPosition();
    }
    // The values follow the order of Area's fields: latMin, latMax, lonMin, lonMax. All are
    // doubles, so a mix-up would still compile. Sorting each pair accepts edges sent either way
    // round.
    const ModelCatalog::Area box{std::min(*south, *north), std::max(*south, *north), std::min(*west, *east),
                                 std::max(*west, *east)};
    // An area takes models that meet the box, while a point needs one that covers it. Capturing by
    // reference works because modelList calls the test before it returns.
    return modelList(*models_, (box.latMin + box.latMax) / 2.0, (box.lonMin + box.lonMax) / 2.0,
                     [&box](const ModelCatalog::Model& model) { return model.meets(box); });
}

Reply ModelSetService::getAvailableModelsByLatLon(const Request& request) {
    auto latitude = modelLatitude(request, "lat");
    auto longitude = modelLongitude(request, "lon");
    if (!latitude || !longitude) {
        return badModelPosition();
    }
    return modelList(*models_, *latitude, *longitude,
                     [&](const ModelCatalog::Model& model) { return model.covers(*latitude, *longitude); });
}

Reply ModelSetService::getModelDataByLatLon(const Request& request) {
    auto latitude = modelLatitude(request, "lat");
    auto longitude = modelLongitude(request, "lon");
    if (!latitude || !longitude) {
        return badModelPosition();
    }
    // An id that is absent or not a number becomes -1 and, like any id of 0 or less, selects the
    // covering model of the highest priority.
    const auto modelId = QueryValues::integer(request, "model_id").value_or(-1);
    const ModelCatalog::Model* model = modelId <= 0 ? models_->defaultModelAt(*latitude, *longitude)
                                                    : models_->model(static_cast<int>(modelId));
    // The null test must come first. It catches an unknown id and a point without a default model;
    // covers() then catches a model asked for by id outside its areas. All three get the same
    // reply, with an empty "model_data".
    if (!model || !model->covers(*latitude, *longitude)) {
        return Envelope::reply(Envelope::noData, "The model has no data at this position",
                               {{"model_data", nlohmann::json::array()}});
    }
    const UnitWords units = Units::fromRequest(request, UnitWords{});
    // The catalog builds the whole body, units included; only the status and message are added
    // here.
    return Envelope::reply(Envelope::success, kModelSuccessMessage,
                           models_->forecast(*model, *latitude, *longitude, units, fnd::Clock::now()));
}

} // namespace standin
