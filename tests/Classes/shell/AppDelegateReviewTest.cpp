/*
 * Checks when the app asks for a store review and what the three answers lead to. The delegate's
 * promptForReview counts a launch and may show an alert, while the shared review controller
 * decides on the stored count without changing it. Both work on the usage count and the accepted
 * and declined flags in the KRAPI settings, so the tests set or clear these keys first. Pressing a
 * button then shows up in the opened addresses and in the flags.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/KRAppReviewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/StoreReviewPrompt.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "support/app/AppDelegateWindowTest.h"

namespace {

class AppDelegateReviewTest : public velmora::test::AppDelegateWindowTest {
protected:
    void SetUp() override {
        AppDelegateWindowTest::SetUp();
        // These values sit in the shared settings. Removing them makes a test begin as a first
        // launch with no answer given.
        for (const char* key : {"usage_count", "acceptedToReview", "declinedToReview"}) {
            KRAPI::sharedKRAPI()->removeSettingsKey(std::string_view(key));
        }
    }
    std::optional<fnd::Value> setting(const char* key) {
        return KRAPI::sharedKRAPI()->settingsValueForKey(key);
    }
    // A missing count reads as -1, which cannot be mistaken for a stored 0.
    std::int64_t usageCount() { return fnd::integerValue(setting("usage_count").value_or(fnd::Value(-1))); }
    std::vector<std::shared_ptr<ui::AlertView>> reviewAlerts() const {
        return alertsWithTag(AppDelegate::kReviewPromptAlertTag);
    }
    // Each launch counts once and may ask.
    std::shared_ptr<ui::AlertView> launch() {
        app->promptForReview();
        const auto alerts = reviewAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
};

TEST_F(AppDelegateReviewTest, PromptComesFromTheThirteenthLaunchOn) {
    // Twelve launches bring the count to 12 without a prompt, and the next one makes it 13 and
    // asks.
    for (int launchNumber = 1; launchNumber <= 12; ++launchNumber) {
        EXPECT_EQ(launch(), nullptr) << "launch " << launchNumber;
    }
    EXPECT_EQ(usageCount(), 12);
    const auto alert = launch();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(usageCount(), 13);
    EXPECT_EQ(alert->title(), "Rate " + fnd::Bundle::displayName());
    EXPECT_EQ(alert->numberOfButtons(), 3);
    // The order matters because the answers are pressed by index: 0 declines, 1 opens the store
    // and 2 puts it off.
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "No, thanks");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), alert->title());
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Remind me later");
}

TEST_F(AppDelegateReviewTest, AnswersDecideWhetherItAsksAgain) {
    struct Case {
        long button;
        bool opensStore;
        bool asksAgain;
        // Setting that the answer must turn on, or null for the reminder, where no flag is
        // checked.
        const char* flag;
    };
    for (const Case c : {Case{0, false, false, "declinedToReview"}, Case{1, true, false, "acceptedToReview"},
                         Case{2, false, true, nullptr}}) {
        SCOPED_TRACE(c.button);
        ui::Application::shared().clearOpenedURLs();
        // An answer from the round before would otherwise silence this one.
        KRAPI::sharedKRAPI()->removeSettingsKey(std::string_view("acceptedToReview"));
        KRAPI::sharedKRAPI()->removeSettingsKey(std::string_view("declinedToReview"));
        // From 11, the first launch gives 12 and stays silent, the second gives 13 and asks, and
        // the third gives 14 and shows whether the answer lasted.
        KRAPI::sharedKRAPI()->saveSettingsValue(11, "usage_count");
        EXPECT_EQ(launch(), nullptr);
        EXPECT_EQ(usageCount(), 12);
        const auto alert = launch();
        ASSERT_NE(alert, nullptr);
        alert->pressButton(c.button);
        EXPECT_TRUE(reviewAlerts().empty());
        EXPECT_EQ(ui::Application::shared().openedURLs(),
                  c.opensStore ? std::vector<std::string>{kit::StoreReviewPrompt::reviewAddress()}
                               : std::vector<std::string>{});
        if (c.flag) {
            EXPECT_EQ(fnd::flagValue(setting(c.flag).value_or(fnd::Value(false))), true);
        }
        const auto next = launch();
        EXPECT_EQ(next != nullptr, c.asksAgain);
        // Reached for the reminder alone. Declining closes the second prompt so that it is not
        // left open.
        if (next) {
            next->pressButton(0);
        }
        EXPECT_EQ(usageCount(), 14) << "every launch counts";
    }
}

TEST_F(AppDelegateReviewTest, FreeStandingControllerAsksWithoutCounting) {
    const auto controller = KRAppReviewController::sharedKRAppReviewController();
    EXPECT_EQ(controller, KRAppReviewController::sharedKRAppReviewController());
    // Copying hands back the shared object itself and not a second controller.
    EXPECT_EQ(controller->copy(), controller);

    KRAPI::sharedKRAPI()->saveSettingsValue(11, "usage_count");
    EXPECT_FALSE(controller->appLaunched());
    // Runs what might have been queued, so that an empty panel list really means no prompt.
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(ui::Application::shared().alertPanels().empty());

    // The controller does not count the present launch, so 12 stored launches make this the
    // thirteenth.
    KRAPI::sharedKRAPI()->saveSettingsValue(12, "usage_count");
    EXPECT_TRUE(controller->appLaunched());
    EXPECT_TRUE(ui::Application::shared().alertPanels().empty()) << "shown from the main loop, later";
    fnd::MainLoop::main().runPending();
    ASSERT_EQ(ui::Application::shared().alertPanels().size(), 1u);
    const auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().alertPanels()[0]);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->tag(), 0);
    alert->pressButton(1);
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              std::vector<std::string>{kit::StoreReviewPrompt::reviewAddress()});
    EXPECT_TRUE(fnd::flagValue(setting("acceptedToReview").value_or(fnd::Value(false))));
    // The count is still 12, which was enough before, so it is the stored acceptance that stops
    // the prompt.
    EXPECT_FALSE(controller->appLaunched());
    EXPECT_EQ(usageCount(), 12);
}

} // namespace
