#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Passkey.h"
#include "platform/net/CachePolicy.h"

class KRAPIGetAvailableModelsRequest;
class KRAPIGetModelDataBySpot;
class KRSpot;

// The load of a spot's forecast table that the forecast table screen and
// the tablet dashboard share: the models available at the spot, the choice
// of model (SpotForecastRequests::modelToShow), then that model's steps.
//
// A model whose steps the server says it does not serve at the spot gives
// way to the first other one it lists, from a list asked for afresh (the
// cached list may be out of date). Any other failure ends the load: asking
// another model would only hide it behind a forecast the user did not choose.
//
// The screen owns the load and hears of it through the hooks it sets, on
// the main thread; a cancelled load calls none. Main thread only.
class SpotForecastLoad : public std::enable_shared_from_this<SpotForecastLoad> {
public:
    enum class Failure {
        // No reply, an unreadable one or an error status.
        CouldNotLoad,
        // The server listed models and then served the steps of none.
        EveryModelRefused,
    };
    struct Hooks {
        // A models answer arrived; availableModelIds() may be empty. When it
        // is, the load ends here.
        std::function<void()> modelsListed;
        // The chosen model's steps arrived: an answer, with or without steps.
        std::function<void(KRAPIGetModelDataBySpot&)> stepsArrived;
        std::function<void(Failure)> failed;
    };

    explicit SpotForecastLoad(fnd::Passkey) {}
    ~SpotForecastLoad();
    static std::shared_ptr<SpotForecastLoad> make();
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Hooks that call `screen`'s member functions while it lives.
    template <typename Screen>
    void setHooksOf(const std::shared_ptr<Screen>& screen, void (Screen::*modelsListed)(),
                    void (Screen::*stepsArrived)(KRAPIGetModelDataBySpot&), void (Screen::*failed)(Failure)) {
        const std::weak_ptr<Screen> weak = screen;
        setHooks({.modelsListed = whileAlive(weak, modelsListed),
                  .stepsArrived = whileAlive(weak, stepsArrived),
                  .failed = whileAlive(weak, failed)});
    }

    // Starts over for `spot`, cancelling a load under way; whether the spot
    // counts as one the user placed is the caller's to say.
    void start(std::shared_ptr<KRSpot> spot, bool placedByUser);
    // Cancels both requests; their replies never arrive.
    void cancel();

    const std::vector<std::string>& availableModels() const { return availableModels_; }
    const std::vector<std::string>& availableModelIds() const { return availableModelIds_; }
    std::int32_t selectedModelID() const { return selectedModelID_; }
    const std::shared_ptr<KRAPIGetAvailableModelsRequest>& operation() const { return operation_; }
    const std::shared_ptr<KRAPIGetModelDataBySpot>& operation1() const { return operation1_; }

    // The requests' callbacks.
    void availableModelsRequestSucceeded(KRAPIGetAvailableModelsRequest& request);
    void availableModelsRequestFailed();
    void modelDataRequestSucceeded(KRAPIGetModelDataBySpot& request);
    void modelDataRequestFailed();

private:
    template <typename Screen, typename... Args>
    static std::function<void(Args...)> whileAlive(std::weak_ptr<Screen> weak,
                                                   void (Screen::*member)(Args...)) {
        return [weak = std::move(weak), member](Args... args) {
            if (const auto alive = weak.lock()) {
                ((*alive).*member)(args...);
            }
        };
    }

    void askForModels(net::CachePolicy cachePolicy);
    void askForSteps(const std::string& modelId);
    void fallBackFromModelNotServed(const std::string& modelId);

    Hooks hooks_;
    std::shared_ptr<KRSpot> spot_;
    bool placedByUser_ = false;
    std::shared_ptr<KRAPIGetAvailableModelsRequest> operation_;
    std::shared_ptr<KRAPIGetModelDataBySpot> operation1_;
    std::vector<std::string> availableModels_;
    std::vector<std::string> availableModelIds_;
    std::int32_t selectedModelID_ = 0;
    // The models whose steps the server did not serve since the load began.
    std::vector<std::string> refusedModelIds_;
};
