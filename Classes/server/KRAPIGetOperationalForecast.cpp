/*
 * Asks the forecast service for one forecast and reduces the JSON reply to a published id and a
 * flat list of season status texts. main() gathers the parameters and hands them to
 * setURLForModelServiceMethod, which builds the address before it runs the transfer.
 * requestFinished() reads the parts only on a success status, and before it calls the base class,
 * so the results are in place when the base class finishes the request.
 */
#include "Classes/server/KRAPIGetOperationalForecast.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRException.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kForecastService = "krengine/rest/forecast/";

// The parts under `key`: a list of parts, or one part on its own.
std::vector<const fnd::Value*> forecastParts(const fnd::Value& reply, const char* key) {
    // The pointers lead into `reply`, so they are valid only while that value is unchanged.
    std::vector<const fnd::Value*> parts;
    const fnd::Value* value = fnd::member(reply, key);
    if (value == nullptr || value->is_null()) {
        return parts;
    }
    if (value->is_array()) {
        for (const fnd::Value& part : *value) {
            parts.push_back(&part);
        }
    } else if (value->is_object()) {
        parts.push_back(value);
    } else {
        throw KRException("InvalidValue", fnd::format("\"%@\" is not a list of forecast parts", key));
    }
    return parts;
}

std::string seasonStatusOf(const fnd::Value& part) {
    // List items arrive here unchecked: [1] passes forecastParts and is refused at this point.
    if (!part.is_object()) {
        throw KRException("InvalidEntry", "a forecast part is not a dictionary");
    }
    const fnd::Value* status = fnd::member(part, "season_status");
    if (status == nullptr || status->is_null()) {
        return "(null)";
    }
    return fnd::textValue(*status).value_or(fnd::toJson(*status));
}

} // namespace

std::shared_ptr<KRAPIGetOperationalForecast> KRAPIGetOperationalForecast::initWithToken() {
    return fnd::make<KRAPIGetOperationalForecast>();
}

void KRAPIGetOperationalForecast::setURLForModelServiceMethod(std::string_view method,
                                                              fnd::Value& parameters) {
    setURLForService(kForecastService, method, parameters);
    // The qualified name matters: a plain main() would be dispatched back to this class's override
    // and recurse without end.
    KRAPIJSONRequest::main();
}

void KRAPIGetOperationalForecast::main() {
    fnd::Value parameters = fnd::Value::object();
    if (forecastID_) {
        parameters["forecast_id"] = *forecastID_;
    }
    parameters["cache_buster"] = fnd::format("%0.0f", fnd::Clock::now());
    setURLForModelServiceMethod("getOperationalForecast", parameters);
}

void KRAPIGetOperationalForecast::requestFinished() {
    fnd::Log::info("requestFinished");
    if (statusCode() == kStatusSuccess) {
        fnd::Log::info("requestFinishedSuccess");
        readForecastParts();
    }
    KRAPIJSONRequest::requestFinished();
}

void KRAPIGetOperationalForecast::readForecastParts() {
    // A success reply without parts therefore leaves an empty list, not none.
    if (!forecastsArray_) {
        forecastsArray_.emplace();
    }
    // One guarded block: a bad part ends the reading there, and what was
    // read stays.
    try {
        const fnd::Value& reply = jsonResponse();
        for (const fnd::Value* part : forecastParts(reply, "daily_forecasts")) {
            // Read before the id is touched, so a part that is not a dictionary throws while the
            // id of the part before it is still in place.
            const std::string status = seasonStatusOf(*part);
            const fnd::Value* published = fnd::member(*part, "published_forecast_id");
            // Each daily part overwrites the id, even with none: a part with id 41 followed by one
            // without an id ends as none.
            publishedForecastID_ = published != nullptr && (published->is_number() || published->is_string())
                                       ? std::optional(fnd::integerValue(*published, 0))
                                       : std::nullopt;
            forecastsArray_->push_back(status);
        }
        for (const fnd::Value* part : forecastParts(reply, "extended")) {
            forecastsArray_->push_back(seasonStatusOf(*part));
        }
    } catch (const KRException& exception) {
        fnd::Log::warning(
            fnd::format("Exception on model request. Caught %@: %@", exception.name(), exception.what()));
    }
}

void KRAPIGetOperationalForecast::readForecast() {
    if (statusCode() == kStatusSuccess) {
        fnd::Log::info("get forecast json success");
    }
}
