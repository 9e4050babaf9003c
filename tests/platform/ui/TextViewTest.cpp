/*
 * Checks how a text view takes focus, edits its text and reports to its delegate and to
 * notification observers. Each test starts from the fixture's empty view in a shown window, with a
 * NoDigits delegate that logs its calls and can refuse either editing or a single change. Input
 * goes through the driver to the focused view, so a tap or becomeFirstResponder has to come before
 * typing or deleting. Ranges count bytes of UTF-8 text, not characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace text_view_test {

using velmora::test::EventLog;

// Records what the text view asks and tells; refuses digits.
class NoDigits : public ui::TextViewDelegate {
public:
    bool textViewShouldBeginEditing(ui::TextView&) override {
        events.push_back("should begin");
        return allowEditing;
    }
    void textViewDidBeginEditing(ui::TextView&) override { events.push_back("did begin"); }
    void textViewDidEndEditing(ui::TextView&) override { events.push_back("did end"); }
    bool textViewShouldChangeTextInRange(ui::TextView&, ui::TextRange range,
                                         const std::string& replacement) override {
        events.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) +
                         " '" + replacement + "'");
        // Any digit refuses the whole replacement; text without one passes, including an empty
        // string.
        return replacement.find_first_of("0123456789") == std::string::npos;
    }
    void textViewDidChange(ui::TextView& view) override {
        events.push_back("changed to '" + view.text() + "'");
    }
    // Read each time editing is about to begin, so a test can change the answer between attempts.
    bool allowEditing = true;
    EventLog events;
};

class TextViewTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = showWindow();
        view = fnd::make<ui::TextView>(gfx::Rect(10, 40, 280, 160));
        delegate = std::make_shared<NoDigits>();
        view->setDelegate(delegate);
        window->addSubview(view);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextView> view;
    std::shared_ptr<NoDigits> delegate;
};

// Typing is told to whoever listens, text set from code is not.
TEST_F(TextViewTest, ATapStartsEditingAndTypingGoesInAtTheCaretAskingTheDelegate) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::kTextViewTextDidChangeNotification, [this](const fnd::Notification& note) {
        // The sender is compared as a View pointer, so a post from some other text view would be
        // logged differently and fail the comparison.
        const bool fromView = note.sender.get() == static_cast<ui::View*>(view.get());
        delegate->events.push_back(fromView ? "posted" : "posted by another");
    });
    // The default center outlives the test and the callback captures the fixture, so the observer
    // must go even when a failed ASSERT returns early.
    const fnd::ScopeGuard stopListening([&] { center.removeObserver(this); });
    view->setText("Wind");
    ui::Driver driver(window);
    ASSERT_TRUE(driver.tap(view));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::isVisible());
    EXPECT_EQ(view->selectedRange(), (ui::TextRange{4, 0})) << "the caret starts after the text";

    // From 0 the "N" moves the caret to 1. The refused "7" leaves it there, with a question logged
    // but no change or post, and the newline then takes it to 2.
    view->setSelectedRange({0, 0});
    driver.typeText("N");
    driver.typeText("7");
    driver.pressReturn();
    EXPECT_EQ(view->text(), "N\nWind") << "the digit was refused, return typed a newline";
    EXPECT_EQ(view->selectedRange(), (ui::TextRange{2, 0}));
    EXPECT_EQ(delegate->events,
              (EventLog{"should begin", "did begin", "change 0+0 'N'", "changed to 'NWind'", "posted",
                        "change 1+0 '7'", "change 1+0 '\n'", "changed to 'N\nWind'", "posted"}));
}

TEST_F(TextViewTest, DeletingTakesTheSelectionOrTheWholeCharacterBeforeTheCaret) {
    struct Case {
        const char* name;
        std::string text;
        ui::TextRange selection;
        std::string after;
        ui::TextRange caret;
    };
    // The accented letter takes two bytes, so the caret after "café" is at 5; one delete removes
    // both bytes and leaves it at 3.
    const std::vector<Case> cases{
        {"a selection", "gusty wind", {0, 6}, "wind", {0, 0}},
        {"an accented letter", "caf\xC3\xA9", {5, 0}, "caf", {3, 0}},
        {"nothing before the caret", "calm", {0, 0}, "calm", {0, 0}},
    };
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(c.text);
        view->setSelectedRange(c.selection);
        ui::Driver(window).deleteBackward();
        EXPECT_EQ(view->text(), c.after);
        EXPECT_EQ(view->selectedRange(), c.caret);
    }
}

TEST_F(TextViewTest, ARefusedOrReadOnlyViewTakesNoFocusAndLongTextScrolls) {
    delegate->allowEditing = false;
    EXPECT_FALSE(view->becomeFirstResponder());
    // Allowed again, so that the next refusal can only come from the view being read-only.
    delegate->allowEditing = true;
    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
    EXPECT_FALSE(ui::Keyboard::isVisible());

    view->setText("short");
    window->layoutIfNeeded();
    const double shortHeight = view->contentSize().height;
    std::string longText;
    for (int i = 0; i < 40; ++i) {
        longText += "A long report from the beach. ";
    }
    // Setting text from code works on a read-only view too. These 1200 characters wrap to far more
    // than the 160 points the view shows.
    view->setText(longText);
    window->layoutIfNeeded();
    EXPECT_GT(view->contentSize().height, view->bounds().height());
    EXPECT_GT(view->contentSize().height, shortHeight * 4);
}

} // namespace text_view_test
