#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
class ScrollView;
class TextView;
} // namespace ui

// A small form for free-text feedback on a meteorologists' forecast, sent
// with the forecast's id and the id of its published issue. The forecast
// page presents it in a RotatingNavigationController (a form sheet on a
// tablet). A failed send keeps the form open with its text; "OK" on the
// thank-you alert closes it. Main thread only.
class OperationalForecastFeedbackViewController : public ui::ViewController,
                                                  public ui::TextViewDelegate,
                                                  public ui::AlertViewDelegate {
public:
    static constexpr int kThanksAlertTag = 0;
    static constexpr int kSendFailureAlertTag = 10;
    static constexpr int kInputRequiredAlertTag = 20;
    static constexpr const char* kQueueName = "onsite_report_queue";

    explicit OperationalForecastFeedbackViewController(fnd::Passkey);
    ~OperationalForecastFeedbackViewController() override;
    static std::shared_ptr<OperationalForecastFeedbackViewController> init();
    std::string className() const override;

    // Sent as its integer value.
    const std::string& forecastID() const { return forecastID_; }
    void setForecastID(std::string id) { forecastID_ = std::move(id); }
    // Sent as its integer value; 0 when none.
    const std::optional<std::int64_t>& publishedForecastID() const { return publishedForecastID_; }
    void setPublishedForecastID(std::optional<std::int64_t> id) { publishedForecastID_ = id; }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::TextView>& feedbackTextView() const { return feedbackTextView_; }
    const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }

    void submitButtonClicked();
    // Sends `text` as it stands on a serial queue of its own; the answer
    // comes back as an alert.
    void sendFeedback(const std::string& text);
    void cancelClicked();
    void setNavigation();
    void registerForKeyboardNotifications();
    void keyboardWasShown(const fnd::Value& userInfo);
    void keyboardWillBeHidden(const fnd::Value& userInfo);

    void viewDidLoad() override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long buttonIndex) override;

private:
    std::shared_ptr<OperationalForecastFeedbackViewController> self();
    void showAlert(const std::string& title, const std::string& message, int tag);
    void finishSend(bool sent);

    std::string forecastID_;
    std::optional<std::int64_t> publishedForecastID_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::TextView> feedbackTextView_;
    std::shared_ptr<ui::Button> submitButton_;
};
