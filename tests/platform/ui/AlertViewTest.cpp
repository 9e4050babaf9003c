/*
 * Checks ui::AlertView and ui::ActionSheet from button numbering through presses and dismissal to
 * layout. A test shows an alert, acts on it through ui::Driver as a user would, and compares the
 * texts that a recording delegate collected. A press has to bring the click first, then the coming
 * dismissal, then the finished one. The remaining tests cover stacked alerts, taps on the screen
 * beneath, a button the delegate holds back, an alert without a window, and long titles that need
 * to wrap.
 */
#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Rect;
using ui::AlertView;
using velmora::test::EventLog;

namespace alert_view_test {

// Writes each callback as a line of text, so a single comparison checks which callbacks came, in
// what order, for which alert and with which index.
class AlertRecorder : public ui::AlertViewDelegate {
public:
    EventLog events;
    bool requireText = false;
    // Runs after the dismissal is recorded, so a test can act from inside the last callback; left
    // empty, nothing happens.
    std::function<void(AlertView&)> afterDismiss;

    void alertViewClickedButtonAtIndex(AlertView& alert, long index) override {
        std::string entry = alert.title() + " clicked " + std::to_string(index);
        // The texts are read during the click, while the fields still hold what was typed. An
        // alert without fields adds nothing to the entry.
        for (long i = 0; i < alert.numberOfTextFields(); ++i) {
            entry += " [" + alert.textFieldAtIndex(i)->text() + "]";
        }
        events.push_back(entry);
    }
    void alertViewWillDismissWithButtonIndex(AlertView& alert, long index) override {
        events.push_back(alert.title() + " will dismiss " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& alert, long index) override {
        events.push_back(alert.title() + " did dismiss " + std::to_string(index));
        if (afterDismiss) {
            afterDismiss(alert);
        }
    }
    bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override {
        // The short circuit matters: with requireText off, the field is not touched, and an alert
        // without fields has none to read.
        return !requireText || !alert.textFieldAtIndex(0)->text().empty();
    }
};

class AlertViewTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = showWindow();
        recorder = std::make_shared<AlertRecorder>();
    }
    // With the defaults, Cancel is button 0 and OK is button 1. An empty cancel title makes an
    // alert without a cancel button.
    std::shared_ptr<AlertView> alert(const std::string& title, std::vector<std::string> others = {"OK"},
                                     const std::string& cancel = "Cancel") {
        return fnd::make<AlertView>(title, "message", recorder, cancel, std::move(others));
    }
    std::shared_ptr<ui::Window> window;
    // Alerts take their delegate as a weak pointer, so the fixture has to hold the recorder for as
    // long as callbacks are expected.
    std::shared_ptr<AlertRecorder> recorder;
};

TEST_F(AlertViewTest, ButtonIndexesPutCancelFirst) {
    auto withCancel = alert("A", {"Retry", "Settings"});
    EXPECT_EQ(withCancel->numberOfButtons(), 3);
    EXPECT_EQ(withCancel->cancelButtonIndex(), 0);
    EXPECT_EQ(withCancel->firstOtherButtonIndex(), 1);
    EXPECT_EQ(withCancel->buttonTitleAtIndex(2), "Settings");
    // Three buttons have the indexes 0 to 2, so 3 is out of range and gives an empty title instead
    // of failing.
    EXPECT_EQ(withCancel->buttonTitleAtIndex(3), "");

    auto withoutCancel = alert("B", {"OK"}, "");
    // Without a cancel button its index is -1 and the others start at 0. OK is then button 0, so a
    // title added later gets index 1.
    EXPECT_EQ(withoutCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(withoutCancel->firstOtherButtonIndex(), 0);
    EXPECT_EQ(withoutCancel->addButtonWithTitle("Later"), 1);
}

TEST_F(AlertViewTest, PressingAButtonTellsTheDelegateThenDismisses) {
    auto login = alert("Sign in", {"Sign in"});
    login->setAlertViewStyle(ui::AlertViewStyle::LoginAndPasswordInput);
    login->show();
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(login->textFieldAtIndex(0)->isFirstResponder()) << "the first field takes the keyboard";
    EXPECT_TRUE(login->textFieldAtIndex(1)->isSecureTextEntry());
    // This style has two fields, the name at 0 and the hidden password at 1; an index past them
    // gives null.
    EXPECT_EQ(login->textFieldAtIndex(2), nullptr);

    ui::Driver driver(window);
    ASSERT_EQ(driver.visibleAlert(), login);
    // The texts go into the fields in order before the press, as the recorded click with both of
    // them shows.
    EXPECT_TRUE(driver.pressAlertButton(1, {"kiter", "s3cret"}));
    EXPECT_EQ(recorder->events, (EventLog{"Sign in clicked 1 [kiter] [s3cret]", "Sign in will dismiss 1",
                                          "Sign in did dismiss 1"}));
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    EXPECT_FALSE(ui::Keyboard::isVisible());
    // The alert's title and its button share this text, so finding nothing means that both have
    // left the screen.
    EXPECT_FALSE(driver.findByText("Sign in"));
}

TEST_F(AlertViewTest, AlertsStackAndTheOneBelowReturns) {
    auto first = alert("First");
    auto second = alert("Second");
    first->show();
    second->show();
    ui::Driver driver(window);
    EXPECT_EQ(driver.visibleAlert(), second);
    EXPECT_FALSE(driver.findByText("First")) << "only the top alert shows";
    EXPECT_TRUE(driver.pressAlertButton(0));
    EXPECT_EQ(driver.visibleAlert(), first);
    EXPECT_TRUE(driver.findByText("First"));
    EXPECT_TRUE(driver.pressAlertButton(1));
    // The alerts come down from the top, and the second one's three callbacks are complete before
    // the first one reports anything.
    EXPECT_EQ(recorder->events, (EventLog{"Second clicked 0", "Second will dismiss 0", "Second did dismiss 0",
                                          "First clicked 1", "First will dismiss 1", "First did dismiss 1"}));
}

TEST_F(AlertViewTest, AnAlertIsShownFromTheDismissalOfAnother) {
    recorder->afterDismiss = [this](AlertView& dismissed) {
        // Both alerts report to the same recorder. The title check ends the chain, since
        // dismissing "Next" would otherwise show yet another one.
        if (dismissed.title() == "Saved") {
            // The test keeps no pointer to this alert, so once shown it has to be kept alive by
            // the interface until it is dismissed.
            alert("Next")->show();
        }
    };
    alert("Saved")->show();
    ui::Driver driver(window);
    driver.pressAlertButton(1);
    ASSERT_TRUE(driver.visibleAlert());
    // visibleAlert() returns a more general type, so the title needs a cast; it holds here because
    // the one shown was made as an AlertView.
    EXPECT_EQ(std::static_pointer_cast<AlertView>(driver.visibleAlert())->title(), "Next");
}

TEST_F(AlertViewTest, TheAlertSwallowsTapsMeantForTheScreenBeneath) {
    // The button covers y from 20 to 120 over the full 320 of width, so the tap at (160, 70) hits
    // its centre.
    auto button = fnd::make<ui::Button>(ui::ButtonType::Custom, Rect(0, 20, 320, 100));
    button->setTitle("Beneath");
    int presses = 0;
    button->addTarget([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(button);
    alert("Blocking")->show();
    ui::Driver driver(window);
    driver.tapPoint({160, 70});
    EXPECT_EQ(presses, 0);
    driver.pressAlertButton(0);
    // The same tap as before now gets through, so it was the alert that stopped the first one, not
    // a wrong point or a dead button.
    driver.tapPoint({160, 70});
    EXPECT_EQ(presses, 1);
}

TEST_F(AlertViewTest, TheDelegateMayHoldBackTheFirstOtherButtonUntilTextIsTyped) {
    recorder->requireText = true;
    auto name = alert("Name", {"Save"});
    name->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    name->show();
    ui::Driver driver(window);
    EXPECT_FALSE(name->buttonAtIndex(1)->isEnabled());
    // Pressing a disabled button reports false and leaves the alert up, with the field still
    // empty.
    EXPECT_FALSE(driver.pressAlertButton(1));
    EXPECT_TRUE(name->isVisible());
    // The text is typed before the press, and the delegate's answer changes with it, so the button
    // is enabled by the time it is pressed.
    EXPECT_TRUE(driver.pressAlertButton(1, {"Home beach"}));
    EXPECT_EQ(recorder->events.front(), "Name clicked 1 [Home beach]");
}

TEST_F(AlertViewTest, AlertsWorkWithoutAWindow) {
    // The application is reset and the fixture's own pointer dropped, so that no window is left
    // for the alert to appear in.
    ui::Application::shared().resetForTests();
    window.reset();
    auto lonely = alert("Offline");
    lonely->show();
    EXPECT_TRUE(ui::Driver().pressAlertButton(0));
    EXPECT_EQ(recorder->events.front(), "Offline clicked 0");
}

// Records the title for a click and the index for a dismissal, so the two entries together tie a
// button to its position.
class SheetRecorder : public ui::ActionSheetDelegate {
public:
    EventLog events;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long index) override {
        events.push_back("clicked " + sheet.buttonTitleAtIndex(index));
    }
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, long index) override {
        events.push_back("dismissed " + std::to_string(index));
    }
};

TEST_F(AlertViewTest, ActionSheetOrdersDestructiveOthersThenCancel) {
    auto recorderSheet = std::make_shared<SheetRecorder>();
    auto sheet = fnd::make<ui::ActionSheet>("Profile", recorderSheet, "Cancel", "Delete",
                                            std::vector<std::string>{"Rename", "Share"});
    // The order is Delete 0, Rename 1, Share 2, Cancel 3: the destructive button leads, and cancel
    // comes last, unlike in an alert, where it comes first.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(window);
    ui::Driver driver(window);
    // Frames are read next, so the layout has to be brought up to date first.
    driver.layout();
    EXPECT_NEAR(sheet->frame().maxY(), window->bounds().maxY() - 8, 1e-9) << "it rises from the bottom";
    EXPECT_TRUE(driver.tapText("Share"));
    EXPECT_EQ(recorderSheet->events, (EventLog{"clicked Share", "dismissed 2"}));
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace alert_view_test

namespace alert_view_test {

// Long button titles wrap inside their buttons, which grow to hold them;
// the panel stays on the screen and the layout check finds nothing cut.
TEST_F(AlertViewTest, LongButtonTitlesWrapInsteadOfBeingCut) {
    auto confirmation =
        fnd::make<AlertView>("Please consider keeping all ads on",
                             "Please support our small company's efforts to improve this website by "
                             "allowing our regular number of ads to display.",
                             std::weak_ptr<ui::AlertViewDelegate>(), "Cancel",
                             std::vector<std::string>{"OK, keep the regular number of ads.",
                                                      "No - display the reduced number of ads."});
    confirmation->show();
    ui::Driver driver(window);
    driver.layout();
    for (long index = 0; index < confirmation->numberOfButtons(); ++index) {
        const auto button = confirmation->buttonAtIndex(index);
        SCOPED_TRACE(button->currentTitle());
        EXPECT_FALSE(button->titleLabel()->isTruncated());
        // The label's frame is in the button's own coordinates, so it is compared with the
        // button's bounds and not with its frame.
        EXPECT_LE(button->titleLabel()->frame().maxY(), button->bounds().maxY());
    }
    // 44 is the height of a button whose title fits on one line. Cancel keeps it while the long
    // title needs more, so each button here grows by itself.
    EXPECT_GT(confirmation->buttonAtIndex(1)->frame().height(), 44) << "the long title takes two lines";
    EXPECT_EQ(confirmation->buttonAtIndex(0)->frame().height(), 44);
    EXPECT_TRUE(window->bounds().contains(confirmation->frame()));
    const auto findings = driver.checkLayout();
    EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);

    // Two buttons side by side share the taller height.
    auto pair = fnd::make<AlertView>("Map Name", "", std::weak_ptr<ui::AlertViewDelegate>(), "Discard",
                                     std::vector<std::string>{"Save this map under a new name"});
    // Takes the first alert down before the next one shows, so that the two do not stack.
    confirmation->dismissWithClickedButtonIndex(0, false);
    pair->show();
    driver.layout();
    // Discard would fit on one line, so its height can only come from the longer title beside it.
    EXPECT_EQ(pair->buttonAtIndex(0)->frame().height(), pair->buttonAtIndex(1)->frame().height());
    EXPECT_FALSE(pair->buttonAtIndex(1)->titleLabel()->isTruncated());
}

} // namespace alert_view_test
