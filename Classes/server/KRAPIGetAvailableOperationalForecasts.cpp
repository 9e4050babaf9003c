/*
 * Asks for the forecasts of a map area and keeps the id, name and type of each usable entry.
 * initWithToken records the location, the caller adds the bounds, and main turns both into
 * parameters when the request runs. After a reply with status 0 the list is read and stored before
 * the base class finishes. The stored list is shared between threads under forecastsLock_.
 */
#include "Classes/server/KRAPIGetAvailableOperationalForecasts.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRException.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kForecastListService = "krengine/rest/forecast/";

// A missing value and a JSON null give the same text, "(null)", so this suits log lines and ids,
// where a gap is tolerated.
std::string forecastText(const fnd::Value* value) {
    if (value == nullptr || value->is_null()) {
        return "(null)";
    }
    return fnd::textValue(*value).value_or(fnd::toJson(*value));
}

// The strict counterpart of forecastText: a missing or null value throws, and readForecastList
// then drops the entry.
std::string requiredForecastText(const fnd::Value& entry, const char* key) {
    const fnd::Value* value = fnd::member(entry, key);
    if (value == nullptr || value->is_null()) {
        throw KRException("InvalidArgument", fnd::format("the forecast entry has no \"%@\"", key));
    }
    return forecastText(value);
}

} // namespace

std::shared_ptr<KRAPIGetAvailableOperationalForecasts>
KRAPIGetAvailableOperationalForecasts::initWithToken() {
    auto request = fnd::make<KRAPIGetAvailableOperationalForecasts>();
    request->setCenter(KRApplicationServices::current()->lastKnownLocation());
    return request;
}

// Hands out a copy taken under the lock, so the result does not change under the caller when a
// later reply is stored.
std::optional<std::vector<KRAPIGetAvailableOperationalForecasts::ForecastEntry>>
KRAPIGetAvailableOperationalForecasts::forecastsArray() const {
    std::scoped_lock guard(forecastsLock_);
    return forecastsArray_;
}

void KRAPIGetAvailableOperationalForecasts::setForecastsArray(
    std::optional<std::vector<ForecastEntry>> forecasts) {
    std::scoped_lock guard(forecastsLock_);
    forecastsArray_ = std::move(forecasts);
}

// Sets the address and then runs the base class's main by its qualified name; an unqualified call
// would land in the override below and recurse.
void KRAPIGetAvailableOperationalForecasts::setURLForModelServiceMethod(std::string_view method,
                                                                        fnd::Value& parameters) {
    setURLForService(kForecastListService, method, parameters);
    KRAPIJSONRequest::main();
}

void KRAPIGetAvailableOperationalForecasts::main() {
    // The keys in their order; the list ends at the first missing value, so
    // that no centre is sent before the first location fix.
    fnd::Value parameters = fnd::Value::object();
    const auto& location = center_;
    // Each value belongs to the key at the same index in the list below, so the two lists must be
    // changed together. The bounds are written from doubles, while the centre is narrowed to float
    // first.
    const std::optional<std::string> values[] = {
        maxLat_ ? std::optional(fnd::shortestText(*maxLat_)) : std::nullopt,
        minLat_ ? std::optional(fnd::shortestText(*minLat_)) : std::nullopt,
        maxLon_ ? std::optional(fnd::shortestText(*maxLon_)) : std::nullopt,
        minLon_ ? std::optional(fnd::shortestText(*minLon_)) : std::nullopt,
        location ? std::optional(KRAPIUrlBuilder::numberText(static_cast<float>(location->latitude)))
                 : std::nullopt,
        location ? std::optional(KRAPIUrlBuilder::numberText(static_cast<float>(location->longitude)))
                 : std::nullopt,
        std::optional<std::string>("all"),
    };
    const char* const keys[] = {"max_lat",    "min_lat",    "max_lon", "min_lon",
                                "center_lat", "center_lon", "type"};
    // The index is tested before values[i], which keeps the read inside the array. With all four
    // bounds but no location, the loop stops at index 4: the bounds are sent, and "center_lat",
    // "center_lon" and "type" are not. Without a northern bound it stops at index 0 and no
    // parameter is sent.
    for (std::size_t i = 0; i < std::size(keys) && values[i]; ++i) {
        parameters[keys[i]] = *values[i];
    }
    setURLForModelServiceMethod("getAvailableOperationalForecasts", parameters);
}

void KRAPIGetAvailableOperationalForecasts::requestFinished() {
    fnd::Log::info("requestFinished");
    if (statusCode() == kStatusSuccess) {
        fnd::Log::info("requestFinishedSuccess");
        readForecastList();
    }
    KRAPIJSONRequest::requestFinished();
}

void KRAPIGetAvailableOperationalForecasts::readForecastList() {
    const fnd::Value* list = fnd::member(jsonResponse(), "forecasts");
    // Collected locally and stored at the end, so other threads see either the old list or the
    // finished new one. A missing or unusable "forecasts" gives an empty list.
    std::vector<ForecastEntry> forecasts;
    if (list != nullptr && list->is_array()) {
        for (const fnd::Value& entry : *list) {
            try {
                if (!entry.is_object()) {
                    throw KRException("InvalidEntry", "a forecast entry is not a dictionary");
                }
                const std::string id = forecastText(fnd::member(entry, "forecast_id"));
                // Logged before the required fields are checked, so an entry that is dropped still
                // leaves its id and name in the log.
                fnd::Log::info(id);
                fnd::Log::info(forecastText(fnd::member(entry, "forecast_name")));
                // Name and type must be present, or the exception skips the entry. A missing id
                // does not: it is stored as "(null)".
                forecasts.push_back(
                    {id, requiredForecastText(entry, "forecast_name"), requiredForecastText(entry, "type")});
            } catch (const KRException& exception) {
                fnd::Log::warning(fnd::format("Exception on model request. Caught %@: %@", exception.name(),
                                              exception.what()));
            }
        }
    } else if (list != nullptr) {
        fnd::Log::warning("Exception on model request. Caught InvalidValue: \"forecasts\" is not a list");
    }
    setForecastsArray(std::move(forecasts));
}

void KRAPIGetAvailableOperationalForecasts::readForecasts() {
    if (statusCode() == kStatusSuccess) {
        fnd::Log::info("get forecasts json success");
        fnd::Log::info(fnd::format("data_date: %@", forecastText(fnd::member(jsonResponse(), "data_date"))));
    }
}
