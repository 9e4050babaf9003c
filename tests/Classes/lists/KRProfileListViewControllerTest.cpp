#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/lists/KRProfileListViewController.h"
#include "Classes/lists/KRProfileTableCell.h"
#include "Classes/lists/KRProfileViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "ProfileScreensTest.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace profile_list_test {

// The side menu as far as the list uses it: it rebuilds its rows.
class RecordingSideMenu : public SideMenuScreen {
public:
    void reloadMenuData() override { ++reloads; }
    int reloads = 0;
};

// A screen that takes profile replies, as the map and the favourites list do.
class ProfileReplyOpener : public ui::ViewController, public KRProfileRequestDelegate {
public:
    using ui::ViewController::ViewController;
    void profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) override {
        ++replies;
        received = request.receivedProfile();
    }
    // Failures are counted as well, so replies says only that an answer came; received tells which
    // profile a successful one brought.
    void profileRequestFailed() override { ++replies; }
    int replies = 0;
    std::shared_ptr<KRProfile> received;
};

class KRProfileListViewControllerTest : public velmora::test::ProfileScreensTest {
protected:
    void SetUp() override {
        ProfileScreensTest::SetUp();
        menu_ = std::make_shared<RecordingSideMenu>();
        // The menu is installed after the base SetUp and taken out before the base TearDown, so
        // the app refers to it only while the fixture holds it.
        app_->setLeftSideMenuController(menu_);
    }
    void TearDown() override {
        app_->setLeftSideMenuController(nullptr);
        ProfileScreensTest::TearDown();
    }
    // The row is looked up by name, since its index depends on the sorting. A failed ASSERT in
    // here ends only this helper and not the calling test, so callers check the outcome
    // themselves.
    void tapRow(const std::string& name) {
        const long row = rowOf(name);
        ASSERT_GE(row, 0) << name;
        list_->tableView()->selectRowByUser({0, row});
        ASSERT_TRUE(settle());
    }
    std::int64_t stored(const char* key) const { return KRAPI::userDefaults()->integerForKey(key); }

    std::shared_ptr<RecordingSideMenu> menu_;
};

TEST_F(KRProfileListViewControllerTest, TheMasterComesFirstThenTheOthersByNameWithTheActiveOneStarred) {
    // The account is changed before the list opens, so the first load already brings four
    // profiles. The ids come from the growing size: with two profiles there, "Alpha" gets 702 and
    // "alpha2" 703.
    changeAccount([](standin::Account& account) {
        account.profiles.at(0).name = "zulu";
        account.profiles.at(1).name = "beta";
        for (const char* name : {"Alpha", "alpha2"}) {
            standin::Profile profile;
            profile.id = account.profiles.size() + 700;
            profile.name = name;
            account.profiles.push_back(profile);
        }
    });
    const auto list = openList();
    // "zulu" is first although it would sort last by name, because it is the master profile. The
    // other three arrive as beta, Alpha, alpha2 and have to be reordered.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"zulu", "Alpha", "alpha2", "beta"}));
    bool updating = false;
    // The progress message is gone by the time the list has settled, so the history is searched
    // for it, and the current state is checked only for no longer showing progress.
    for (const auto& record : kit::ProgressHUD::history()) {
        updating = updating || record.status == "Updating Profiles...";
    }
    EXPECT_TRUE(updating);
    EXPECT_NE(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Progress);

    // "beta" becomes the active profile; back on the list only its star is lit.
    tapRow("beta");
    // The tap has to leave the list, or pushing the same list again below would not be a return to
    // it.
    ASSERT_NE(topScreen(), list_);
    nav_->pushViewController(list_, false);
    ASSERT_TRUE(settle());
    const auto table = list_->tableView();
    for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
        const auto cell =
            std::dynamic_pointer_cast<KRProfileTableCell>(table->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        const std::string name = cell->nameLabel()->text();
        SCOPED_TRACE(name);
        // Exactly one row may have the active star. Being active and being the master are separate
        // marks: here "beta" has the star and "zulu" the master label.
        EXPECT_EQ(cell->starImageName(), name == "beta" ? KRProfileTableCell::kActiveStarImage
                                                        : KRProfileTableCell::kInactiveStarImage);
        EXPECT_EQ(cell->masterLabel()->isHidden(), name != "zulu");
    }

    ui::Driver driver(window_);
    const auto shot = driver.screenshot(2);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->writePng(std::filesystem::path(::testing::TempDir()) / "velmora-profile-list.png"));
    for (const char* text : {"Profiles", "zulu", "Master Profile", "alpha2", "beta"}) {
        // Finding the text only proves that a view holds it, so its visibility is checked too.
        const auto shown = driver.findByText(text);
        EXPECT_TRUE(shown && driver.isVisible(*shown)) << text;
    }
}

TEST_F(KRProfileListViewControllerTest, ATapActivatesAnotherProfileAndOnlyGoesBackForTheActiveOne) {
    // A profile with the id 0 is added, because 0 is treated differently by the two stored
    // settings.
    changeAccount([](standin::Account& account) {
        standin::Profile zero;
        zero.id = 0;
        zero.name = "Zero";
        account.profiles.push_back(zero);
    });
    struct Case {
        const char* name;
        std::int64_t lastViewed;
        std::int64_t widget;
    };
    // Each case activates a profile other than the one active before it. Zero is stored as 0 for
    // the last viewed profile but as -1 for the widget, while other ids are stored alike in both.
    // Favorites comes last so that it is the active one for the check after the loop.
    const Case cases[] = {{"North Sea Trip", 502, 502}, {"Zero", 0, -1}, {"Favorites", 501, 501}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 42 belongs to no profile here, so finding the expected id afterwards proves that the tap
        // wrote it.
        KRAPI::userDefaults()->setObject("lastProfileViewed", fnd::Value(42));
        const int reloads = menu_->reloads;
        openList();
        tapRow(c.name);
        const auto active = KRAPI::sharedKRAPI()->activeProfile();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->name(), c.name);
        EXPECT_EQ(stored("lastProfileViewed"), c.lastViewed);
        EXPECT_EQ(stored("widget_profile_id"), c.widget);
        EXPECT_EQ(menu_->reloads, reloads + 1);
        EXPECT_EQ(topScreen(), opener_);
    }

    // The active profile again: back, nothing stored, no rebuilt menu.
    KRAPI::userDefaults()->setObject("lastProfileViewed", fnd::Value(42));
    // The stored 42 now has the opposite role: it has to survive, since tapping the active profile
    // writes nothing.
    const int reloads = menu_->reloads;
    openList();
    tapRow("Favorites");
    EXPECT_EQ(topScreen(), opener_);
    EXPECT_EQ(stored("lastProfileViewed"), 42);
    EXPECT_EQ(menu_->reloads, reloads);
}

TEST_F(KRProfileListViewControllerTest, LeavingWithoutAnActiveProfileSendsTheOpenerTheDefaultProfile) {
    const auto opener = fnd::make<ProfileReplyOpener>();
    openList(opener);
    // The default profile is sent only while none is active, so this condition is confirmed before
    // the list is left.
    ASSERT_FALSE(KRAPI::sharedKRAPI()->activeProfile());

    // Covered by the editor, then popped by the back button: one reply each
    // (the second may come from the request cache).
    list_->showAddProfileView();
    ASSERT_TRUE(settle());
    // Opening the editor covers the list, and that alone counts as leaving it.
    EXPECT_EQ(opener->replies, 1);
    const auto sent = server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].hasQuery("profile_id")) << "no profile named";
    list_->profileViewController()->cancelProfile();
    ASSERT_TRUE(settle());
    // Coming back from the editor sends nothing, so the count stays at 1 until the list is left
    // again.
    EXPECT_EQ(opener->replies, 1);
    nav_->popViewController(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(opener->replies, 2);

    // With an active profile nothing is sent.
    const auto second = fnd::make<ProfileReplyOpener>();
    // Leaving by a tap makes the tapped profile active first, so this opener gets no default
    // reply.
    openList(second);
    tapRow("North Sea Trip");
    EXPECT_EQ(second->replies, 0);
}

// The profile the screens show is gone: they are told the master profile,
// not sent to ask for the deleted one again.
TEST_F(KRProfileListViewControllerTest, DeletingTheViewedProfileGivesTheOpenerTheMasterProfile) {
    const auto opener = fnd::make<ProfileReplyOpener>();
    openList(opener);
    // The profile is made the viewed one first, so that the deletion hits an id that is really
    // stored, here 502.
    tapRow("North Sea Trip");
    ASSERT_EQ(stored("lastProfileViewed"), 502);
    openList(opener);
    list_->showEditProfileView(listed("North Sea Trip"));
    ASSERT_TRUE(settle());
    const auto editor = list_->profileViewController();
    // The name field gives up the focus before a row of the editor's table is tapped.
    editor->nameCell()->textField()->resignFirstResponder();
    ASSERT_TRUE(settle());
    const int reloadsBefore = menu_->reloads;
    ui::Driver driver(window_);
    // The first row of the second section asks for the deletion, and the alert's first button
    // confirms it.
    ASSERT_TRUE(driver.tapRow(editor->tableView(), {1, 0}));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver.pressAlertButton(0));
    ASSERT_TRUE(settle());
    ASSERT_EQ(topScreen(), list_);
    // The settings fall back to 0 and -1, the same pair that the profile with the id 0 leaves
    // behind, so neither still points to 502.
    EXPECT_EQ(stored("lastProfileViewed"), 0);
    EXPECT_EQ(stored("widget_profile_id"), -1);
    EXPECT_GT(menu_->reloads, reloadsBefore) << "the menu's profile row names no deleted profile";

    // The requests made so far are dropped, so the ones read below were sent after the list was
    // popped.
    server().clearRecordedRequests();
    nav_->popViewController(false);
    ASSERT_TRUE(settle());
    const auto sent = server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile");
    ASSERT_FALSE(sent.empty());
    EXPECT_FALSE(sent.back().hasQuery("profile_id"));
    ASSERT_TRUE(opener->received);
    // The request names no profile, and the server answers it with the master profile, 501.
    EXPECT_EQ(opener->received->profileID(), 501u);
    EXPECT_EQ(opener->received->name(), "Favorites");
}

// The active profile renamed in the editor: back on the list, its back
// button (the opener's title) bears the new name, and so do the active
// profile and the side menu's row, though the active profile is a copy from
// before the list fetched its profiles again.
TEST_F(KRProfileListViewControllerTest, RenamingTheActiveProfileRenamesTheBackButtonAndTheMenuRow) {
    openList();
    tapRow("North Sea Trip");
    // The opener is given the active profile's name as its title, because the back button of the
    // list above it shows that title.
    opener_->setTitle("North Sea Trip");
    nav_->pushViewController(list_, false);
    ASSERT_TRUE(settle());
    ASSERT_EQ(nav_->navigationBar()->backItem()->title(), "North Sea Trip");

    list_->showEditProfileView(listed("North Sea Trip"));
    ASSERT_TRUE(settle());
    const auto editor = list_->profileViewController();
    // The text is set directly instead of typed, and the focus is given up before saveProfile is
    // called.
    editor->nameCell()->textField()->setText("Baltic Trip");
    editor->nameCell()->textField()->resignFirstResponder();
    const int reloadsBefore = menu_->reloads;
    editor->saveProfile();
    ASSERT_TRUE(settle());
    ASSERT_EQ(topScreen(), list_);
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"Favorites", "Baltic Trip"}));

    EXPECT_EQ(nav_->navigationBar()->backItem()->title(), "Baltic Trip");
    const auto active = KRAPI::sharedKRAPI()->activeProfile();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->name(), "Baltic Trip");
    // The count is compared as greater and not as one more, so the number of rebuilds during a
    // rename is left open.
    EXPECT_GT(menu_->reloads, reloadsBefore);
}

// A successful reply without a list of profiles is a broken answer: it is
// reported, and the list shows no profiles rather than stale ones.
TEST_F(KRProfileListViewControllerTest, AReplyWithoutAProfileListIsReportedAndEmptiesTheList) {
    openList();
    ASSERT_FALSE(listedNames().empty());
    // The number of reports so far is kept, because only the one added by the broken reply
    // matters.
    const std::size_t reported = assertionsFrom("KRProfileListViewController.cpp");
    // The status code of 0 makes this a success, so the missing list is the only thing wrong with
    // it.
    server().setReply("/krengine/rest/profile/getProfiles",
                      standin::Reply{200, R"({"status": {"status_code": 0, "status_message": "OK"}})"});
    // Without this the reload could be answered from the request cache and the new reply would not
    // be seen.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    // Back on the list from a page it opened: the profiles load again.
    nav_->pushViewController(fnd::make<ui::ViewController>(), false);
    nav_->popViewController(false);
    ASSERT_TRUE(settle());
    ASSERT_EQ(topScreen(), list_);
    EXPECT_EQ(assertionsFrom("KRProfileListViewController.cpp"), reported + 1);
    EXPECT_TRUE(listedNames().empty());
}

// Profiles that could not be loaded are no empty list: the rows shown stay,
// the list says so, and Retry loads them again.
TEST_F(KRProfileListViewControllerTest, AFailedLoadKeepsTheRowsSaysSoAndRetryLoadsThem) {
    constexpr const char* kProfilesPath = "/krengine/rest/profile/getProfiles";
    openList();
    const auto shown = listedNames();
    ASSERT_FALSE(shown.empty());
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    // A load can fail in the transport, by its HTTP status or by its body. The third body does
    // hold an empty list of profiles, but without a status it is no success and must not empty the
    // rows.
    const Case cases[] = {
        {"HTTP 500", standin::Fault{.httpStatus = 500}},
        {"dropped connection", standin::Fault{.dropConnection = true}},
        {"no status", standin::Fault{.setBody = R"({"profiles": []})"}},
        {"an error status",
         standin::Fault{.setBody = R"({"status": {"status_code": 11, "status_message": "x"}})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().injectFault(kProfilesPath, c.fault);
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        // Covering and uncovering the list makes it load again, this time into the fault.
        nav_->pushViewController(fnd::make<ui::ViewController>(), false);
        nav_->popViewController(false);
        ASSERT_TRUE(settle());
        ASSERT_EQ(topScreen(), list_);
        EXPECT_EQ(listedNames(), shown);
        ui::Driver driver(window_);
        // The message is searched for after a layout pass, so that views added by the failed load
        // are in place.
        driver.layout();
        ASSERT_TRUE(driver.findByText("Your profiles could not be loaded."));

        // The fault is lifted before Retry, so the tap can succeed. The requests are counted after
        // the failed load, so one more means that Retry sent exactly one.
        server().clearFaults();
        const auto loads = server().recordedRequests(kProfilesPath).size();
        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(settle());
        EXPECT_EQ(server().recordedRequests(kProfilesPath).size(), loads + 1);
        driver.layout();
        EXPECT_FALSE(driver.findByText("Your profiles could not be loaded."));
        // The rows are the same after the failure and after the Retry, and the next case starts
        // from that state.
        EXPECT_EQ(listedNames(), shown);
    }
}

TEST_F(KRProfileListViewControllerTest, AFailedFetchKeepsTheRowsAndTheDetailButtonEditsItsProfile) {
    openList();
    const auto shown = listedNames();
    ASSERT_EQ(shown, (std::vector<std::string>{"Favorites", "North Sea Trip"}));

    // The detail button of the second row opens the editor on its profile.
    const auto cell =
        std::dynamic_pointer_cast<KRProfileTableCell>(list_->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    ui::Driver driver(window_);
    ASSERT_TRUE(driver.tap(cell->detailButton()));
    ASSERT_TRUE(settle());
    const auto editor = list_->profileViewController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(topScreen(), editor);
    // The editor has to hold the profile of the tapped row, here "North Sea Trip", and not that of
    // the first row.
    EXPECT_EQ(editor->profile(), cell->profile());

    // The fault is set while the editor still covers the list, before cancelProfile brings the
    // list back.
    server().injectFault("/krengine/rest/profile/getProfiles", standin::Fault{.dropConnection = true});
    editor->cancelProfile();
    ASSERT_TRUE(settle());
    EXPECT_EQ(topScreen(), list_);
    EXPECT_EQ(listedNames(), shown);
    // No progress display may stay behind once the list is back and settled.
    EXPECT_NE(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Progress);
    // The list keeps its editor after it closes, so profileViewController still returns the same
    // object.
    EXPECT_EQ(list_->profileViewController(), editor) << "one editor for the list's life";
}

} // namespace profile_list_test
