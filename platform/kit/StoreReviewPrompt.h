#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui {
class AlertView;
class AlertViewDelegate;
} // namespace ui

namespace kit {

// The buttons of the review question, by index.
enum class StoreReviewAnswer { NoThanks = 0, Review = 1, RemindMeLater = 2 };

// The question whether the user would review the application in the store,
// as an alert, and the store's review page opened outside the application.
// Whether and when to ask, and what to remember of the answer, is the
// caller's.
class StoreReviewPrompt {
public:
    // Not shown yet; the caller may tag it and shows it. Title "%@ %@" of the
    // localised "APP_REVIEW_REVIEW" and the bundle's display name, message
    // "APP_REVIEW_MESSAGE", cancel button (0) "APP_REVIEW_NO_THANKS", then the
    // title again (1) and "APP_REVIEW_REMIND_ME" (2).
    static std::shared_ptr<ui::AlertView> makeAlert(std::weak_ptr<ui::AlertViewDelegate> delegate);
    // None for an index the alert does not have.
    static std::optional<StoreReviewAnswer> answerForButtonIndex(long index);

    // The config value "store_review_address" (VELMORA_STORE_REVIEW_ADDRESS),
    // else the store page named after the bundle identifier.
    static std::string reviewAddress();
    // Through ui::Application::openURL; false when it cannot be opened.
    static bool openReviewPage();
};

} // namespace kit
