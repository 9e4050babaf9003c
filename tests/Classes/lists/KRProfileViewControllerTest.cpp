#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/lists/KRProfileListViewController.h"
#include "Classes/lists/KRProfileTableCell.h"
#include "Classes/lists/KRProfileViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "ProfileScreensTest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tools/standin-server/Fault.h"

namespace profile_editor_test {

class KRProfileViewControllerTest : public velmora::test::ProfileScreensTest {
protected:
    // The editor opened from the list: on `name`'s profile, or a new one.
    std::shared_ptr<KRProfileViewController> openEditor(const std::optional<std::string>& name) {
        // A list already open is used again, which lets the deletion test open its own list over a
        // titled opener first and several cases run through one list.
        if (!list_) {
            openList();
        }
        if (name) {
            const auto profile = listed(*name);
            EXPECT_TRUE(profile) << *name;
            list_->showEditProfileView(profile);
        } else {
            list_->showAddProfileView();
        }
        EXPECT_TRUE(settle());
        editor_ = list_->profileViewController();
        EXPECT_EQ(topScreen(), editor_);
        return editor_;
    }
    // setText replaces the whole name instead of adding to it. Tapping the bar button goes the
    // user's way to saving, and fails when the button can't be tapped.
    void save(const std::string& name) {
        editor_->nameCell()->textField()->setText(name);
        ASSERT_TRUE(ui::Driver(window_).tapBarButton("Save"));
        ASSERT_TRUE(settle());
    }
    // The alert shown, as "title / message"; empty when none.
    std::string alertText() const {
        // The cast gives null both for no alert and for one of another kind, so an empty text says
        // only that no AlertView is up.
        const auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
        return alert ? alert->title() + " / " + alert->message() : std::string();
    }
    // Buttons count from 0. In the question before a deletion 0 goes ahead and 1 is "No"; the
    // error alerts are closed with 0.
    void pressAlertButton(long index) {
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(index));
        ASSERT_TRUE(settle());
    }

    std::shared_ptr<KRProfileViewController> editor_;
};

TEST_F(KRProfileViewControllerTest, TheFormAddsOrEditsAndOffersDeletionOnlyForOtherProfiles) {
    struct Case {
        std::optional<std::string> profile;
        std::string title;
        std::string name;
        bool deleteRow;
    };
    const Case cases[] = {{std::nullopt, "Add Profile", "", false},
                          {"Favorites", "Edit Profile", "Favorites", false},
                          {"North Sea Trip", "Edit Profile", "North Sea Trip", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.value_or("(new)"));
        const auto editor = openEditor(c.profile);
        EXPECT_EQ(editor->title(), c.title);
        EXPECT_EQ(editor->nameCell()->textField()->text(), c.name);
        EXPECT_EQ(editor->nameCell()->textField()->keyboardAppearance(), ui::KeyboardAppearance::Dark);
        EXPECT_EQ(editor->deleteProfileCell()->hidden(), !c.deleteRow);
        const auto table = editor->tableView();
        // Summed over the sections because the delete row stands in a section of its own, {1, 0}:
        // North Sea Trip gives 1 + 1 = 2, the other two forms 1.
        long rows = 0;
        for (long section = 0; section < table->numberOfSections(); ++section) {
            rows += table->numberOfRowsInSection(section);
        }
        EXPECT_EQ(rows, c.deleteRow ? 2 : 1);
        EXPECT_TRUE(editor->nameCell()->textField()->isFirstResponder());
        editor->cancelProfile();
        ASSERT_TRUE(settle());
        EXPECT_EQ(topScreen(), list_);
    }

    openEditor("North Sea Trip");
    ui::Driver driver(window_);
    const auto shot = driver.screenshot(2);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->writePng(std::filesystem::path(::testing::TempDir()) / "velmora-profile-editor.png"));
    for (const char* text : {"Edit Profile", "Name", "North Sea Trip", "Delete Profile"}) {
        const auto shown = driver.findByText(text);
        EXPECT_TRUE(shown && driver.isVisible(*shown)) << text;
    }
}

// A page opened over the form and closed again leaves the name as typed;
// the next showing from the list fills it afresh.
TEST_F(KRProfileViewControllerTest, TheTypedNameStaysWhenTheFormComesBackToTheFront) {
    const auto editor = openEditor("North Sea Trip");
    ui::Driver driver(window_);
    // Typing goes to the field that has the focus, which the name field takes as the form opens,
    // and adds to the end of the name there.
    ASSERT_TRUE(driver.typeText(" 2"));
    const auto page = fnd::make<ui::ViewController>();
    editor->presentViewController(page, false);
    ASSERT_TRUE(settle());
    page->dismissViewController(false);
    ASSERT_TRUE(settle());
    // A form that filled its field each time it appeared would show "North Sea Trip" again here.
    EXPECT_EQ(editor->nameCell()->textField()->text(), "North Sea Trip 2");

    editor->cancelProfile();
    ASSERT_TRUE(settle());
    EXPECT_EQ(openEditor("North Sea Trip")->nameCell()->textField()->text(), "North Sea Trip");
}

TEST_F(KRProfileViewControllerTest, ANewProfileArrivesWithItsNameAsTypedAndIsListed) {
    openEditor(std::nullopt);
    // Sent unescaped in the query, the & would end the value after "Wind " and the letters beyond
    // ASCII could be misread, so this name tests the escaping.
    const std::string name = "Wind & Waves = Ærø Søndervig";
    save(name);
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(topScreen(), list_);
    const auto sent = server().recordedRequests("/krengine/rest/profile/addProfile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("name"), name);
    const auto names = serverProfileNames();
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Favorites", "North Sea Trip", name}))
        << "by name after the master";
}

TEST_F(KRProfileViewControllerTest, EachFailureAlertsAndKeepsTheFormOpen) {
    struct Case {
        const char* label;
        std::optional<std::string> profile;
        const char* path;
        // Without a fault the server answers by itself and refuses "Favorites", which it already
        // has. With one the connection drops, and the form gives the same alert.
        std::optional<standin::Fault> fault;
        std::string typed;
        std::string alert;
    };
    const std::string creation = "Error / Profile creation failed. Name already exists?";
    const std::string update = "Error / Profile update failed. Name already exists?";
    const Case cases[] = {
        {"create an existing name", std::nullopt, "addProfile", std::nullopt, "Favorites", creation},
        {"create without a reply", std::nullopt, "addProfile", standin::Fault{.dropConnection = true}, "New",
         creation},
        {"rename to an existing name", "North Sea Trip", "updateProfile", std::nullopt, "Favorites", update},
        {"rename without a reply", "North Sea Trip", "updateProfile", standin::Fault{.dropConnection = true},
         "Baltic", update},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = std::string("/krengine/rest/profile/") + c.path;
        if (c.fault) {
            server().injectFault(path, *c.fault);
        }
        openEditor(c.profile);
        const auto profile = editor_->profile();
        save(c.typed);
        // Cleared at once, or the fault of the last case could still drop the rename to "Baltic"
        // at the end of the test.
        server().clearFault(path);
        EXPECT_EQ(alertText(), c.alert);
        pressAlertButton(0);
        EXPECT_EQ(topScreen(), editor_);
        // A form still busy would ignore the cancelProfile that follows, and the next case could
        // not open its own.
        EXPECT_FALSE(editor_->activityInProgress());
        if (profile) {
            EXPECT_EQ(profile->name(), c.profile) << "the old name is back";
        }
        editor_->cancelProfile();
        ASSERT_TRUE(settle());
    }
    // None of the four attempts left a trace at the server, not even the two that got no reply, so
    // "Baltic" is still free for the rename below.
    EXPECT_EQ(serverProfileNames(), (std::vector<std::string>{"Favorites", "North Sea Trip"}));

    // A rename the server takes goes back to the list, which shows it.
    openEditor("North Sea Trip");
    save("Baltic");
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(topScreen(), list_);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Favorites", "Baltic"}));
}

// The deleted profile was the active one: the master profile, which every
// screen shows from then on, takes its place in the list and on the back
// button, which bears the opener's title (the favourites list is titled with
// the name of the profile it shows). The opener is told once the list goes.
TEST_F(KRProfileViewControllerTest, DeletingAsksFirstAndTheMasterProfileTakesTheDeletedActiveOnesPlace) {
    openList();
    // Choosing the row is what makes the profile active; the ASSERT below makes sure of it, since
    // the rest of the test is about losing the active profile.
    list_->tableView()->selectRowByUser({0, rowOf("North Sea Trip")});
    ASSERT_TRUE(settle());
    ASSERT_TRUE(KRAPI::sharedKRAPI()->activeProfile());
    auto opener = fnd::make<ui::ViewController>();
    opener->setTitle("North Sea Trip");
    openList(opener);
    openEditor("North Sea Trip");
    // The keyboard would cover the delete row.
    editor_->nameCell()->textField()->resignFirstResponder();
    ASSERT_TRUE(settle());
    ui::Driver driver(window_);

    // "No" changes nothing.
    ASSERT_TRUE(driver.tapRow(editor_->tableView(), {1, 0}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alertText(), "Confirm / Do you want to delete profile \"North Sea Trip\"?");
    pressAlertButton(1);
    // The question alone sends nothing; the request goes out once button 0 is pressed.
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/deleteProfile").empty());
    EXPECT_EQ(topScreen(), editor_);

    // Without a reply: the alert, and the profile stays.
    server().injectFault("/krengine/rest/profile/deleteProfile", standin::Fault{.dropConnection = true});
    ASSERT_TRUE(driver.tapRow(editor_->tableView(), {1, 0}));
    ASSERT_TRUE(settle());
    pressAlertButton(0);
    server().clearFault("/krengine/rest/profile/deleteProfile");
    EXPECT_EQ(alertText(), "Error / Profile deletion failed.");
    pressAlertButton(0);
    EXPECT_TRUE(KRAPI::sharedKRAPI()->activeProfile());

    ASSERT_TRUE(driver.tapRow(editor_->tableView(), {1, 0}));
    ASSERT_TRUE(settle());
    pressAlertButton(0);
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(topScreen(), list_);
    EXPECT_EQ(serverProfileNames(), (std::vector<std::string>{"Favorites"}));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Favorites"}));
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("lastProfileViewed"), 0);
    // No active profile means the master one: activeProfile() is null while the Favorites row
    // bears the active star.
    EXPECT_FALSE(KRAPI::sharedKRAPI()->activeProfile());
    const auto row = std::dynamic_pointer_cast<KRProfileTableCell>(
        list_->tableView()->cellForRowAtIndexPath({0, rowOf("Favorites")}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->starImageName(), KRProfileTableCell::kActiveStarImage);
    ui::Driver(window_).layout();
    ASSERT_TRUE(nav_->navigationBar()->backButton());
    EXPECT_EQ(nav_->navigationBar()->backButton()->currentTitle(), "Favorites");
}

TEST_F(KRProfileViewControllerTest, SaveAndCancelWaitForTheRequestUnderWay) {
    openEditor(std::nullopt);
    // The reply is held back 0.3 seconds, long enough for the calls below to come while the
    // request is under way.
    server().injectFault("/krengine/rest/profile/addProfile",
                         standin::Fault{.delaySeconds = 0.3, .times = 1});
    editor_->nameCell()->textField()->setText("Slow");
    // Called directly, as save() would settle and so wait the request out.
    editor_->saveProfile();
    ASSERT_TRUE(editor_->activityInProgress());
    EXPECT_EQ(editor_->activityText()->text(), "Creating Profile...");
    // Both calls come to nothing while the form is busy: one request is recorded in the end, and
    // the form stays on top until the reply closes it.
    editor_->saveProfile();
    editor_->cancelProfile();
    EXPECT_EQ(topScreen(), editor_);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server().recordedRequests("/krengine/rest/profile/addProfile").size(), 1u);
    EXPECT_EQ(topScreen(), list_);
}

} // namespace profile_editor_test
