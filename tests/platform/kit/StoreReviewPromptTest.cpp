/*
 * Checks the question that asks for a store rating and the page it leads to. An alert is built for
 * a delegate, shown in a window and answered by pressing a button, and the delegate turns the
 * button's index into an answer. The page's address comes from the configuration or a default, and
 * opening it is seen in the application's list of opened addresses.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AppConfig.h"
#include "platform/kit/StoreReviewPrompt.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ViewController.h"
#include "support/ui/UiTestSupport.h"

using kit::StoreReviewAnswer;
using kit::StoreReviewPrompt;

namespace store_review_prompt_test {

class AnswerRecorder : public ui::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override {
        tags.push_back(alert.tag());
        // Kept as an optional, because an index that belongs to no button has no answer.
        answers.push_back(StoreReviewPrompt::answerForButtonIndex(index));
    }
    std::vector<int> tags;
    std::vector<std::optional<StoreReviewAnswer>> answers;
};

class StoreReviewPromptTest : public velmora::test::UiTest {
protected:
    void TearDown() override {
        // The configuration is shared by the whole process; a value left behind would change the
        // default address that another test expects.
        fnd::AppConfig::setValue("store_review_address", nullptr);
        UiTest::TearDown();
    }
};

TEST_F(StoreReviewPromptTest, TheQuestionNamesTheApplicationAndTellsWhichButtonWasPressed) {
    auto window = showWindow(fnd::make<ui::ViewController>());
    auto recorder = std::make_shared<AnswerRecorder>();
    struct Case {
        long button;
        StoreReviewAnswer answer;
    };
    for (const Case& c : {Case{0, StoreReviewAnswer::NoThanks}, Case{1, StoreReviewAnswer::Review},
                          Case{2, StoreReviewAnswer::RemindMeLater}}) {
        SCOPED_TRACE(c.button);
        // Each case needs its own alert, as pressing a button answers it. The recorder is shared,
        // so the newest entry is the one to check.
        auto alert = StoreReviewPrompt::makeAlert(recorder);
        EXPECT_EQ(alert->title(), "Rate Velmora");
        EXPECT_EQ(alert->message(),
                  "If you enjoy the app, would you take a moment to rate it? Thanks for your support!");
        ASSERT_EQ(alert->numberOfButtons(), 3);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "No, thanks");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "Rate Velmora");
        EXPECT_EQ(alert->buttonTitleAtIndex(2), "Remind me later");
        // Must come back through the delegate, which can tell several alerts apart by it.
        alert->setTag(777);
        alert->show();
        ASSERT_TRUE(ui::Driver(window).pressAlertButton(c.button));
        ASSERT_FALSE(recorder->answers.empty());
        EXPECT_EQ(recorder->answers.back(), c.answer);
        EXPECT_EQ(recorder->tags.back(), 777);
    }
    // One past the last button and one before the first: both give no answer rather than the
    // nearest one.
    EXPECT_EQ(StoreReviewPrompt::answerForButtonIndex(3), std::nullopt);
    EXPECT_EQ(StoreReviewPrompt::answerForButtonIndex(-1), std::nullopt);
}

TEST_F(StoreReviewPromptTest, TheReviewPageOpensOutsideTheApplication) {
    // Read before a value is configured, so this is the default; the value set next replaces it.
    EXPECT_EQ(StoreReviewPrompt::reviewAddress(), "https://store.velmora.example/review/com.velmora.app");
    fnd::AppConfig::setValue("store_review_address", "https://store.example/app/42?action=write-review");
    ASSERT_TRUE(StoreReviewPrompt::openReviewPage());
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              std::vector<std::string>{"https://store.example/app/42?action=write-review"});

    // From here on the application refuses each address. Opening must report that, and the list
    // must keep its single entry from before.
    ui::Application::shared().setCanOpenURLRule([](const std::string&) { return false; });
    EXPECT_FALSE(StoreReviewPrompt::openReviewPage());
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
}

} // namespace store_review_prompt_test
