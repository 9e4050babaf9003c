/*
 * Builds the alert that asks for a store review, turns the index of its pressed button into an
 * answer and opens the review page. It keeps no state and does not link these steps: the caller
 * shows the alert, passes the index to answerForButtonIndex and calls openReviewPage when the
 * answer is Review.
 */
#include "platform/kit/StoreReviewPrompt.h"

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace kit {

namespace {
constexpr const char* kDefaultStoreReviewPage = "https://store.velmora.example/review/";
} // namespace

std::shared_ptr<ui::AlertView> StoreReviewPrompt::makeAlert(std::weak_ptr<ui::AlertViewDelegate> delegate) {
    const std::string review = fnd::LocalizedStrings::localizedString("APP_REVIEW_REVIEW");
    const std::string title = review + " " + fnd::Bundle::displayName();
    return fnd::make<ui::AlertView>(
        title, fnd::LocalizedStrings::localizedString("APP_REVIEW_MESSAGE"), std::move(delegate),
        fnd::LocalizedStrings::localizedString("APP_REVIEW_NO_THANKS"),
        std::vector<std::string>{title, fnd::LocalizedStrings::localizedString("APP_REVIEW_REMIND_ME")});
}

std::optional<StoreReviewAnswer> StoreReviewPrompt::answerForButtonIndex(long index) {
    switch (index) {
    case 0:
        return StoreReviewAnswer::NoThanks;
    case 1:
        return StoreReviewAnswer::Review;
    case 2:
        return StoreReviewAnswer::RemindMeLater;
    // Covers negative indices as well as those past the last button.
    default:
        return std::nullopt;
    }
}

std::string StoreReviewPrompt::reviewAddress() {
    const std::string configured = fnd::AppConfig::text("store_review_address");
    // A configured address is used exactly as it stands, without the bundle identifier being
    // added.
    if (!configured.empty()) {
        return configured;
    }
    // Escaped so that the identifier stays a single component of the address.
    return kDefaultStoreReviewPage + fnd::UrlEscape::escapeComponent(fnd::Bundle::identifier());
}

bool StoreReviewPrompt::openReviewPage() {
    const std::string address = reviewAddress();
    if (!ui::Application::shared().openURL(address)) {
        fnd::Log::warning("review: cannot open the store's page " + address);
        return false;
    }
    return true;
}

} // namespace kit
