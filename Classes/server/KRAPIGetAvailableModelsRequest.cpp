/*
 * Asks the server which models cover a spot, a favourite spot or a position, and keeps them as
 * pairs of id and name. main picks the call from the fields that are set, so these must be filled
 * before the request is queued. After a reply with status 0, requestFinished reads the list and
 * stores it, and then lets the base class finish. The stored list is guarded by modelsLock_, so it
 * can be read on one thread while another replaces it.
 */
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRException.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kModelService = "krengine/rest/model/";

// The "%@" text of a reply value: a number as its decimal text, nothing as
// "(null)".
std::string modelIdText(const fnd::Value* value) {
    if (value == nullptr || value->is_null()) {
        return "(null)";
    }
    // A value that has no plain text form falls back to its JSON text.
    return fnd::textValue(*value).value_or(fnd::toJson(*value));
}

} // namespace

std::shared_ptr<KRAPIGetAvailableModelsRequest> KRAPIGetAvailableModelsRequest::initWithToken() {
    return fnd::make<KRAPIGetAvailableModelsRequest>();
}

// Returns a copy made under the lock, so the caller can go through it while a new reply is being
// stored.
std::optional<std::vector<KRAPIGetAvailableModelsRequest::ModelPair>>
KRAPIGetAvailableModelsRequest::modelsArray() const {
    std::scoped_lock guard(modelsLock_);
    return modelsArray_;
}

void KRAPIGetAvailableModelsRequest::setModelsArray(std::optional<std::vector<ModelPair>> models) {
    std::scoped_lock guard(modelsLock_);
    modelsArray_ = std::move(models);
}

void KRAPIGetAvailableModelsRequest::copyModelNamesAndIds(std::vector<std::string>& names,
                                                          std::vector<std::string>& ids) const {
    names.clear();
    ids.clear();
    // Both lists are filled from one copy, so names[i] and ids[i] belong to the same model even if
    // the stored list is replaced during the loop.
    for (const auto& [id, name] : modelsArray().value_or(std::vector<ModelPair>{})) {
        names.push_back(name);
        ids.push_back(id);
    }
}

// Names the base class's main explicitly: a plain main() would call the override below, which
// calls this method again without end.
void KRAPIGetAvailableModelsRequest::setURLForModelServiceMethod(std::string_view method,
                                                                 fnd::Value& parameters) {
    setURLForService(kModelService, method, parameters);
    KRAPIJSONRequest::main();
}

void KRAPIGetAvailableModelsRequest::main() {
    // An optional without a value does not equal 1, so an unset flag selects the spot id.
    const bool byFavourite = isVirtual_ == 1;
    const auto& id = byFavourite ? favSpotId_ : spotId_;
    // The position is used only if the selected id is missing. With isVirtual 1, a spot id but no
    // favourite id, and both coordinates, the request goes by position; the spot id is not tried.
    if (!id && lat_ && lon_) {
        fnd::Value parameters{{"lat", *lat_}, {"lon", *lon_}};
        setURLForModelServiceMethod("getAvailableModelsByLatLon", parameters);
        return;
    }
    if (!id) {
        // Nothing to ask for: no transfer, and the failure callback.
        ignoreJSONResponeAndSetStatusCode(kStatusNoData);
        setUrl({});
        KRAPIJSONRequest::main();
        return;
    }
    fnd::Value parameters{{byFavourite ? "fav_spot_id" : "spot_id", *id}};
    setURLForModelServiceMethod("getAvailableModelsBySpot", parameters);
}

void KRAPIGetAvailableModelsRequest::requestFinished() {
    fnd::Log::info("requestFinished");
    if (statusCode() == kStatusSuccess) {
        fnd::Log::info("requestFinishedSuccess");
        // Read before the base class finishes, so modelsArray is up to date by then.
        readModelSummary();
    }
    KRAPIJSONRequest::requestFinished();
}

void KRAPIGetAvailableModelsRequest::readModelSummary() {
    const fnd::Value* summary = fnd::member(jsonResponse(), "model_summary");
    // Starts empty and is stored in any case, so a status 0 reply without a usable list gives an
    // empty list, not none.
    std::vector<ModelPair> models;
    if (summary != nullptr && summary->is_array()) {
        for (const fnd::Value& entry : *summary) {
            try {
                if (!entry.is_object()) {
                    throw KRException("InvalidEntry", "a model entry is not a dictionary");
                }
                const fnd::Value* id = fnd::member(entry, "model_id");
                fnd::Log::info(modelIdText(id));
                const fnd::Value* name = fnd::member(entry, "model_name");
                const auto nameText = name != nullptr ? fnd::textValue(*name) : std::nullopt;
                // The name is required but the id is not: an entry without an id is kept with the
                // id "(null)", while one without a name is dropped. Of three entries with the
                // second unnamed, two pairs remain.
                if (!nameText) {
                    throw KRException("InvalidArgument", "the model entry has no \"model_name\"");
                }
                models.emplace_back(modelIdText(id), *nameText);
            } catch (const KRException& exception) {
                fnd::Log::warning(fnd::format("Exception on model request. Caught %@: %@", exception.name(),
                                              exception.what()));
            }
        }
    } else if (summary != nullptr) {
        fnd::Log::warning("Exception on model request. Caught InvalidValue: \"model_summary\" is not a list");
    }
    setModelsArray(std::move(models));
}

void KRAPIGetAvailableModelsRequest::readModels() {
    if (statusCode() == kStatusSuccess) {
        fnd::Log::info("get models json success");
        const fnd::Value* summary = fnd::member(jsonResponse(), "model_summary");
        fnd::Log::info(
            fnd::format("model summary: %@", summary != nullptr ? fnd::toJson(*summary) : "(null)"));
    }
}
