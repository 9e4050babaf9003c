/*
 * Decides from three stored settings whether to ask for a store review, shows the alert and stores
 * the answer. appLaunched checks reviewIsDue and posts showPrompt to the main loop; the tapped
 * button comes back through alertViewClickedButtonAtIndex to saveReviewAnswer, whose saved flags
 * keep reviewIsDue false from then on.
 */
#include "Classes/shell/KRAppReviewController.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/StoreReviewPrompt.h"
#include "platform/ui/AlertView.h"

std::shared_ptr<KRAppReviewController> KRAppReviewController::sharedKRAppReviewController() {
    static std::mutex reviewControllerLock;
    static std::shared_ptr<KRAppReviewController> shared;
    std::scoped_lock guard(reviewControllerLock);
    if (!shared) {
        // The constructor is private, so std::make_shared could not call it.
        shared = std::shared_ptr<KRAppReviewController>(new KRAppReviewController());
    }
    return shared;
}

bool KRAppReviewController::reviewIsDue() {
    const auto api = KRAPI::sharedKRAPI();
    const auto count = api->settingsValueForKey("usage_count");
    const auto declined = api->settingsValueForKey("declinedToReview");
    const auto accepted = api->settingsValueForKey("acceptedToReview");
    // A missing count reads as 0 and a missing flag as not set: 11 launches are too few, 12 are
    // enough unless either flag is true.
    return (count ? fnd::integerValue(*count) : 0) >= kLaunchesBeforeReview &&
           !(declined && fnd::flagValue(*declined)) && !(accepted && fnd::flagValue(*accepted));
}

void KRAppReviewController::saveReviewAnswer(long buttonIndex) {
    // An index that maps to no answer is treated as "remind me later", which saves nothing, so the
    // question stays due.
    switch (kit::StoreReviewPrompt::answerForButtonIndex(buttonIndex)
                .value_or(kit::StoreReviewAnswer::RemindMeLater)) {
    case kit::StoreReviewAnswer::Review:
        kit::StoreReviewPrompt::openReviewPage();
        KRAPI::sharedKRAPI()->saveSettingsValue(true, "acceptedToReview");
        break;
    case kit::StoreReviewAnswer::NoThanks:
        KRAPI::sharedKRAPI()->saveSettingsValue(true, "declinedToReview");
        break;
    case kit::StoreReviewAnswer::RemindMeLater:
        break;
    }
}

bool KRAppReviewController::appLaunched() {
    // The store cannot be reached without a network, but whether it can is
    // only known once the page opens; the platform's reachability object
    // for the store is always made here.
    if (!reviewIsDue()) {
        return false;
    }
    // The task holds a strong reference until it has run, and true is returned possibly before the
    // alert is up.
    fnd::MainLoop::main().post([self = shared_from_this()] { self->showPrompt(); });
    return true;
}

void KRAppReviewController::showPrompt() {
    kit::StoreReviewPrompt::makeAlert(weak_from_this())->show();
}

void KRAppReviewController::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    saveReviewAnswer(buttonIndex);
}
