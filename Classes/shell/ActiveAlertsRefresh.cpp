#include "Classes/shell/ActiveAlertsRefresh.h"

#include "Classes/server/KRAPISpotGetSpotSetByActiveAlertsRequest.h"

void ActiveAlertsRefresh::request(std::weak_ptr<KRSpotSetRequestDelegate> receiver) {
    receiver_ = std::move(receiver);
    if (running_) {
        askAgain_ = true;
        return;
    }
    start();
}

void ActiveAlertsRefresh::start() {
    askAgain_ = false;
    running_ = KRAPISpotGetSpotSetByActiveAlertsRequest::requestWithDelegate(
        std::static_pointer_cast<KRSpotSetRequestDelegate>(shared_from_this()));
}

void ActiveAlertsRefresh::spotSetRequestSucceeded(KRAPISpotRequest& request) {
    if (&request != running_.get()) {
        return;
    }
    if (const auto receiver = receiver_.lock()) {
        receiver->spotSetRequestSucceeded(request);
    }
    finished();
}

void ActiveAlertsRefresh::spotSetRequestFailed() {
    if (const auto receiver = receiver_.lock()) {
        receiver->spotSetRequestFailed();
    }
    finished();
}

void ActiveAlertsRefresh::finished() {
    running_.reset();
    if (askAgain_) {
        start();
    }
}
