/*
 * Drives the support form with simulated taps and typing, then checks its titles, its email check
 * on submit and its dismissal. The fixture presents the form from a plain base controller, so a
 * test learns whether the form is still open by asking the base what it presents. Error messages
 * are read from the static history of ProgressHUD, which is reset around each test.
 */
#include <gtest/gtest.h>

#include "Classes/shell/SupportBuilder.h"
#include "Classes/shell/SupportViewController.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace support_form_test {

class SupportFormTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        kit::ProgressHUD::resetForTests();
        base = fnd::make<ui::ViewController>();
        window = showWindow(base);
        screen = fnd::make<SupportViewController>(SupportBuilder::create());
        base->presentViewController(fnd::make<ui::NavigationController>(screen), false);
        advance(1);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        kit::ProgressHUD::resetForTests();
        UiTest::TearDown();
    }

    // Finds the row through the element's key and taps it before typing, so the text goes to that
    // field. A failed ASSERT leaves only this function: the failure is recorded, but the calling
    // test carries on.
    void fill(const char* key, const std::string& text) {
        const auto entry = screen->root()->elementWithKey<kit::EntryElement>(key);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(driver.tapRow(screen->tableView(), *screen->root()->indexPathOfElement(*entry)));
        ASSERT_TRUE(driver.typeText(text));
    }

    std::shared_ptr<ui::ViewController> base;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<SupportViewController> screen;
    ui::Driver driver;
};

TEST_F(SupportFormTest, ShowsTitlesWithoutTheSecondTexts) {
    EXPECT_EQ(screen->title(), "Feedback & Questions");
    for (const char* text : {"Email", "Subject", "Description", "Submit", "Dismiss"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(driver.findByText(text));
    }
    EXPECT_FALSE(driver.findByText("Enter Email Address"));
}

TEST_F(SupportFormTest, SubmitChecksTheEmailAddressOnly) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> fields;
        bool error;
    };
    const std::vector<Case> cases = {
        {"all empty", {}, true},
        {"email missing", {{"subject", "Gusts"}, {"description", "Readings stop at noon"}}, true},
        {"only email", {{"email", "kite@example.org"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The history would otherwise still hold the error from "email missing" when "only email"
        // expects none.
        kit::ProgressHUD::resetForTests();
        // A new root starts each case with empty fields, and the layout that follows puts its rows
        // in place before they are tapped.
        screen->setRoot(SupportBuilder::create());
        window->layoutIfNeeded();
        for (const auto& [key, text] : c.fields) {
            fill(key, text);
        }
        ASSERT_TRUE(driver.tapText("Submit"));
        const auto history = kit::ProgressHUD::history();
        EXPECT_EQ(!history.empty(), c.error);
        // The EXPECT above doesn't stop the test, so back() needs its own guard against an empty
        // history.
        if (c.error && !history.empty()) {
            EXPECT_EQ(history.back().status, "Email Address Required");
        }
        EXPECT_EQ(base->presentedViewController() != nullptr, true) << "the form stays open";
    }
}

TEST_F(SupportFormTest, DismissClosesTheForm) {
    ASSERT_TRUE(driver.tapBarButton("Dismiss"));
    advance(1);
    EXPECT_FALSE(base->presentedViewController());
}

} // namespace support_form_test
