/*
 * Fetches the time steps of a model for a spot, a favourite spot or a position, and turns them
 * into KRModelData objects. main chooses the call from the fields that are set, and after a reply
 * with status 0 readModelData builds the steps before the base class finishes. The model name and
 * time zone appear once in the reply and are copied into each step. The helpers throw KRException
 * for a value they cannot read, which costs that one step and not the whole reply.
 */
#include "Classes/server/KRAPIGetModelDataBySpot.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRException.h"
#include "Classes/server/KRModelData.h"
#include "Classes/server/ServerNumber.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kModelDataService = "krengine/rest/model/";
// What a JSON null reads as where a whole number is wanted.
constexpr std::int64_t kNullInteger = -9999;

// Marked as never returning, which lets the helpers below end with this call and no return value.
// The exception is caught for each step in readModelData.
[[noreturn]] void unreadableStepValue(const char* key, const char* wanted) {
    throw KRException("InvalidValue", fnd::format("The value of \"%@\" cannot be read as %@.", key, wanted));
}

// A decimal value of the step: a number or numeric text (other text reads as
// 0); a null, list or dictionary cannot be read.
double stepDecimal(const fnd::Value& value, const char* key) {
    if (value.is_number() || value.is_boolean() || value.is_string()) {
        return fnd::doubleValue(value, 0.0);
    }
    unreadableStepValue(key, "a number");
}

// A whole-number value of the step; a null reads as the null mark.
std::int64_t stepInteger(const fnd::Value& value, const char* key) {
    // Tested first, because a null is accepted here while stepDecimal refuses it. A null
    // "wind_dir" becomes -9999, but a null "wind_speed" drops its step.
    if (value.is_null()) {
        return kNullInteger;
    }
    if (value.is_number() || value.is_boolean() || value.is_string()) {
        return fnd::integerValue(value, 0);
    }
    unreadableStepValue(key, "a whole number");
}

// A value of the step that lies out of a reading's range is missing, as if
// the server had sent none.
std::optional<float> stepReading(double number, const char* key) {
    // The range is checked on the double, before it is narrowed to float, since a double too large
    // for a float has no defined result when converted.
    const auto reading = ServerNumber::reading(number);
    if (!reading) {
        fnd::Log::warning(
            fnd::format("The model step's \"%@\" is beyond any reading; it counts as missing.", key));
        return std::nullopt;
    }
    return static_cast<float>(*reading);
}

// Three outcomes: a missing key gives none, a value out of range gives none with a warning, and a
// null, list or dictionary throws.
std::optional<float> presentDecimal(const fnd::Value& step, const char* key) {
    const fnd::Value* value = fnd::member(step, key);
    return value != nullptr ? stepReading(stepDecimal(*value, key), key) : std::nullopt;
}

// Reads through stepInteger, so a null is turned into -9999 and then put through the same range
// check as a sent number. Used for the two directions.
std::optional<float> presentWholeDecimal(const fnd::Value& step, const char* key) {
    const fnd::Value* value = fnd::member(step, key);
    return value != nullptr ? stepReading(static_cast<double>(stepInteger(*value, key)), key) : std::nullopt;
}

// A value kept as sent; the text form of a number, none for a null.
std::optional<std::string> presentObject(const fnd::Value& step, const char* key) {
    const fnd::Value* value = fnd::member(step, key);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    return fnd::textValue(*value).value_or(fnd::toJson(*value));
}

// Builds one step from its dictionary. Any unreadable value throws before the object is returned,
// so a half-filled step does not reach the list.
std::shared_ptr<KRModelData> modelStep(const fnd::Value& step, const std::optional<std::string>& modelName,
                                       const std::optional<std::string>& timeZone) {
    if (!step.is_object()) {
        throw KRException("InvalidEntry", "a model step is not a dictionary");
    }
    auto data = KRModelData::init();
    data->setModelName(modelName);
    data->setTimeZone(timeZone);
    // Read without a test for presence: a missing one is 0.
    const fnd::Value* lat = fnd::member(step, "lat");
    const fnd::Value* lon = fnd::member(step, "lon");
    const fnd::Value* modelId = fnd::member(step, "model_id");
    // Two cases end as 0 here: the key is missing, or the number is out of range. A null still
    // throws.
    data->setLat(lat != nullptr ? stepReading(stepDecimal(*lat, "lat"), "lat").value_or(0.0f) : 0.0f);
    data->setLon(lon != nullptr ? stepReading(stepDecimal(*lon, "lon"), "lon").value_or(0.0f) : 0.0f);
    data->setModelId(modelId != nullptr ? stepInteger(*modelId, "model_id") : 0);
    const fnd::Value* runId = fnd::member(step, "model_run_id");
    // Tested here because stepInteger would accept the null and give -9999. A null "model_id" on
    // the line above does become -9999, so the two ids differ in this.
    if (runId != nullptr && runId->is_null()) {
        unreadableStepValue("model_run_id", "a whole number");
    }
    data->setModelRunId(runId != nullptr ? static_cast<float>(stepInteger(*runId, "model_run_id")) : 0.0f);
    // The text fields cannot fail the step: a missing key or a null is none, and a list or
    // dictionary without a text form is kept as JSON text.
    data->setModelRunName(presentObject(step, "model_run_name"));
    data->setModelRunTimeUtc(presentObject(step, "model_run_time_utc"));
    data->setModelTimeLocal(presentObject(step, "model_time_local"));
    data->setModelTimeUtc(presentObject(step, "model_time_utc"));
    // From here on the measured values stay none when the step lacks them, so a missing
    // "wave_height" can be told from a height of 0.
    data->setCloud_cover(presentDecimal(step, "cloud_cover"));
    data->setMaxWindSpeed(presentDecimal(step, "max_wind_speed"));
    data->setPrecipType(presentObject(step, "precip_type"));
    data->setPressure(presentDecimal(step, "pres"));
    data->setRelativeHumidity(presentDecimal(step, "relative_humidity"));
    data->setTemperature(presentDecimal(step, "temp"));
    data->setTotalPrecip(presentDecimal(step, "total_precip"));
    data->setWindDirection(presentWholeDecimal(step, "wind_dir"));
    data->setWindDirText(presentObject(step, "wind_dir_txt"));
    data->setWindGust(presentDecimal(step, "wind_gust"));
    data->setWindSpeed(presentDecimal(step, "wind_speed"));
    data->setWaveDirection(presentWholeDecimal(step, "wave_direction"));
    data->setWaveHeight(presentDecimal(step, "wave_height"));
    data->setWavePeriod(presentDecimal(step, "wave_period"));
    return data;
}

} // namespace

std::shared_ptr<KRAPIGetModelDataBySpot> KRAPIGetModelDataBySpot::initWithToken() {
    return fnd::make<KRAPIGetModelDataBySpot>();
}

// Starts the transfer as well as setting the address, so the parameters must be complete before
// the call. The base class's main is named explicitly, as main() alone would come back here
// through the override.
void KRAPIGetModelDataBySpot::setURLForModelServiceMethod(std::string_view method, fnd::Value& parameters) {
    setURLForService(kModelDataService, method, parameters);
    KRAPIJSONRequest::main();
}

void KRAPIGetModelDataBySpot::main() {
    fnd::Value parameters = fnd::Value::object();
    // Added before the place is chosen, so it goes with whichever call is made; without a model id
    // the key is left out.
    if (modelId_) {
        parameters["model_id"] = *modelId_;
    }
    // The first place that is set wins: spot id, then favourite id, then position. An empty spot
    // id counts as unset, so with favourite id 42 the call carries "fav_spot_id" as "42". A
    // favourite id of 0 means none, and a position needs both coordinates.
    if (spotId_ && !spotId_->empty()) {
        parameters["spot_id"] = *spotId_;
        setURLForModelServiceMethod("getModelDataBySpot", parameters);
    } else if (favSpotId_ != 0) {
        parameters["fav_spot_id"] = std::to_string(favSpotId_);
        setURLForModelServiceMethod("getModelDataBySpot", parameters);
    } else if (lat_ && lon_) {
        parameters["lat"] = *lat_;
        parameters["lon"] = *lon_;
        setURLForModelServiceMethod("getModelDataByLatLon", parameters);
    } else {
        // Nothing to ask for: no transfer, and the failure callback.
        ignoreJSONResponeAndSetStatusCode(kStatusNoData);
        setUrl({});
        KRAPIJSONRequest::main();
    }
}

// True for two status codes. main passes kStatusNoData itself when no place is set, so that code
// does not prove that the server was asked.
bool KRAPIGetModelDataBySpot::isModelNotServed() {
    const std::int64_t code = statusCode();
    return code == kStatusNoData || code == kStatusNotFound;
}

void KRAPIGetModelDataBySpot::requestFinished() {
    fnd::Log::info("requestFinished");
    if (statusCode() == kStatusSuccess) {
        fnd::Log::info("requestFinishedSuccess");
        // Done before the base class finishes, so the steps are in place by then. With any other
        // status the stored steps are left alone.
        readModelData();
    }
    KRAPIJSONRequest::requestFinished();
}

void KRAPIGetModelDataBySpot::readModelData() {
    const fnd::Value& reply = jsonResponse();
    const fnd::Value* name = fnd::member(reply, "model_name");
    // A missing or null name becomes none and does not stop the reading; the time zone below is
    // treated the same way.
    const std::optional<std::string> modelName =
        name != nullptr && !name->is_null() ? fnd::textValue(*name) : std::nullopt;
    fnd::Log::info(fnd::format("model name: %@", modelName));
    const fnd::Value* zone = fnd::member(reply, "tz_name");
    const std::optional<std::string> timeZone =
        zone != nullptr && !zone->is_null() ? fnd::textValue(*zone) : std::nullopt;

    std::vector<std::shared_ptr<KRModelData>> steps;
    const fnd::Value* data = fnd::member(reply, "model_data");
    if (data != nullptr && data->is_array()) {
        // Reserves room for all the steps sent. Skipped ones make the result shorter: 40 steps
        // with one unreadable give 39, in the reply's order, so an index here need not match the
        // index in the reply.
        steps.reserve(data->size());
        for (const fnd::Value& step : *data) {
            // Only KRException is caught, so a new step helper should report an unreadable value
            // with that type if it is to cost just its own step.
            try {
                steps.push_back(modelStep(step, modelName, timeZone));
            } catch (const KRException& exception) {
                fnd::Log::warning(fnd::format("Exception on model request. Caught %@: %@", exception.name(),
                                              exception.what()));
            }
        }
    } else if (data != nullptr) {
        // A "model_data" of the wrong kind is logged, while a missing one passes silently; both
        // end with an empty list.
        fnd::Log::warning("Exception on model request. Caught InvalidValue: \"model_data\" is not a list");
    }
    // Replaces the earlier steps as a whole, even when no step could be read.
    modelDataArray_ = std::move(steps);
}
