/*
 * Lays out a scrolling form, sends its text off the main thread and turns the answer into an
 * alert. A tap on Submit checks for empty text, takes a SaveInFlight guard and runs the request on
 * a serial queue; the result is posted back to the main loop, where the guard ends and finishSend
 * picks the alert. The alert's tag then decides whether dismissing it closes the form. Keyboard
 * notifications adjust the scroll view's bottom inset, and are registered before the text view
 * takes focus.
 */
#include "Classes/station/OperationalForecastFeedbackViewController.h"

#include <algorithm>
#include <limits>

#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include "Classes/server/SaveInFlight.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/station/OperationalForecastViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

namespace {

constexpr double kFeedbackMargin = 10;
constexpr double kFeedbackLabelHeight = 50;
constexpr double kFeedbackTextHeight = 85;
constexpr double kFeedbackButtonHeight = 44;
constexpr double kFeedbackCornerRadius = 5;

// Goes through ICU so that letters beyond ASCII in a translated title are raised too: "é" becomes
// "É", which a byte-wise toupper cannot do in UTF-8.
std::string feedbackUpperCase(const std::string& text) {
    std::string upper;
    icu::UnicodeString::fromUTF8(text).toUpper().toUTF8String(upper);
    return upper;
}

// Clamps rather than wraps: 2147483648 becomes 2147483647, where a plain cast would give a
// negative id.
std::int32_t feedbackInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

constexpr ui::AutoresizingMask kFeedbackResizing = ui::AutoresizingMask::FlexibleWidth |
                                                   ui::AutoresizingMask::FlexibleLeftMargin |
                                                   ui::AutoresizingMask::FlexibleRightMargin;

} // namespace

OperationalForecastFeedbackViewController::OperationalForecastFeedbackViewController(fnd::Passkey key)
    : ui::ViewController(key) {}

OperationalForecastFeedbackViewController::~OperationalForecastFeedbackViewController() {
    // Removes both keyboard observers, which were registered with this object as their key.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<OperationalForecastFeedbackViewController> OperationalForecastFeedbackViewController::init() {
    return fnd::make<OperationalForecastFeedbackViewController>();
}

std::string OperationalForecastFeedbackViewController::className() const {
    return "OperationalForecastFeedbackViewController";
}

std::shared_ptr<OperationalForecastFeedbackViewController> OperationalForecastFeedbackViewController::self() {
    // shared_from_this needs an owning shared_ptr, so this cannot be used in the constructor; the
    // wiring that needs it waits for viewDidLoad.
    return std::static_pointer_cast<OperationalForecastFeedbackViewController>(shared_from_this());
}

void OperationalForecastFeedbackViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const gfx::Size size = view()->bounds().size;

    scrollView_ = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, size.width, size.height});
    scrollView_->setBackgroundColor(gfx::Color::withRGB255(41, 41, 41, 1));
    scrollView_->setAutoresizingMask(kFeedbackResizing | ui::AutoresizingMask::FlexibleHeight);

    // In a view 320 wide the container is 300 wide; inside it the label covers y 0 to 50, the text
    // view 60 to 145 and the button 155 to 199.
    auto container = fnd::make<ui::View>(gfx::Rect{
        kFeedbackMargin, kFeedbackMargin, size.width - 2 * kFeedbackMargin, size.height - kFeedbackMargin});
    container->setAutoresizingMask(kFeedbackResizing);
    const double width = container->bounds().size.width;

    auto label = fnd::make<ui::Label>(gfx::Rect{0, 0, width, kFeedbackLabelHeight});
    label->setText(
        fnd::localized("Help us improve our forecasts by letting us know how we can improve them."));
    label->setFont(gfx::Font::named("ProximaNova-Light", 16));
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(gfx::Color::whiteColor());
    label->setAutoresizingMask(kFeedbackResizing);
    container->addSubview(label);

    feedbackTextView_ = fnd::make<ui::TextView>(
        gfx::Rect{0, label->frame().maxY() + kFeedbackMargin, width, kFeedbackTextHeight});
    feedbackTextView_->layer().setCornerRadius(kFeedbackCornerRadius);
    feedbackTextView_->setAutoresizingMask(kFeedbackResizing);
    feedbackTextView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
    container->addSubview(feedbackTextView_);

    submitButton_ = fnd::make<ui::Button>(ui::ButtonType::Custom);
    submitButton_->setFrame(
        {0, feedbackTextView_->frame().maxY() + kFeedbackMargin, width, kFeedbackButtonHeight});
    submitButton_->setBackgroundColor(gfx::Color::withRGB255(154, 209, 77, 1));
    submitButton_->layer().setCornerRadius(kFeedbackCornerRadius);
    submitButton_->setTitleColor(gfx::Color::whiteColor());
    submitButton_->titleLabel()->setFont(gfx::Font::named("ProximaNova-Bold", 18));
    submitButton_->setTitle(feedbackUpperCase(fnd::localized("Submit")));
    submitButton_->setAutoresizingMask(kFeedbackResizing);
    submitButton_->addTarget(self(), &OperationalForecastFeedbackViewController::submitButtonClicked,
                             ui::ControlEvent::TouchUpInside);
    container->addSubview(submitButton_);

    scrollView_->addSubview(container);
    // Taken from the container's size, so a control added further down needs a taller container to
    // count as scrollable content.
    scrollView_->setContentSize(container->frame().size);
    view()->addSubview(scrollView_);

    setNavigation();
    registerForKeyboardNotifications();
    // After the keyboard observers: the keyboard this brings up announces
    // itself at once, and the form makes room for it.
    feedbackTextView_->becomeFirstResponder();
}

void OperationalForecastFeedbackViewController::setNavigation() {
    setTitle(fnd::localized("Feedback"));
    // Weak, so that the button's handler does not keep the form alive; a tap after it is gone does
    // nothing.
    std::weak_ptr<OperationalForecastFeedbackViewController> weakSelf = self();
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle(
        fnd::localized("Cancel"), ui::BarButtonItemStyle::Bordered, [weakSelf](ui::BarButtonItem&) {
            if (const auto form = weakSelf.lock()) {
                form->cancelClicked();
            }
        }));
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
}

void OperationalForecastFeedbackViewController::cancelClicked() {
    dismissViewController(true);
}

// ---- sending -----------------------------------------------------------------------------

void OperationalForecastFeedbackViewController::submitButtonClicked() {
    // Before the view has loaded there is no text view, which counts as empty input. The text is
    // not trimmed, so blanks alone pass the check.
    const std::string text = feedbackTextView_ ? feedbackTextView_->text() : std::string();
    if (text.empty()) {
        showAlert(fnd::localized("Input Required"), fnd::localized("Please enter feedback."),
                  kInputRequiredAlertTag);
        return;
    }
    sendFeedback(text);
}

void OperationalForecastFeedbackViewController::sendFeedback(const std::string& text) {
    // The id is held as text, so it is converted and then clamped to the 32 bits the request
    // takes.
    const std::int32_t forecastId =
        feedbackInt32(OperationalForecastViewController::integerValueOf(forecastID_));
    const std::int32_t publishedId = feedbackInt32(publishedForecastID_.value_or(0));
    // The overlay lets touches through: a second tap on Submit before the
    // answer would send the same feedback twice.
    const auto save = SaveInFlight::begin(fnd::format("feedback on forecast %d", forecastId));
    // No guard means feedback on the same forecast is still on its way, and this call ends without
    // an alert. The guard's name holds the forecast id alone, so a different text for that
    // forecast is held back as well.
    if (!save) {
        return;
    }
    kit::ProgressHUD::show();
    auto queue = fnd::DispatchQueue::makeSerial(kQueueName);
    // The block owns the form, a copy of the text and the guard, so a form closed by Cancel still
    // lives until the answer is handled. The client is called here because the call waits for its
    // status, which would block the main loop.
    queue->async([form = self(), forecastId, publishedId, text, save] {
        const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        const auto status = client->addFeedbackForForecastId(forecastId, publishedId, text);
        // No status at all means the server never took the feedback.
        const bool sent = status && status->statusCode() == 0;
        // A null status and a nonzero code are both failures; the log tells them apart.
        if (!sent) {
            fnd::Log::warning(fnd::format("addFeedback: %@", status ? status->description() : "no status"));
        }
        // Alerts and the progress overlay belong to the main thread, so the result goes back
        // there.
        fnd::MainLoop::main().post([form, sent, save] {
            // Ended before the alert appears, after failure as well as success; otherwise another
            // Submit for this forecast would be refused.
            save->end();
            form->finishSend(sent);
        });
    });
}

void OperationalForecastFeedbackViewController::finishSend(bool sent) {
    kit::ProgressHUD::dismiss();
    if (sent) {
        showAlert(fnd::localized("Feedback"), fnd::localized("Thanks!  We appreciate your feedback."),
                  kThanksAlertTag);
    } else {
        // The text view is not touched, so the text can be sent again.
        showAlert(fnd::localized("Feedback"),
                  fnd::localized("Unable to submit your feedback at this time.  Please try again."),
                  kSendFailureAlertTag);
    }
}

void OperationalForecastFeedbackViewController::showAlert(const std::string& title,
                                                          const std::string& message, int tag) {
    auto alert = fnd::make<ui::AlertView>(
        title, message, std::static_pointer_cast<ui::AlertViewDelegate>(self()), fnd::localized("OK"));
    alert->setTag(tag);
    alert->show();
}

void OperationalForecastFeedbackViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                                                   long buttonIndex) {
    // The form closes once the thank-you alert has gone; the failure and input alerts (tags 10 and
    // 20) leave it open for another try.
    if (alert.tag() == kThanksAlertTag && buttonIndex == 0) {
        dismissViewController(true);
    }
}

// ---- keyboard ----------------------------------------------------------------------------

void OperationalForecastFeedbackViewController::registerForKeyboardNotifications() {
    // Both handlers are registered under this, the key the destructor removes them by, and hold
    // the form weakly in case a notification comes while it is going away.
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<OperationalForecastFeedbackViewController> weakSelf = self();
    center.addObserver(this, ui::kKeyboardDidShowNotification, [weakSelf](const fnd::Notification& note) {
        if (const auto form = weakSelf.lock()) {
            form->keyboardWasShown(note.userInfo);
        }
    });
    center.addObserver(this, ui::kKeyboardWillHideNotification, [weakSelf](const fnd::Notification& note) {
        if (const auto form = weakSelf.lock()) {
            form->keyboardWillBeHidden(note.userInfo);
        }
    });
}

void OperationalForecastFeedbackViewController::keyboardWasShown(const fnd::Value& userInfo) {
    if (!scrollView_ || !feedbackTextView_) {
        return;
    }
    // A notification without a frame gives height 0, which leaves no extra room.
    const fnd::Value* frame = fnd::member(userInfo, ui::kKeyboardFrameBeginUserInfoKey);
    const double height = frame ? fnd::doubleForKey(*frame, "height") : 0;
    // Reads the current insets and changes the bottom alone, so the other edges keep their values;
    // a keyboard 216 high lets the content scroll 216 further.
    gfx::EdgeInsets insets = scrollView_->contentInset();
    insets.bottom = height;
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);

    gfx::Rect visible = view()->frame();
    visible.size.height -= height;
    if (!visible.contains(feedbackTextView_->frame().origin)) {
        scrollView_->scrollRectToVisible(feedbackTextView_->frame(), true);
    }
}

void OperationalForecastFeedbackViewController::keyboardWillBeHidden(const fnd::Value&) {
    if (!scrollView_) {
        return;
    }
    gfx::EdgeInsets insets = scrollView_->contentInset();
    // Zero is the resting value, as viewDidLoad sets no bottom inset of its own. Giving it one
    // would mean restoring that value here.
    insets.bottom = 0;
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
}
