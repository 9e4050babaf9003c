#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/Device.h"
#include "platform/ui/AlertViewDelegate.h"

// The store-review question on its own, apart from the application
// delegate's launch prompt: the same alert and the same answers, asked when
// the launch count in "usage_count" has reached the threshold and the user
// has neither accepted nor declined. It never counts launches itself. No
// screen uses it.
//
// One shared instance, made on first use; copying gives that instance.
class KRAppReviewController : public ui::AlertViewDelegate,
                              public std::enable_shared_from_this<KRAppReviewController> {
public:
    static constexpr std::int64_t kLaunchesBeforeReview = 12;

    // Any thread.
    static std::shared_ptr<KRAppReviewController> sharedKRAppReviewController();
    std::shared_ptr<KRAppReviewController> copy() { return shared_from_this(); }
    KRAppReviewController(const KRAppReviewController&) = delete;
    KRAppReviewController& operator=(const KRAppReviewController&) = delete;

    // Whether the question is due; when it is, it is shown on the main
    // thread without waiting for it. Any thread.
    bool appLaunched();
    // Main thread.
    void showPrompt();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const { return true; }

    // Shared with the launch prompt. "usage_count" (none reads as 0) has
    // reached the threshold and neither "acceptedToReview" nor
    // "declinedToReview" is set.
    static bool reviewIsDue();
    // Button 1 opens the store's review page and remembers the acceptance,
    // button 0 remembers the refusal, button 2 asks again next time.
    static void saveReviewAnswer(long buttonIndex);

private:
    KRAppReviewController() = default;
};
