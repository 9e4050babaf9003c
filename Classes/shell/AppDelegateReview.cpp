// The store-review prompt of the launch.
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/KRAppReviewController.h"
#include "platform/foundation/Log.h"
#include "platform/kit/StoreReviewPrompt.h"
#include "platform/ui/AlertView.h"

// Counts launches and shows the review alert when KRAppReviewController says one is due. The
// delegate is the alert's delegate, and the tag tells this alert from its others.
void AppDelegate::promptForReview() {
    fnd::Log::info("in prompt for review");
    const auto api = KRAPI::sharedKRAPI();
    const auto stored = api->settingsValueForKey("usage_count");
    const std::int64_t count = stored ? fnd::integerValue(*stored) : 0;
    if (KRAppReviewController::reviewIsDue()) {
        fnd::Log::info("in prompt for review inside if");
        const auto alert = kit::StoreReviewPrompt::makeAlert(
            std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
        alert->setTag(kReviewPromptAlertTag);
        alert->show();
    }
    // The count rises on each call, whether or not the alert was shown; with nothing stored it
    // starts from 0 and saves 1.
    api->saveSettingsValue(count + 1, "usage_count");
}

void AppDelegate::reviewAlertClickedButtonAtIndex(long buttonIndex) {
    KRAppReviewController::saveReviewAnswer(buttonIndex);
}
