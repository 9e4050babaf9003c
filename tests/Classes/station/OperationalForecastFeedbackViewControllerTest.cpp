#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/station/OperationalForecastFeedbackViewController.h"
#include "OperationalForecastTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"
#include "tools/standin-server/OperationalForecastService.h"
#include "tools/standin-server/Server.h"

namespace operational_forecast_feedback_test {

// One path for reading recorded requests, counting them and replacing the reply, so all three
// refer to the same call.
constexpr const char* kFeedbackPath = "/krengine/rest/forecast/addFeedback";

class OperationalForecastFeedbackTest : public velmora::test::OperationalForecastTest {
protected:
    // Presented over a root screen, as the forecast page presents it.
    void openForm(const std::string& forecastId, std::optional<std::int64_t> publishedId) {
        root = fnd::make<ui::ViewController>();
        window_ = showWindow(root);
        form = OperationalForecastFeedbackViewController::init();
        form->setForecastID(forecastId);
        form->setPublishedForecastID(publishedId);
        // Both ids are set before this point, so the form has them by the time it appears.
        root->presentViewController(RotatingNavigationController::initWithRootViewController(form), true);
        advance(1);
    }
    // Pumps until an alert is up, because the reply arrives asynchronously. The result may be
    // null, so callers assert it before use.
    std::shared_ptr<ui::AlertView> waitForAlert() {
        ui::Driver screen(window_);
        pumpUntil([&] { return static_cast<bool>(screen.visibleAlert()); });
        return std::dynamic_pointer_cast<ui::AlertView>(screen.visibleAlert());
    }
    std::vector<standin::OperationalForecastService::Feedback> received() {
        return server().service<standin::OperationalForecastService>()->feedback();
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<OperationalForecastFeedbackViewController> form;
};

TEST_F(OperationalForecastFeedbackTest, TypedFeedbackArrivesAsTypedWithBothIdsAndOkCloses) {
    openForm("812", 81234567);
    EXPECT_EQ(form->title(), "Feedback");
    EXPECT_TRUE(form->feedbackTextView()->isFirstResponder()) << "the text view takes the keyboard at once";
    ui::Driver screen(window_);
    // The ampersand, the dash and the letters beyond ASCII would arrive changed or cut short if
    // the text were not encoded properly on the way.
    const std::string typed = "Gusts & lulls were off – très juste, Ærø 5 kts";
    ASSERT_TRUE(screen.typeText(typed));

    // What the user sees before sending.
    const auto shot = renderToPng("feedback-form");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(
        screen.findByText("Help us improve our forecasts by letting us know how we can improve them."));
    // The colour is sampled 8 points inside the button's upper left corner, away from the centred
    // title. Points become pixels through the scale: with a scale of 2, a button at x = 20 is
    // sampled at (20 + 8) * 2 = 56.
    const gfx::Rect button = form->submitButton()->convertRectToView(form->submitButton()->bounds(), nullptr);
    const double scale = shot->pixelWidth() / window_->bounds().width();
    const int x = static_cast<int>((button.minX() + 8) * scale);
    const int y = static_cast<int>((button.minY() + 8) * scale);
    EXPECT_TRUE(velmora::test::pixelIs(*shot, x, y, gfx::Color::withRGB255(154, 209, 77), 6))
        << velmora::test::describePixel(*shot, x, y);
    EXPECT_EQ(form->submitButton()->currentTitle(), "SUBMIT");

    ASSERT_TRUE(screen.tap(form->submitButton()));
    const auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Feedback");
    EXPECT_EQ(alert->message(), "Thanks!  We appreciate your feedback.");
    EXPECT_EQ(alert->tag(), OperationalForecastFeedbackViewController::kThanksAlertTag);
    // The progress display must be gone by the time the alert shows.
    EXPECT_FALSE(kit::ProgressHUD::isVisible());

    const auto sent = server().recordedRequests(kFeedbackPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("forecast_id"), "812");
    EXPECT_EQ(sent[0].queryValue("published_forecast_id"), "81234567");
    const auto kept = received();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, typed);
    EXPECT_EQ(kept[0].forecastId, 812);
    EXPECT_EQ(kept[0].publishedForecastId, 81234567);

    // Pressing OK on the thanks alert also closes the form, unlike the other two alerts, which
    // leave it open.
    ASSERT_TRUE(screen.pressAlertButton(0));
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(OperationalForecastFeedbackTest, EmptyTextIsRefusedAndAFailedSendKeepsTheText) {
    openForm("999", std::nullopt);
    ui::Driver screen(window_);
    ASSERT_TRUE(screen.tap(form->submitButton()));
    auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Input Required");
    EXPECT_EQ(alert->message(), "Please enter feedback.");
    EXPECT_EQ(alert->tag(), OperationalForecastFeedbackViewController::kInputRequiredAlertTag);
    ASSERT_TRUE(screen.pressAlertButton(0));
    advance(1);
    // The check for empty text comes before any request, so the server has seen nothing and the
    // form is still up.
    EXPECT_EQ(server().requestCount(kFeedbackPath), 0u);
    EXPECT_TRUE(root->presentedViewController());

    // The stand-in knows no forecast 999.
    form->feedbackTextView()->becomeFirstResponder();
    // typeText names no target, so the text view is given the focus again first.
    ASSERT_TRUE(screen.typeText("Too windy"));
    ASSERT_TRUE(screen.tap(form->submitButton()));
    alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Unable to submit your feedback at this time.  Please try again.");
    EXPECT_EQ(alert->tag(), OperationalForecastFeedbackViewController::kSendFailureAlertTag);
    const auto sent = server().recordedRequests(kFeedbackPath);
    // Still a single request in total: the refused empty attempt sent none.
    ASSERT_EQ(sent.size(), 1u);
    // An unset published id is sent as 0 and not left out of the query.
    EXPECT_EQ(sent[0].queryValue("published_forecast_id"), "0") << "no issue known yet";
    ASSERT_TRUE(screen.pressAlertButton(0));
    advance(1);
    EXPECT_TRUE(root->presentedViewController()) << "the form stays";
    EXPECT_EQ(form->feedbackTextView()->text(), "Too windy");

    // A reply without any status is no success either.
    server().setReply(kFeedbackPath, {.body = "{}"});
    // Calls the send step directly, without the button, as only the handling of the reply matters
    // here.
    form->sendFeedback("Again");
    alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), OperationalForecastFeedbackViewController::kSendFailureAlertTag);
    ASSERT_TRUE(screen.pressAlertButton(0));
    advance(1);

    // Failed sends don't lock the form: Cancel still closes it.
    ASSERT_TRUE(screen.tapBarButton("Cancel"));
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(OperationalForecastFeedbackTest, TheKeyboardMakesRoomBelowTheText) {
    openForm("812", 1);
    advance(1);
    ASSERT_TRUE(ui::Keyboard::isVisible());
    const double height = ui::Keyboard::frame().size.height;
    // Without this guard a keyboard of height 0 would let the inset check pass with no room made
    // at all.
    ASSERT_GT(height, 0);
    EXPECT_EQ(form->scrollView()->contentInset().bottom, height);
    form->feedbackTextView()->resignFirstResponder();
    advance(1);
    // Once the text view gives up the focus and the keyboard leaves, the added room must go too,
    // or an empty strip would stay below the text.
    EXPECT_EQ(form->scrollView()->contentInset().bottom, 0);
}

} // namespace operational_forecast_feedback_test
