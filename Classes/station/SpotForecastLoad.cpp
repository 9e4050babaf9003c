/*
 * Loads a forecast table in two chained requests: the models answer leads to a choice of model,
 * and that choice starts the request for its steps. When the server refuses the steps, the model's
 * id is remembered and the chain begins again from the models request. Results and failures leave
 * through the hooks, each of which may be unset. The object must be owned by a shared_ptr before
 * start() is called, since each request is given shared_from_this() as its delegate.
 */
#include "Classes/station/SpotForecastLoad.h"

#include <cstdlib>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"
#include "Classes/server/KRAPIGetModelDataBySpot.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/SpotForecastRequests.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

SpotForecastLoad::~SpotForecastLoad() {
    cancel();
}

std::shared_ptr<SpotForecastLoad> SpotForecastLoad::make() {
    return fnd::make<SpotForecastLoad>();
}

// Refusals are forgotten here, so a model refused in an earlier load can be tried again. The model
// lists and the selected id keep their former values until new answers replace them. A null spot
// only cancels what was under way: no request is made and no hook is called.
void SpotForecastLoad::start(std::shared_ptr<KRSpot> spot, bool placedByUser) {
    cancel();
    spot_ = std::move(spot);
    placedByUser_ = placedByUser;
    refusedModelIds_.clear();
    askForModels(net::CachePolicy::UseCacheIfFreshElseRevalidate);
}

namespace {

// Its reply, should one still come, reaches no one.
template <typename Request> void drop(std::shared_ptr<Request>& request) {
    // The delegate goes before the cancel, so that nothing the cancel sets off can call back into
    // the load. An empty pointer is left alone, which makes cancel() harmless to repeat.
    if (request) {
        request->clearDelegate();
        request->cancel();
        request.reset();
    }
}

} // namespace

void SpotForecastLoad::cancel() {
    drop(operation_);
    drop(operation1_);
}

void SpotForecastLoad::askForModels(net::CachePolicy cachePolicy) {
    if (!spot_) {
        return;
    }
    operation_ = KRAPIGetAvailableModelsRequest::initWithToken();
    operation_->setDelegate(shared_from_this(), &SpotForecastLoad::availableModelsRequestSucceeded,
                            &SpotForecastLoad::availableModelsRequestFailed);
    operation_->setManualRequest(true);
    operation_->setCachePolicy(cachePolicy);
    SpotForecastRequests::aimModelsRequest(*operation_, *spot_, placedByUser_);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(operation_);
}

void SpotForecastLoad::availableModelsRequestSucceeded(KRAPIGetAvailableModelsRequest& request) {
    if (request.isFailedReply()) {
        availableModelsRequestFailed();
        return;
    }
    request.copyModelNamesAndIds(availableModels_, availableModelIds_);
    // Called before the empty check, so the screen also hears of a spot without models; that case
    // is not reported through `failed`.
    if (hooks_.modelsListed) {
        hooks_.modelsListed();
    }
    if (availableModelIds_.empty() || !spot_) {
        return;
    }
    const auto chosen =
        SpotForecastRequests::modelToShow(spot_->spotID(), availableModelIds_, refusedModelIds_);
    // The list is not empty here, so no choice means that each listed id has been refused. With
    // models 3 and 7 and 7 saved, 7 is asked for first, then 3 after 7 is refused; if 3 is refused
    // too, the load ends here.
    if (!chosen) {
        if (hooks_.failed) {
            hooks_.failed(Failure::EveryModelRefused);
        }
        return;
    }
    askForSteps(*chosen);
}

void SpotForecastLoad::availableModelsRequestFailed() {
    fnd::Log::info("availableModelRequestFailed");
    if (hooks_.failed) {
        hooks_.failed(Failure::CouldNotLoad);
    }
}

// Relies on the caller having checked spot_. The request carries the id's text, while
// selectedModelID_ keeps its number, set before the steps arrive: "12" gives 12, and a text
// without a leading number gives 0.
void SpotForecastLoad::askForSteps(const std::string& modelId) {
    operation1_ = KRAPIGetModelDataBySpot::initWithToken();
    operation1_->setDelegate(shared_from_this(), &SpotForecastLoad::modelDataRequestSucceeded,
                             &SpotForecastLoad::modelDataRequestFailed);
    selectedModelID_ = static_cast<std::int32_t>(std::strtol(modelId.c_str(), nullptr, 10));
    SpotForecastRequests::aimModelDataRequest(*operation1_, *spot_, placedByUser_, modelId);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(operation1_);
}

void SpotForecastLoad::modelDataRequestSucceeded(KRAPIGetModelDataBySpot& request) {
    // Tested before the general failure, because a reply that counted as both would otherwise end
    // the load instead of moving on to another model.
    if (request.isModelNotServed()) {
        fallBackFromModelNotServed(request.modelId().value_or(std::string()));
        return;
    }
    if (request.isFailedReply()) {
        modelDataRequestFailed();
        return;
    }
    if (hooks_.stepsArrived) {
        hooks_.stepsArrived(request);
    }
}

void SpotForecastLoad::modelDataRequestFailed() {
    if (hooks_.failed) {
        hooks_.failed(Failure::CouldNotLoad);
    }
}

void SpotForecastLoad::fallBackFromModelNotServed(const std::string& modelId) {
    fnd::Log::info(
        fnd::format("the server does not serve model %@ at the spot; asking for the models again", modelId));
    // Recorded before the models are asked for again, since the fresh list may still name this
    // model and modelToShow would choose it once more.
    refusedModelIds_.push_back(modelId);
    cancel();
    askForModels(net::CachePolicy::ReloadIgnoringCacheData);
}
