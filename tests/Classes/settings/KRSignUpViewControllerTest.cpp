#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRSwitchTableCell.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/settings/KRSignUpViewController.h"
#include "Classes/settings/SettingsScreenTest.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Service.h"
#include "tools/standin-server/SessionService.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace sign_up_form_test {

// Only the id and the name differ between the spots made here. The other columns are fixed, so two
// spots can be told apart by id alone.
std::shared_ptr<KRSpot> signUpTestSpot(std::uint64_t spotID, const std::string& name) {
    const fnd::Value row{{"spot_id", spotID}, {"fav_spot_id", 0}, {"name", name},    {"type", 1},
                         {"spot_rank", 1.0},  {"provider", 1},    {"spot_status", 1}};
    return KRSpot::initWithSpotData(KRDataRow(row));
}

class KRSignUpViewControllerTest : public velmora::test::SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        KRAPI::sharedKRAPI()->saveSettingsValue(standin->session().issueToken(), "tl_token");
    }
    void showForm() {
        form = KRSignUpViewController::init();
        show(form);
    }
    // Fills the fields and taps "Create Account".
    void submit(const std::string& email, const std::string& password) {
        // The text is set directly and not typed, so it does not matter which field has the
        // keyboard, and an empty string clears what an earlier case left.
        form->emailCell()->textField()->setText(email);
        form->passwordCell()->textField()->setText(password);
        // The row is looked up by its cell, so the form's sections can be rearranged without
        // changing the tests.
        const auto path = form->indexPathOfRow(*form->createAccountCell());
        ASSERT_TRUE(path);
        ASSERT_TRUE(ui::Driver(window_).tapRow(form->tableView(), *path));
    }
    // True only when both fields and the switch are enabled and the "Create Account" row is
    // showing. A false result therefore means that at least one of them is locked, not that all
    // are.
    bool editable() const {
        return form->emailCell()->textField()->isEnabled() &&
               form->passwordCell()->textField()->isEnabled() &&
               form->newsletterCell()->onOffSwitch()->isEnabled() && !form->createAccountCell()->hidden();
    }
    std::shared_ptr<ui::AlertView> alert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }
    // Keeps an absent key (nullopt) apart from a stored empty string, which the failure cases rely
    // on when they expect the user name to be gone.
    static std::optional<std::string> stored(const char* key) {
        const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
        return value ? fnd::textValue(*value) : std::nullopt;
    }

    std::shared_ptr<KRSignUpViewController> form;
};

TEST_F(KRSignUpViewControllerTest, TheFormShowsItsFieldsReadyToTypeAndRendersToPng) {
    showForm();
    EXPECT_EQ(form->title(), "Sign up");
    EXPECT_TRUE(form->newsletterCell()->onOffSwitch()->isOn());
    EXPECT_TRUE(form->emailCell()->textField()->isEditing()) << "the e-mail field takes the keyboard";
    EXPECT_TRUE(form->passwordCell()->textField()->isSecureTextEntry());
    EXPECT_EQ(form->emailCell()->textField()->keyboardType(), ui::KeyboardType::EmailAddress);
    EXPECT_EQ(form->emailCell()->textField()->returnKeyType(), ui::ReturnKeyType::Next);
    EXPECT_EQ(form->passwordCell()->textField()->returnKeyType(), ui::ReturnKeyType::Done);
    for (const auto& row : {form->emailCell(), form->passwordCell()}) {
        EXPECT_EQ(row->textField()->keyboardAppearance(), ui::KeyboardAppearance::Dark);
    }
    EXPECT_TRUE(editable());

    ui::Driver driver(window_);
    for (const char* text : {"Email address", "Password", "Newsletter", "Create Account", "Required"}) {
        SCOPED_TRACE(text);
        const auto shown = driver.findByText(text);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(driver.isVisible(*shown));
    }
    const auto png = std::filesystem::path(::testing::TempDir()) / "sign_up_form.png";
    ASSERT_TRUE(driver.saveScreenshot(png));
    const auto bytes = fnd::AtomicFile::read(png);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(1, 3), "PNG");

    // Return moves to the password. Back in front after a page over it,
    // the form keeps what the rider typed and set.
    ASSERT_TRUE(driver.typeText("rider+1@example.com"));
    ASSERT_TRUE(driver.pressReturn());
    EXPECT_TRUE(form->passwordCell()->textField()->isEditing());
    ASSERT_TRUE(driver.typeText("secret-1"));
    // The switch starts on, so off is the setting that would be lost if the form went back to its
    // defaults on reappearing.
    ASSERT_TRUE(driver.setSwitch(form->newsletterCell()->onOffSwitch(), false));
    // Presenting a page and dismissing it at once sends the form away and back without animation.
    const auto page = fnd::make<ui::ViewController>();
    form->presentViewController(page, false);
    page->dismissViewController(false);
    EXPECT_EQ(form->emailCell()->textField()->text(), "rider+1@example.com");
    EXPECT_EQ(form->passwordCell()->textField()->text(), "secret-1");
    EXPECT_FALSE(form->newsletterCell()->onOffSwitch()->isOn());
}

// An account form turned either way fills its screen as it is held, so
// that its last row can be scrolled into view.
TEST_F(KRSignUpViewControllerTest, EachTurnFitsTheFormToTheScreen) {
    showForm();
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        window_->layoutIfNeeded();
        const auto& table = form->tableView();
        // Compared in window coordinates, so a form that fills its own view but hangs below the
        // screen is caught here. The next line checks the table against its view.
        EXPECT_EQ(table->convertRectToView(table->bounds(), nullptr).maxY(), window_->bounds().maxY());
        EXPECT_EQ(table->frame(), form->view()->bounds());
    }
}

TEST_F(KRSignUpViewControllerTest, ASignUpCreatesTheAccountMovesTheGuestsFavouritesAndChecksTheToken) {
    // Both texts break if they are not escaped: a bare "&" would end the e-mail parameter early
    // and "+" would be read as a space. The "%2B" in the password is literal and would turn into
    // "+" if it were decoded twice.
    const std::string email = "kite+foil&co@example.com";
    const std::string password = "pa+ss&word=1 %2B";
    const auto& catalog = standin->server().service<standin::SpotService>()->catalog();
    ASSERT_FALSE(catalog.spots().empty());
    const auto& known = catalog.spots()[0];
    // An id outside the catalog, so that the server refuses this one favourite while it accepts
    // the other.
    constexpr std::uint64_t kUnknownSpot = 987654321;
    KRAPIProfileLocalSpots::save(
        {signUpTestSpot(known.id, known.name), signUpTestSpot(kUnknownSpot, "Nowhere")});
    // Comes after the save, so the guest's two favourites are already on the device when the local
    // profile is set.
    app->setLocalProfile();
    // Starts before the form exists, so that each line logged during the sign-up can be searched
    // for the password.
    velmora::test::LogCapture log;

    showForm();
    // The opposite of the starting value, so the "false" found in the request must have come from
    // the switch.
    ASSERT_TRUE(ui::Driver(window_).setSwitch(form->newsletterCell()->onOffSwitch(), false));
    submit(email, password);
    EXPECT_FALSE(editable()) << "waiting for the server";
    // Waits for all four results together and assumes no order among them. Two favourites are sent
    // and one is accepted, so one remains on the device.
    ASSERT_TRUE(pumpUntil([&] {
        return KRAPI::sharedKRAPI()->accessLevel() == 1 && !received("session/checkToken").empty() &&
               received("profile/addSpotToProfile").size() == 2 && KRAPIProfileLocalSpots::load().size() == 1;
    }));
    ASSERT_TRUE(waitForIdleQueue());

    const auto sent = received("member/addMember");
    // Exactly one request, so a single tap cannot have signed up twice. The check also protects
    // the index below.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("email"), email) << "sent as typed";
    EXPECT_EQ(sent[0].queryValue("newsletter"), "false");
    const auto& accounts = standin->session().accounts();
    ASSERT_TRUE(accounts.hasAccount(email));
    EXPECT_TRUE(accounts.passwordMatches(email, password)) << "the account signs in with the typed password";
    EXPECT_EQ(stored("credentials_username"), email);
    // The server took the known spot; the refused one stays on the device.
    const auto kept = KRAPIProfileLocalSpots::load();
    EXPECT_EQ(kept.at(0)->spotID(), kUnknownSpot);
    const auto account = accounts.account(email);
    ASSERT_TRUE(account && account->masterProfile());
    // One entry for the two favourites sent: the known spot.
    EXPECT_EQ(account->masterProfile()->entries.size(), 1u);

    const auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "New Account");
    EXPECT_EQ(shown->message(), "Account created");
    EXPECT_FALSE(editable()) << "a success leaves the form waiting";
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        // "word=1" becomes "word%3D1" once escaped. Searching for that fragment finds an escaped
        // password whichever way its space was written.
        EXPECT_EQ(line.find("word%3D1"), std::string::npos) << line;
    }
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
}

TEST_F(KRSignUpViewControllerTest, EachFailureShowsItsAlertAndTheFormCanBeEditedAgainAsTyped) {
    struct Case {
        const char* name;
        std::string email;
        std::string password;
        std::optional<standin::Fault> fault;
        std::string message;
        // How many requests reach the server: 0 when the form refuses the input itself, 1 when the
        // refusal or fault comes from the other side.
        std::size_t requests;
    };
    const std::string notCreated = KestalAPIMemberAddMemberOperation::kNotCreatedMessage;
    // Only empty fields are stopped on the device. "no-address" and the three letters "abc" are
    // sent, and the server turns them down with the same messages the form uses for empty ones.
    const std::vector<Case> cases{
        {"empty e-mail", "", "secret-1", std::nullopt, "Invalid email address.", 0},
        {"empty password", "new@example.com", "", std::nullopt,
         "Invalid password (at least 6 characters are required).", 0},
        {"existing account", "rider@example.com", "secret-1", std::nullopt,
         "An account already exists with this email address.", 1},
        {"not an address", "no-address", "secret-1", std::nullopt, "Invalid email address.", 1},
        {"short password", "new@example.com", "abc", std::nullopt,
         "Invalid password (at least 6 characters are required).", 1},
        {"no answer", "new@example.com", "secret-1", standin::Fault{.dropConnection = true}, notCreated, 1},
        {"server error", "new@example.com", "secret-1", standin::Fault{.httpStatus = 500}, notCreated, 1},
        {"malformed reply", "new@example.com", "secret-1", standin::Fault{.malformedBody = true}, notCreated,
         1},
    };
    // One form serves all the cases, so each case also shows that the failure before it left the
    // form usable.
    showForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count at the end of the case covers this submit alone.
        standin->server().clearRecordedRequests();
        if (c.fault) {
            standin->server().injectFault(standin::Service::restPath("member", "addMember"), *c.fault);
        }
        // Gives the failure something to undo. Without a name and a level of 3 beforehand, the
        // checks for no name and level 0 could pass with nothing having been cleared.
        KRAPI::sharedKRAPI()->saveSettingsValue("Guest", "credentials_username");
        KRAPI::sharedKRAPI()->setAccessLevel(3);
        submit(c.email, c.password);
        ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(alert()); }));
        EXPECT_EQ(alert()->title(), "Sign Up Error");
        EXPECT_EQ(alert()->message(), c.message);
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        // The form may need a moment to unlock after the alert has gone, so this polls instead of
        // checking once.
        ASSERT_TRUE(pumpUntil([&] { return editable(); }));
        EXPECT_EQ(form->emailCell()->textField()->text(), c.email);
        EXPECT_EQ(form->passwordCell()->textField()->text(), c.password);
        EXPECT_FALSE(stored("credentials_username"));
        EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u);
        EXPECT_EQ(received("member/addMember").size(), c.requests);
        standin->server().clearFaults();
    }
    // Five of the cases use this address, and none of them may leave an account behind.
    EXPECT_FALSE(standin->session().accounts().hasAccount("new@example.com"));
}

TEST_F(KRSignUpViewControllerTest, AFormPutOverTheWindowKeepsItselfUntilTheSignUpTakesItOff) {
    auto window = showWindow(fnd::make<ui::ViewController>());
    auto made = std::dynamic_pointer_cast<KRSignUpViewController>(
        AccountScreens::make(AccountScreens::Kind::SignUp, true));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->dismissModal(), "1");
    // Held separately from the form, so that the test can watch the view leave the window without
    // keeping the form alive.
    const auto view = made->view();
    view->setFrame(window->bounds());
    window->addSubview(view);
    const std::weak_ptr<KRSignUpViewController> weakForm = made;
    // Drops the test's own strong reference. If the lock on the next line still succeeds, the form
    // is holding itself.
    made.reset();
    form = weakForm.lock();
    ASSERT_TRUE(form) << "nobody else keeps the form";
    // submit and alert work through window_, which has to point at the window that carries this
    // form.
    window_ = window;
    submit("over+window@example.com", "secret-12");
    // Released while the request is under way, so only the form's hold on itself can carry it
    // through to the reply.
    form.reset();
    ASSERT_TRUE(pumpUntil([&] { return !view->superview(); }));
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_TRUE(standin->session().accounts().hasAccount("over+window@example.com"));
    // More than one alert may follow the sign-up, so they are dismissed until none is left.
    while (alert()) {
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    }
    // Once it is off the window the form must let go of itself, or it would stay in memory for
    // good.
    EXPECT_TRUE(weakForm.expired());

    // Without the flag the form is kept by its opener.
    EXPECT_EQ(
        std::dynamic_pointer_cast<KRSignUpViewController>(AccountScreens::make(AccountScreens::Kind::SignUp))
            ->dismissModal(),
        "");
}

} // namespace sign_up_form_test
