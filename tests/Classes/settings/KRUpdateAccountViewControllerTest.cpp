#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRMessageTableCell.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/GeneratedAccountCredentials.h"
#include "Classes/server/KRAPI.h"
#include "Classes/settings/KRUpdateAccountViewController.h"
#include "Classes/settings/SettingsScreenTest.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/SessionService.h"

namespace update_account_form_test {

// The part of kGeneratedAddress before its @ must equal this name: the tests store the address and
// expect the request to carry the bare name.
constexpr const char* kGeneratedUser = "feed01";
constexpr const char* kGeneratedAddress = "feed01@devices.velmora.invalid";

// SetUp leaves host and form null; presentForm fills them, and a second call replaces both with
// new ones.
class KRUpdateAccountViewControllerTest : public velmora::test::SettingsScreenTest {
protected:
    // A device signed in with its generated account, whose credentials are
    // stored as the server gave them.
    void SetUp() override {
        SettingsScreenTest::SetUp();
        signIn(kGeneratedUser, kGeneratedAddress);
        generatedPassword = standin->session().accounts().account(kGeneratedUser)->password;
        KRAPI::sharedKRAPI()->saveSettingsValue(kGeneratedAddress, "credentials_temp_username");
        KRAPI::sharedKRAPI()->saveSettingsValue(generatedPassword, "credentials_temp_password");
    }
    // Builds the form through the application's own screen factory and presents it inside a
    // navigation controller, which gives it the bar with the Done button. It can run several times
    // in one test, as the refusal cases do.
    void presentForm() {
        host = fnd::make<ui::ViewController>();
        show(host);
        // The cast yields null when the factory answers with another kind of screen, and the
        // assertion below then stops this method before anything is presented.
        form = std::dynamic_pointer_cast<KRUpdateAccountViewController>(
            AccountScreens::make(AccountScreens::Kind::UpdateAccount));
        ASSERT_TRUE(form);
        host->presentViewController(fnd::make<ui::NavigationController>(form), false);
        finishTransition();
    }
    // Goes through the form by keyboard: the first Return must move editing from the e-mail field
    // to the password field, and the second one submits.
    void submit(const std::string& email, const std::string& password) {
        form->emailCell()->textField()->setText(email);
        form->passwordCell()->textField()->setText(password);
        ASSERT_TRUE(ui::Driver(window_).pressReturn()) << "the e-mail field has the keyboard";
        ASSERT_TRUE(form->passwordCell()->textField()->isEditing());
        // Set once more now that the field is being edited, so the second Return submits exactly
        // this text, whatever the change of focus did to it.
        form->passwordCell()->textField()->setText(password);
        ASSERT_TRUE(ui::Driver(window_).pressReturn());
    }
    // Null while no alert is visible, so the result also serves as the condition of a wait.
    std::shared_ptr<ui::AlertView> alert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }
    // A guest session signed in to the account through the application's
    // sign-in dialog, as the user does it.
    void signInThroughDialog(const std::string& username, const std::string& password) {
        // The application gets a fresh token and loses its access level, address and stored names.
        // With the address emptied first, the wait at the end cannot be met by what SetUp left
        // behind.
        const auto api = KRAPI::sharedKRAPI();
        api->saveSettingsValue(standin->session().issueToken(), "tl_token");
        api->setAccessLevel(0);
        api->setEmailAddress("");
        api->removeSettingsKey("credentials_username");
        api->removeSettingsKey("credentials_email_address");
        app->showSignInView();
        const auto dialog = alert();
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->numberOfTextFields(), 2);
        // Field 0 takes the name and field 1 the password; button 1 is the one that signs in.
        dialog->textFieldAtIndex(0)->setText(username);
        dialog->textFieldAtIndex(1)->setText(password);
        dialog->pressButton(1);
        // Just the short name was typed, so the full address appearing in the session means that
        // the sign-in has gone through.
        ASSERT_TRUE(pumpUntil([&] { return api->emailAddress() == kGeneratedAddress; }));
        ASSERT_TRUE(waitForIdleQueue());
    }

    // Besides signing in, it serves to check that the password does not turn up in the log.
    std::string generatedPassword;
    std::shared_ptr<ui::ViewController> host;
    // A shared reference that keeps the form alive after it has closed, until the test resets it
    // or presents another.
    std::shared_ptr<KRUpdateAccountViewController> form;
};

// Follows the successful path whole: what the form shows, what it sends, what the server then
// holds, and what the log must not contain.
TEST_F(KRUpdateAccountViewControllerTest, TheFormTurnsTheGeneratedAccountIntoARealOne) {
    presentForm();
    EXPECT_EQ(form->title(), "Sign up");
    EXPECT_EQ(form->messagingCell()->height(), 50);
    ui::Driver driver(window_);
    for (const char* text : {"Username", "Password", "Create Account"}) {
        SCOPED_TRACE(text);
        const auto shown = driver.findByText(text);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(driver.isVisible(*shown));
    }
    EXPECT_EQ(form->messagingCell()->label()->text(),
              "Your favourites and alerts stay with the account; from now on you sign in with this e-mail "
              "address and password.");
    const auto png = std::filesystem::path(::testing::TempDir()) / "update_account_form.png";
    ASSERT_TRUE(driver.saveScreenshot(png));
    const auto bytes = fnd::AtomicFile::read(png);
    ASSERT_TRUE(bytes);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the three bytes from
    // index 1 tell that a real image was written.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");

    // Capturing starts before the form is submitted, so the lines written for the update request
    // are among those searched below.
    velmora::test::LogCapture log;
    standin->server().clearRecordedRequests();
    // In a query string a bare + reads as a space and a bare & ends the value. Both texts
    // therefore reach the server whole only if the form escapes them.
    const std::string email = "rider+new&co@example.com";
    const std::string password = "fresh+pass&1";
    submit(email, password);
    // The three steps build on each other: the token check has been sent, the answers have run,
    // and one second of clock time lets the closing animation end.
    ASSERT_TRUE(pumpUntil([&] { return !received("session/checkToken").empty(); }));
    ASSERT_TRUE(waitForIdleQueue());
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController()) << "the form closes";
    const auto sent = received("member/updateAccount");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("tl_username"), kGeneratedUser) << "the address up to its @";
    EXPECT_EQ(sent[0].queryValue("tl_username_new"), email);
    const auto& accounts = standin->session().accounts();
    // The account has been renamed rather than copied: the new pair matches and the generated name
    // is gone.
    EXPECT_TRUE(accounts.passwordMatches(email, password));
    EXPECT_FALSE(accounts.hasAccount(kGeneratedUser));
    EXPECT_FALSE(alert()) << "the status text is not shown";
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(generatedPassword), std::string::npos) << line;
        // The new password would stand in a logged address in its escaped form, where + becomes
        // %2B, so that spelling is searched for.
        EXPECT_EQ(line.find("fresh%2Bpass"), std::string::npos) << line;
    }
}

// Runs three refusals through the same steps. Two come from the server after one request; the
// third is decided before anything is sent.
TEST_F(KRUpdateAccountViewControllerTest, ARefusedUpdateShowsItsAlertChecksTheTokenAndCloses) {
    struct Case {
        const char* name;
        bool credentialsStored;
        std::string email;
        std::string password;
        std::string message;
        // How many member/updateAccount requests the server must have seen: 1 when it refused, 0
        // when the form stopped by itself.
        std::size_t requests;
    };
    const std::vector<Case> cases{
        {"address of another account", true, "rider@example.com", "secret-1",
         "An account already exists with this email address.", 1},
        {"short password", true, "new@example.com", "abc",
         "Invalid password (at least 6 characters are required).", 1},
        {"no account's address", false, "new@example.com", "secret-1", "Invalid email address.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.credentialsStored) {
            // Each place that could name the account is emptied, the session's address included:
            // with that address left, the form would still know the account and show the "Sign In"
            // alert instead.
            KRAPI::userDefaults()->removeObjectForKey("credentials_temp_username");
            KRAPI::userDefaults()->removeObjectForKey("credentials_temp_password");
            KRAPI::userDefaults()->removeObjectForKey("credentials_email_address");
            KRAPI::sharedKRAPI()->setEmailAddress("");
        }
        presentForm();
        // Cleared for each case, or the counts and the token check of the case before would
        // satisfy the checks below.
        standin->server().clearRecordedRequests();
        submit(c.email, c.password);
        ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(alert()); }));
        EXPECT_EQ(alert()->title(), "Sign Up Error");
        EXPECT_EQ(alert()->message(), c.message);
        // The alert has to be dismissed before the token check is awaited and the form is expected
        // to close.
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        ASSERT_TRUE(pumpUntil([&] { return !received("session/checkToken").empty(); }));
        ASSERT_TRUE(waitForIdleQueue());
        advance(1);
        EXPECT_FALSE(navigation->presentedViewController()) << "the form closes";
        EXPECT_EQ(received("member/updateAccount").size(), c.requests);
        // A refusal leaves the account under its generated name, which the next case depends on.
        EXPECT_TRUE(standin->session().accounts().hasAccount(kGeneratedUser));
    }
}

// Signed in through the application's dialog, the generated account's
// credentials are those typed there: the settings hold none.
TEST_F(KRUpdateAccountViewControllerTest, AnAccountSignedInThroughTheDialogSendsTheCredentialsTypedThere) {
    // The typed credentials are held outside the fixture. The guard drops them even when an
    // assertion leaves the test early, so a later test does not find them.
    fnd::ScopeGuard forget([] { GeneratedAccountCredentials::forget(); });
    KRAPI::userDefaults()->removeObjectForKey("credentials_temp_username");
    KRAPI::userDefaults()->removeObjectForKey("credentials_temp_password");
    signInThroughDialog(kGeneratedUser, generatedPassword);

    presentForm();
    standin->server().clearRecordedRequests();
    submit("kiter7new@example.com", "newpass-2014");
    // Waits for either outcome, so a refusal ends the wait at once and the next line reports its
    // text. The message is evaluated only if that assertion fails, when there is an alert to read.
    ASSERT_TRUE(pumpUntil([&] { return alert() || !received("session/checkToken").empty(); }));
    ASSERT_FALSE(alert()) << alert()->message();
    ASSERT_TRUE(waitForIdleQueue());
    advance(1);
    const auto sent = received("member/updateAccount");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("tl_username"), kGeneratedUser);
    EXPECT_TRUE(standin->session().accounts().passwordMatches("kiter7new@example.com", "newpass-2014"));
    EXPECT_FALSE(standin->session().accounts().hasAccount(kGeneratedUser));
}

// In a later run the password typed at the sign-in is gone: the form knows
// the account from the session, sends nothing and asks the user to sign in
// with it again, rather than blaming the address.
TEST_F(KRUpdateAccountViewControllerTest, InALaterRunTheFormAsksToSignInAgainAndSendsNothing) {
    KRAPI::userDefaults()->removeObjectForKey("credentials_temp_username");
    KRAPI::userDefaults()->removeObjectForKey("credentials_temp_password");
    // What the launch's token check leaves.
    KRAPI::sharedKRAPI()->setEmailAddress(kGeneratedAddress);
    // With both temporary settings removed, the name can still be worked out: feed01 from the
    // address just set.
    EXPECT_EQ(KRUpdateAccountViewController::generatedUsername(), kGeneratedUser);

    presentForm();
    standin->server().clearRecordedRequests();
    submit("kiter7new@example.com", "newpass-2014");
    ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(alert()); }));
    EXPECT_EQ(alert()->title(), "Sign In");
    EXPECT_EQ(alert()->message(), "Please sign in with this account again first: its password is kept only "
                                  "until the application closes.");
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    ASSERT_TRUE(waitForIdleQueue());
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController()) << "the form closes";
    EXPECT_TRUE(received("member/updateAccount").empty());
    EXPECT_TRUE(standin->session().accounts().hasAccount(kGeneratedUser));
}

// Closes the form twice: first untouched, which must send no update, then right after submitting,
// when the answer arrives with the form already off the screen.
TEST_F(KRUpdateAccountViewControllerTest, DoneClosesAtOnceAndALateAnswerStillChecksTheToken) {
    presentForm();
    ASSERT_TRUE(ui::Driver(window_).tapBarButton("Done"));
    EXPECT_FALSE(navigation->presentedViewController()) << "closed without animation";
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_TRUE(received("member/updateAccount").empty());

    presentForm();
    submit("late+reply@example.com", "secret-12");
    ASSERT_TRUE(ui::Driver(window_).tapBarButton("Done"));
    EXPECT_FALSE(navigation->presentedViewController());
    // Once the test's own reference is dropped, the weak one shows whether anything still holds
    // the form after the answer has run.
    const std::weak_ptr<KRUpdateAccountViewController> weakForm = form;
    form.reset();
    ASSERT_TRUE(pumpUntil([&] { return !received("session/checkToken").empty(); }));
    ASSERT_TRUE(waitForIdleQueue());
    // Closing the form does not call the update back: the server has renamed the account all the
    // same.
    EXPECT_TRUE(standin->session().accounts().hasAccount("late+reply@example.com"));
    EXPECT_TRUE(weakForm.expired());
}

} // namespace update_account_form_test
