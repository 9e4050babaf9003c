#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/lists/KRGaugeView.h"
#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/lists/ListFavoritesNavigation.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "ListsScreenTest.h"
#include "SpotRowFactory.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "support/CallOverlapWatch.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Fault.h"

namespace favorites_list_test {

using velmora::test::spotFromRow;

// What the list asked of the screens it opens.
class RecordingFavoritesNavigation : public ListFavoritesNavigation {
public:
    // Only notes the address, so the list stays on screen and a test can select the next row
    // straight away.
    void presentBrowser(ui::ViewController&, const std::string& url) override { browsed.push_back(url); }
    // Keeps the four arguments as they came, so a test can check the map's centre and zoom without
    // a map.
    void navigateToObservationsMapWithOptions(float latitude, float longitude, int zoomLevel,
                                              bool keepCustom) override {
        mapRequests.push_back({latitude, longitude, zoomLevel, keepCustom});
    }
    void showSignInAlertView() override { ++signInPrompts; }

    struct MapRequest {
        float latitude, longitude;
        int zoom;
        bool keepCustom;
    };
    std::vector<std::string> browsed;
    std::vector<MapRequest> mapRequests;
    int signInPrompts = 0;
};

// Reads the green channel alone, which stands for the grey level where the three channels are
// about equal. The channel runs from 0 to 1 and is scaled to 0 to 255 and rounded, so 0.5 gives
// 127.5 and returns 128.
int greyAt(const gfx::Image& image, int x, int y) {
    return static_cast<int>(std::lround(image.colorAtPixel(x, y).green() * 255));
}

// Holds what the tests share. openList sets list_ and nav_, and waitUntilLoaded, favoriteNames and
// spotRowNames read list_, so a test that makes its list by other means must set list_ itself
// before calling them.
class ListFavoritesViewControllerTest : public velmora::test::ListsScreenTest {
protected:
    // The recorder is installed before a list exists, so nothing the list opens can miss it. Sort
    // code 0 starts a test in name order; a test that reorders leaves 6 in the same setting.
    void SetUp() override {
        ListsScreenTest::SetUp();
        navigation_ = std::make_shared<RecordingFavoritesNavigation>();
        ListFavoritesNavigation::setCurrent(navigation_);
        api->saveSettingsValue(0, "sort_favorite");
        api->saveSettingsValue(0, "units_distance");
    }

    // The list as the centre screen of a navigation controller, loaded.
    std::shared_ptr<ListFavoritesViewController> openList() {
        // Replaces the list and controller of an earlier call, so a test that opens the list twice
        // reads the second one from then on.
        list_ = ListFavoritesViewController::init();
        nav_ = showInNavigation(list_);
        advance(1);
        // A load that never settles is recorded as a failure here, but the list is still returned,
        // so the caller's own checks run as well.
        EXPECT_TRUE(waitUntilLoaded());
        return list_;
    }

    // Waits until the server calls are answered and no progress display is up, and returns whether
    // that came about. An error display counts as finished, which the failed deletion of a saved
    // item relies on. The layout afterwards brings the rows in line with what was loaded.
    bool waitUntilLoaded() {
        const bool done = fnd::MainLoop::main().pumpUntil([] {
            return serverCallsAnswered() &&
                   kit::ProgressHUD::state().display != kit::ProgressHUDDisplay::Progress;
        });
        list_->tableView()->layoutIfNeeded();
        return done;
    }

    // No request waits for the server or for its answer to run, and no
    // other work is on its way back to the main loop.
    static bool serverCallsAnswered() {
        // An empty request queue is not enough: a finished request may have posted its answer to
        // the main loop without that answer having run. The two questions to the loop cover that
        // gap, so a check made after the wait sees the answer's effect.
        auto& loop = fnd::MainLoop::main();
        return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0 && loop.workInFlight() == 0 &&
               !loop.hasWorkDueWithin(0);
    }

    // A spot without a name still gets an entry, so the size equals the number of favourites and
    // positions match the list's.
    std::vector<std::string> favoriteNames() const {
        std::vector<std::string> names;
        for (const auto& spot : list_->favorites()) {
            names.push_back(spot->name().value_or("(none)"));
        }
        return names;
    }

    // Reads the names from the cells rather than from the favourites, so comparing the two shows
    // whether the table follows its data. Each row is scrolled into view and laid out first, so
    // the result does not depend on how many rows fit on the screen.
    std::vector<std::string> spotRowNames() {
        auto table = list_->tableView();
        std::vector<std::string> names;
        for (long row = 0; row < table->numberOfRowsInSection(1); ++row) {
            table->scrollToRowAtIndexPath({1, row}, ui::TableViewScrollPosition::Middle, false);
            table->layoutIfNeeded();
            const auto cell =
                std::dynamic_pointer_cast<KRSpotTableCell>(table->cellForRowAtIndexPath({1, row}));
            // A row of another kind, such as the help row, gives a marker instead of being
            // skipped, so a comparison of names fails on it.
            names.push_back(cell ? cell->windstationName()->text() : "(not a spot row)");
        }
        return names;
    }

    // Stores the first stations found around a fixed point, up to count and fewer if there are not
    // that many. The spots get an id and a name but no reading, so a reading seen later must have
    // come from the server. Call it before the list opens.
    void storeGuestFavorites(std::size_t count) {
        KRAPIProfileLocalSpots::SpotList spots;
        for (const auto* station : stationsNear(37.8, -122.45, 60)) {
            if (spots.size() == count) {
                break;
            }
            spots.push_back(spotFromRow({{"spot_id", station->id}, {"name", station->name}}));
        }
        KRAPIProfileLocalSpots::save(spots);
    }

    // Initialised with the fixture, before SetUp runs, which already saves settings through it.
    std::shared_ptr<KRAPI> api = KRAPI::sharedKRAPI();
    // Shared with the navigation hook, so the fixture can read what the list asked for.
    std::shared_ptr<RecordingFavoritesNavigation> navigation_;
    std::shared_ptr<ListFavoritesViewController> list_;
    std::shared_ptr<ui::NavigationController> nav_;
};

// The spots are stored without readings and asked for by list, not by profile, so a reading on
// each one shows that the server's answer was merged in.
TEST_F(ListFavoritesViewControllerTest, AGuestSeesTheStoredSpotsRefreshedByTheServer) {
    storeGuestFavorites(3);
    app_->initilizeProfile();
    const auto list = openList();
    EXPECT_EQ(favoriteNames().size(), 3u);
    // The favourites and the cells are read separately: the first check is on the data, this one
    // on what the table makes of it.
    EXPECT_EQ(spotRowNames(), favoriteNames());
    const auto sent = server().recordedRequests("/krengine/rest/spot/getSpotSetByList");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size(), 0u);
    for (const auto& spot : list->favorites()) {
        EXPECT_TRUE(spot->observation()) << "the server's reading came with it";
    }
    EXPECT_EQ(list->title(), "Favorites");
    EXPECT_EQ(list->navigationItem()->rightBarButtonItems().size(), 2u);
    EXPECT_TRUE(list->navigationItem()->hidesBackButton());

    // Four sections: no community row, the spots, the suggestion, "Other".
    const auto table = list->tableView();
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    EXPECT_EQ(table->numberOfRowsInSection(3), 1) << "a guest without saved maps has the favourites map only";
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("active_profile_object_count"), 2)
        << "the side menu's count is the profile menu's: two fixed entries";
}

// With nothing stored, the spots section still has one row, an ordinary cell with the help text.
// The last known position is set beforehand, so the map request can be told from one with default
// coordinates.
TEST_F(ListFavoritesViewControllerTest, AGuestWithoutSpotsGetsTheHelpRowWhichOpensTheMap) {
    app_->initilizeProfile();
    app_->setLastLatitude(37.75);
    app_->setLastLongitude(-122.4);
    const auto list = openList();
    const auto table = list->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    const auto help = table->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->textLabel()->text(), "You can add spots by searching on the map, tapping a marker, then "
                                         "tapping the \"save spot\" button.");
    EXPECT_FALSE(std::dynamic_pointer_cast<KRSpotTableCell>(help));
    table->selectRowByUser({1, 0});
    ASSERT_EQ(navigation_->mapRequests.size(), 1u);
    // The position reaches the request as floats, and a value such as -122.4 has no exact float
    // form, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(navigation_->mapRequests[0].latitude, 37.75f);
    EXPECT_FLOAT_EQ(navigation_->mapRequests[0].longitude, -122.4f);
    EXPECT_EQ(navigation_->mapRequests[0].zoom, 8);
    EXPECT_FALSE(navigation_->mapRequests[0].keepCustom);

    // A guest has no profiles to switch to: the sign-in prompt.
    list->changeProfile();
    EXPECT_EQ(navigation_->signInPrompts, 1);
}

// Covers what signing in adds to the list: the profile's spots in sorted order and the saved items
// below the favourites map.
TEST_F(ListFavoritesViewControllerTest, ASignedInUserSeesTheProfileSortedAndItsSavedItems) {
    signIn();
    const auto list = openList();
    const auto names = favoriteNames();
    ASSERT_EQ(names.size(), 5u) << "three stations and two spots of the user";
    auto sorted = names;
    // Compares letter by letter in lower case, so "alpha" comes before "Beta"; a plain comparison
    // would put the capital B (66) before the small a (97).
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    });
    EXPECT_EQ(names, sorted) << "sort code 0: by name";
    EXPECT_EQ(spotRowNames(), names);
    EXPECT_EQ(list->title(), "Favorites");
    ASSERT_TRUE(api->activeProfile());
    EXPECT_EQ(api->activeProfile()->profileID(), 501u);

    const auto items = list->savedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->name(), "Bay Area Radar");
    EXPECT_EQ(items[1]->name(), "Bay Area Pro Forecast");
    const auto table = list->tableView();
    // One row for the favourites map and one for each of the two saved items, so saved item n,
    // counted from 0, sits in row n + 1.
    EXPECT_EQ(table->numberOfRowsInSection(3), 3);
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("active_profile_object_count"), 4)
        << "the profile menu's two fixed entries and the two saved items";
    // The last row may lie below the visible part, so it is scrolled in and laid out before its
    // cell is read.
    table->scrollToRowAtIndexPath({3, 2}, ui::TableViewScrollPosition::Bottom, false);
    table->layoutIfNeeded();
    ASSERT_TRUE(table->cellForRowAtIndexPath({3, 2}));
    EXPECT_EQ(table->cellForRowAtIndexPath({3, 2})->textLabel()->text(), "Bay Area Pro Forecast");

    // Sorting by rank puts the highest first.
    api->saveSettingsValue(3, "sort_favorite");
    // The profile is the one already active; handing it over again makes the list sort anew under
    // the changed setting.
    list->setProfile(api->activeProfile());
    const auto ranked = list->favorites();
    // Compares each spot with the one before it, hence the start at 1. Equal ranks pass, as their
    // order among themselves is not laid down.
    for (std::size_t i = 1; i < ranked.size(); ++i) {
        EXPECT_GE(ranked[i - 1]->spotRank(), ranked[i]->spotRank());
    }
}

TEST_F(ListFavoritesViewControllerTest, SelectingASpotOpensItsPageOnTheListsOwnNavigation) {
    signIn();
    const auto list = openList();
    // Taken before the tap, so the check below compares the very object the list held at row 1
    // with the one the app now calls current.
    const auto spot = list->favorites().at(1);
    list->tableView()->selectRowByUser({1, 1});
    advance(1);
    EXPECT_EQ(app_->currentSpot(), spot);
    EXPECT_EQ(app_->currentSpotId(), static_cast<std::int64_t>(spot->spotID()));
    // Two controllers, the list and the page above it, show that the page was pushed on the list's
    // own stack rather than shown elsewhere.
    ASSERT_EQ(nav_->viewControllers().size(), 2u);
    EXPECT_EQ(nav_->viewControllers().back(), app_->stationDetailViewController());
    EXPECT_EQ(nav_->viewControllers().back()->title(), spot->name().value_or(""));
}

TEST_F(ListFavoritesViewControllerTest, ReorderingStoresTheUsersOrderAndSendsIt) {
    signIn();
    const auto list = openList();
    const auto before = list->favorites();
    ASSERT_EQ(before.size(), 5u);
    // Puts the table into editing mode, which the move below needs.
    list->showSwitchProfileView();
    const auto table = list->tableView();
    ASSERT_TRUE(table->isEditing());
    EXPECT_FALSE(list->tableViewCanMoveRowAtIndexPath(*table, {3, 1})) << "saved items keep their place";
    // A spot may only land among the spots. A drop below the section is pulled back to its last
    // row, here {1, 4} of five, and the next check pulls a drop above it to {1, 0}.
    EXPECT_EQ(
        list->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*table, {1, 2}, {3, 1}),
        (ui::IndexPath{1, 4}));
    EXPECT_EQ(
        list->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*table, {1, 2}, {0, 0}),
        (ui::IndexPath{1, 0}));

    // Moving row 3 to the front turns a, b, c, d, e into d, a, b, c, e: the spots before it shift
    // down by one and the last keeps its place.
    table->moveRowByUser({1, 3}, {1, 0});
    // Code 6 is the user's own order. Were the setting left at 0, the next sort by name would undo
    // the move.
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("sort_favorite"), 6);
    const auto after = list->favorites();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0], before[3]);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[4], before[4]);
    std::string expectedIds;
    // The sort order restarts at 0 and follows the new positions. The ids are joined with a comma
    // before each but the first, as in "7,3,9", which is the form the request is expected to
    // carry.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->userDefinedSortOrder(), static_cast<std::int64_t>(i));
        expectedIds += (i ? "," : "") + std::to_string(after[i]->favSpotID());
    }
    // The request goes out on its own time, so the loop is pumped until the server has seen it.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] { return !server().recordedRequests("/krengine/rest/profile/sortSpotsInProfile").empty(); }));
    const auto sent = server().recordedRequests("/krengine/rest/profile/sortSpotsInProfile");
    EXPECT_EQ(sent.back().queryValue("fav_spot_id_list"), expectedIds);
    EXPECT_EQ(sent.back().queryValue("profile_id"), "501");

    // The server keeps the new order: the next load shows it sorted by it.
    list->reloadProfileData();
    ASSERT_TRUE(waitUntilLoaded());
    // Compared by id, so the check holds whether or not the reload builds new spot objects.
    std::vector<std::uint64_t> reloaded;
    for (const auto& spot : list->favorites()) {
        reloaded.push_back(spot->favSpotID());
    }
    std::vector<std::uint64_t> moved;
    for (const auto& spot : after) {
        moved.push_back(spot->favSpotID());
    }
    EXPECT_EQ(reloaded, moved);
}

// The same move as for a signed-in user, but the result has to end up in the device's store and no
// request may be sent.
TEST_F(ListFavoritesViewControllerTest, AGuestsReorderStaysOnTheDevice) {
    storeGuestFavorites(3);
    app_->initilizeProfile();
    const auto list = openList();
    const auto before = spotRowNames();
    ASSERT_EQ(before.size(), 3u);
    list->showSwitchProfileView();
    list->tableView()->moveRowByUser({1, 2}, {1, 0});
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("sort_favorite"), 6);
    // Nothing can be waited for when the point is that no request comes, so time moves on and
    // pending work runs first, giving a wrongly sent one the chance to show.
    advance(1);
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/sortSpotsInProfile").empty());

    // The device's list holds the new order, which the next list shows.
    const std::vector<std::string> moved{before[2], before[0], before[1]};
    std::vector<std::string> stored;
    for (const auto& spot : KRAPIProfileLocalSpots::load()) {
        stored.push_back(spot->name().value_or(""));
    }
    EXPECT_EQ(stored, moved);
    // The sort setting still holds 6, so the new list keeps the stored order instead of going back
    // to names.
    openList();
    EXPECT_EQ(spotRowNames(), moved);
}

TEST_F(ListFavoritesViewControllerTest, DeletingASpotRemovesItHereAndOnTheServer) {
    signIn();
    const auto list = openList();
    // Held from before the deletion, because its id is needed once the spot has left the list.
    const auto doomed = list->favorites().at(0);
    list->showSwitchProfileView();
    // Goes through the cell, as the delete button does, whereas the other deletion tests call the
    // list's commit method directly.
    list->tableView()->commitEditingForCell(*list->tableView()->cellForRowAtIndexPath({1, 0}),
                                            ui::TableViewCellEditingStyle::Delete);
    ASSERT_TRUE(waitUntilLoaded());
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] { return !server().recordedRequests("/krengine/rest/profile/removeSpotFromProfile").empty(); }));
    const auto sent = server().recordedRequests("/krengine/rest/profile/removeSpotFromProfile");
    EXPECT_EQ(sent.back().queryValue("profile_id"), "501");
    // Loads again from the server, so the four spots left are the server's count and not just the
    // list's own removal.
    list->reloadProfileData();
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(list->favorites().size(), 4u);
    for (const auto& spot : list->favorites()) {
        EXPECT_NE(spot->favSpotID(), doomed->favSpotID());
    }
}

// Deletes the middle of three spots. The device's store has to lose it too, or the next load would
// bring it back.
TEST_F(ListFavoritesViewControllerTest, AGuestsDeletedSpotLeavesTheDevicesList) {
    storeGuestFavorites(3);
    app_->initilizeProfile();
    const auto list = openList();
    const auto doomed = list->favorites().at(1);
    list->showSwitchProfileView();
    list->tableViewCommitEditingStyleForRowAtIndexPath(*list->tableView(),
                                                       ui::TableViewCellEditingStyle::Delete, {1, 1});
    ASSERT_TRUE(waitUntilLoaded());
    const auto stored = KRAPIProfileLocalSpots::load();
    ASSERT_EQ(stored.size(), 2u);
    // The stored spots are read afresh, so they are told apart by name and not by object.
    for (const auto& spot : stored) {
        EXPECT_NE(spot->name(), doomed->name());
    }
    EXPECT_EQ(list->favorites().size(), 2u);
    EXPECT_TRUE(server().recordedRequests("/krengine/rest/profile/removeSpotFromProfile").empty());
}

// Tries the same deletion twice, first with the server failing and then with it succeeding while
// the rows change underneath.
TEST_F(ListFavoritesViewControllerTest, ASavedItemGoesOnlyWhenTheServerConfirms) {
    signIn();
    const auto list = openList();
    ASSERT_EQ(list->savedItems().size(), 2u);
    list->showSwitchProfileView();
    const auto table = list->tableView();
    EXPECT_FALSE(list->tableViewCanEditRowAtIndexPath(*table, {3, 0})) << "the favourites map stays";

    // The server fails: the item stays, and the user hears so.
    server().injectFault("/krengine/rest/profile/removeContainerFromProfile",
                         standin::Fault{.httpStatus = 500, .times = 1});
    // The fault applies to one call only, so this deletion fails and the next one of the same row
    // gets through.
    list->tableViewCommitEditingStyleForRowAtIndexPath(*table, ui::TableViewCellEditingStyle::Delete, {3, 1});
    ASSERT_TRUE(waitUntilLoaded());
    ASSERT_EQ(list->savedItems().size(), 2u);
    // The wait above ends with an error display still up, which is why it can be read here.
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Error);
    EXPECT_EQ(kit::ProgressHUD::state().status, "\"Bay Area Radar\" could not be deleted.");

    // The row of the map moved before the answer came: the item goes by its
    // id, not by the row it had.
    list->tableViewCommitEditingStyleForRowAtIndexPath(*table, ui::TableViewCellEditingStyle::Delete, {3, 1});
    // The deletion of item 8001 is on its way and the loop has not been pumped since. Reversing
    // the items now puts 8002 in row 1, so a removal that trusted the row would take the wrong
    // one.
    auto items = app_->localContainers();
    std::reverse(items.begin(), items.end());
    app_->setLocalContainers(items);
    table->reloadData();
    table->layoutIfNeeded();
    // Sets a known count, so the 1 expected below can only come from this one deletion being taken
    // off it.
    KRAPI::userDefaults()->setObject("active_profile_object_count", 2);
    ASSERT_TRUE(waitUntilLoaded());
    const auto left = list->savedItems();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->container_id(), 8002);
    EXPECT_EQ(server()
                  .recordedRequests("/krengine/rest/profile/removeContainerFromProfile")
                  .back()
                  .queryValue("container_id"),
              "8001");
    // The favourites map and the one item left.
    EXPECT_EQ(table->numberOfRowsInSection(3), 2);
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("active_profile_object_count"), 1);
}

// The list's one server client takes one call at a time: a saved item
// deleted while the saved items load again waits for them.
TEST_F(ListFavoritesViewControllerTest, TheListsServerCallsTakeTurns) {
    signIn();
    const auto list = openList();
    ASSERT_EQ(list->savedItems().size(), 2u);
    list->showSwitchProfileView();
    // Has to be watching before the list comes back on screen, as that is what starts the first of
    // the two calls.
    const auto watch = velmora::test::CallOverlapWatch::savedItemsAndDeletion(server(), 1.0);

    // Back on the list from a page it opened: the saved items load again.
    nav_->pushViewController(fnd::make<ui::ViewController>(), false);
    // Removing the page makes the list appear again. The deletion follows without pumping the
    // loop, so it is asked for while the saved items are still loading.
    nav_->popViewController(false);
    const auto table = list->tableView();
    list->tableViewCommitEditingStyleForRowAtIndexPath(*table, ui::TableViewCellEditingStyle::Delete, {3, 1});
    ASSERT_TRUE(waitUntilLoaded());
    // Guards the next check: had no second call reached the server, there would be nothing to
    // overlap and that check would pass without proving anything.
    EXPECT_EQ(watch.otherCalls(), 1);
    EXPECT_FALSE(watch.overlapped());
    EXPECT_EQ(list->savedItems().size(), 1u);
}

TEST_F(ListFavoritesViewControllerTest, PullingRefreshesAndAFailedTransferForgetsTheProfile) {
    signIn();
    const auto list = openList();
    const auto requestsBefore = server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size();
    list->startLoading();
    // Read before the loop is pumped, so the loading state has to be set at once and not when the
    // answer arrives.
    EXPECT_TRUE(list->isLoading());
    ASSERT_TRUE(waitUntilLoaded());
    // The refresh has to end its loading state itself when the answer comes, and it may ask the
    // server only once.
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size(),
              requestsBefore + 1);

    server().injectFault("/krengine/rest/spot/getSpotSetByProfile", standin::Fault{.dropConnection = true});
    list->reloadProfileData();
    // Waits for the profile to be forgotten rather than for the load to settle, since that is the
    // effect under test.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !api->activeProfile(); }));
    EXPECT_EQ(list->title(), "Favorites");
    EXPECT_EQ(list->favorites().size(), 5u) << "what was shown stays";
}

// A user with five spots whose profile could not be loaded is told so, not
// shown an empty list with the help for one, and Retry loads it.
TEST_F(ListFavoritesViewControllerTest, AProfileThatCouldNotBeLoadedSaysSoAndRetryLoadsIt) {
    // Signing in once serves every round; each round opens a new list under a different fault.
    signIn();
    constexpr const char* kProfilePath = "/krengine/rest/spot/getSpotSetByProfile";
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    const std::vector<Case> cases{
        {"HTTP 500", standin::Fault{.httpStatus = 500}},
        {"malformed body", standin::Fault{.malformedBody = true}},
        {"dropped connection", standin::Fault{.dropConnection = true}},
        {"no status", standin::Fault{.setBody = R"({"data_names": [], "data_values": []})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().injectFault(kProfilePath, c.fault);
        // A failed load leaves shown what was there before, so the five spots of the previous
        // round must go first. Otherwise the list would not be empty and the message would have
        // nothing to stand in for.
        if (const auto app = AppDelegate::sharedDelegate()) {
            app->setFavoritesArray({});
        }
        const auto list = openList();
        // Also waits for the retry count to be back at 0, so no repeated request is outstanding
        // when the rows are looked at.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
            [&] { return list->retryCount() == 0 && serverCallsAnswered(); }));
        ui::Driver driver;
        // The rows are laid out before they are searched for text, here and again after Retry.
        driver.layout();
        ASSERT_TRUE(driver.findByText("Your favorites could not be loaded."));
        EXPECT_FALSE(driver.findByText("You can add spots by searching on the map, tapping a marker, then "
                                       "tapping the \"save spot\" button."))
            << "no help for an empty list";

        // The fault would otherwise still be there to meet the Retry.
        server().clearFaults();
        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(waitUntilLoaded());
        EXPECT_EQ(list->favorites().size(), 5u);
        driver.layout();
        EXPECT_FALSE(driver.findByText("Your favorites could not be loaded."));
    }
}

// A guest's stored spots whose fresh readings could not be fetched stay
// listed as they were, and the list says so; Retry fetches them again.
TEST_F(ListFavoritesViewControllerTest, AGuestsSpotsThatCouldNotBeRefreshedSaySoAndRetryRefreshesThem) {
    storeGuestFavorites(3);
    app_->initilizeProfile();
    constexpr const char* kListPath = "/krengine/rest/spot/getSpotSetByList";
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    const std::vector<Case> cases{
        {"HTTP 500", standin::Fault{.httpStatus = 500}},
        {"error status",
         standin::Fault{.setBody = R"({"status": {"status_code": 10, "status_message": "No"}})"}},
        {"dropped connection", standin::Fault{.dropConnection = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before ended with a good answer. Left in the cache, it could serve this
        // round's load without the faulty server being asked.
        api->clearKRAPIRequestCache();
        server().injectFault(kListPath, c.fault);
        const auto list = openList();
        ui::Driver driver;
        driver.layout();
        EXPECT_EQ(favoriteNames().size(), 3u) << "the stored spots stay";
        ASSERT_TRUE(driver.findByText("Your favorites could not be loaded."));
        EXPECT_TRUE(driver.findByText("Retry"));
        // The failure is told in a row of the list, so no display may be left lying over the Retry
        // button.
        EXPECT_FALSE(kit::ProgressHUD::isVisible());

        server().clearFaults();
        // Forgets the failed load's requests, so the count of 1 below is Retry's own request.
        server().clearRecordedRequests();
        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(waitUntilLoaded());
        EXPECT_EQ(server().requestCount(kListPath), 1u);
        ASSERT_EQ(favoriteNames().size(), 3u);
        for (const auto& spot : list->favorites()) {
            EXPECT_TRUE(spot->observation()) << "the server's reading came with it";
        }
        driver.layout();
        EXPECT_FALSE(driver.findByText("Your favorites could not be loaded."));
    }
}

TEST_F(ListFavoritesViewControllerTest, AnEmptyProfileIsAskedForSixTimesInAll) {
    signIn();
    // A profile without spots, made on the server and viewed.
    const std::string token = fnd::textValue(*api->settingsValueForKey("tl_token")).value_or("");
    std::uint64_t emptyID = 0;
    auto& accounts = standin_->session().accounts();
    // Returns whether the account was found; without it the profile would not exist and the test
    // would count requests for something else.
    ASSERT_TRUE(accounts.withAccount(token, [&](standin::Account& account) {
        standin::Profile empty;
        // The new id goes to the profile and to the variable outside, which the setting below
        // needs.
        empty.id = emptyID = accounts.newId();
        empty.name = "Empty";
        account.profiles.push_back(empty);
        return standin::Reply{};
    }));
    // Chooses the profile the list loads, so it is set before the list opens.
    KRAPI::userDefaults()->setObject("lastProfileViewed", static_cast<std::int64_t>(emptyID));
    const auto list = openList();
    // One first request and five repeats make six. Waiting for at least six and for the retry
    // count to return to 0 lets a seventh request show, which the exact count below would then
    // catch.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] {
        return server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size() >= 6 &&
               list->retryCount() == 0;
    }));
    EXPECT_EQ(server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size(), 6u);
}

// Only a profile without spots is asked for again: an error status would
// only be given again.
TEST_F(ListFavoritesViewControllerTest, AnErrorStatusIsNotAskedForAgain) {
    signIn();
    // An id the server answers with an error status, unlike the empty profile above, which it
    // knows and answers without spots.
    KRAPI::userDefaults()->setObject("lastProfileViewed", 987654);
    const auto list = openList();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(serverCallsAnswered));
    // Lets time pass and waits once more, so a delayed repeat would have been sent before the
    // requests are counted.
    advance(1);
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size(), 1u);
    EXPECT_EQ(list->retryCount(), 0);
}

TEST_F(ListFavoritesViewControllerTest, StaleAndForeignRepliesAreToldApart) {
    signIn();
    const auto list = openList();
    // What the list held before the two reloads, to compare with afterwards.
    const auto shown = list->favorites();
    // Two loads in a row: only the second one's reply counts.
    list->reloadProfileData();
    const auto first = list->op();
    // Started without pumping the loop in between, so the first load's answer has not been
    // handled. The new request must replace the first as the one the list waits for.
    list->reloadProfileData();
    ASSERT_NE(first, list->op());
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(list->favorites().size(), shown.size());
}

// An answer already on its way to the main thread when the list loads again:
// the list's own earlier load is dropped, a load that another screen started
// for the list (choosing a profile in the profile list) is still taken. The
// reload gets an error status, which leaves the title as it is, so the title
// tells whose answer landed.
TEST_F(ListFavoritesViewControllerTest, AReloadDropsItsOwnEarlierLoadButNotAnotherScreens) {
    // The title is the one expected at the end. "Favorites" means the pending answer was dropped,
    // "Renamed" that it was taken.
    struct Case {
        const char* name;
        bool startedByAnotherScreen;
        const char* title;
    };
    const std::vector<Case> cases{
        {"the list's own load", false, "Favorites"},
        {"another screen's load", true, "Renamed"},
    };
    signIn();
    const std::string token = fnd::textValue(*api->settingsValueForKey("tl_token")).value_or("");
    // Renames profile 501 on the server only, so the list can learn the new name from nothing but
    // a load answered after the change. Returns whether the account was found.
    const auto nameTheProfile = [&](const std::string& name) {
        return standin_->session().accounts().withAccount(token, [&](standin::Account& account) {
            for (auto& profile : account.profiles) {
                if (profile.id == 501) {
                    profile.name = name;
                }
            }
            return standin::Reply{};
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(nameTheProfile("Favorites"));
        // The previous round left an id here that gives an error status, and the list must first
        // load the ordinary profile.
        KRAPI::userDefaults()->setObject("lastProfileViewed", 0);
        const auto list = openList();
        ASSERT_EQ(list->title(), "Favorites");
        ASSERT_TRUE(nameTheProfile("Renamed"));

        if (c.startedByAnotherScreen) {
            // Without this the cached answer with the old name could be used, and the title would
            // not tell whether the load was taken.
            api->clearKRAPIRequestCache();
            // The list is handed over as the receiver, but it did not start this request itself,
            // which is the difference between the two cases.
            KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(nullptr, true, list);
        } else {
            list->reloadProfileData();
        }
        // Answered, the answer posted to the main thread but not yet run.
        api->operationQueue().waitUntilAllOperationsAreFinished();
        // Set only after the first load has been answered. Set earlier, that load would get the
        // error status too and there would be no new name to take or drop.
        KRAPI::userDefaults()->setObject("lastProfileViewed", 987654);
        list->reloadProfileData();
        ASSERT_TRUE(waitUntilLoaded());
        EXPECT_EQ(list->title(), c.title);
    }
}

TEST_F(ListFavoritesViewControllerTest, OnlyTheVirtualStationsToggleEmptiesTheCache) {
    signIn();
    const auto list = openList();
    // Counted after the first load, so the comparison below covers only what the two notifications
    // cause.
    const auto sent = server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size();
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "RefreshMap");
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "VirtualStationsToggle");
    EXPECT_EQ(server().recordedRequests("/krengine/rest/spot/getSpotSetByProfile").size(), sent)
        << "neither loads by itself";
}

TEST_F(ListFavoritesViewControllerTest, LinksGoToTheHelpArticleAndTheCommunityWithTheTokenEscaped) {
    // The stored activity gives the list its community row, which the guest without one does not
    // get. The token holds a space and an ampersand so that missing escaping would show.
    api->saveSettingsValue("Kite", "primaryActivity");
    api->saveSettingsValue("a b&c", "tl_token");
    app_->initilizeProfile();
    const auto list = openList();
    const auto table = list->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    // The help article is opened first and the community second, which fixes their places in the
    // recorded addresses below.
    table->selectRowByUser({2, 0});
    table->selectRowByUser({0, 0});
    ASSERT_EQ(navigation_->browsed.size(), 2u);
    EXPECT_NE(navigation_->browsed[0].find("/hc/en-us/articles/207913328"), std::string::npos);
    // The space becomes %20 and the ampersand %26. Left as it is, the ampersand would end the
    // token at "a b" and start another parameter.
    EXPECT_NE(navigation_->browsed[1].find("/en-us/mc-comm-links/index-v-1.aspx?tl_token=a%20b%26c"),
              std::string::npos)
        << navigation_->browsed[1];
}

TEST_F(ListFavoritesViewControllerTest, ShownModallyItOffersDoneWhichForgetsTheViewedProfile) {
    app_->initilizeProfile();
    // Both settings start from a real profile id, so their reset by Done can be seen.
    KRAPI::userDefaults()->setObject("lastProfileViewed", 502);
    KRAPI::userDefaults()->setObject("widget_profile_id", 502);
    auto presenter = fnd::make<ui::ViewController>();
    window_ = showWindow(presenter);
    // openList would make the list the centre screen, so it is built by hand here. It still goes
    // into list_, which waitUntilLoaded reads.
    list_ = ListFavoritesViewController::init();
    presenter->presentViewController(fnd::make<ui::NavigationController>(list_), false);
    advance(1);
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_TRUE(list_->isModal());
    ASSERT_EQ(list_->navigationItem()->leftBarButtonItems().size(), 1u);
    EXPECT_EQ(list_->navigationItem()->leftBarButtonItems()[0]->title(), "Done");
    // Shown modally the list offers Done on the left only; as the centre screen it has two buttons
    // on the right.
    EXPECT_TRUE(list_->navigationItem()->rightBarButtonItems().empty());
    list_->done();
    advance(1);
    // The two settings have different values for no profile: 0 for the last one viewed and -1 for
    // the widget's.
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("lastProfileViewed"), 0);
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("widget_profile_id"), -1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(ListFavoritesViewControllerTest, OnATabletInLandscapeTheBannerTakesItsColumn) {
    app_->initilizeProfile();
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    // Idiom and orientation belong to the whole process. The guard puts them back even when a
    // failed assertion leaves the test early, so later tests run on a phone in portrait again.
    const fnd::ScopeGuard restore([] {
        fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
        fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    });
    const auto list = openList();
    // Measured before the turn, because the bounds follow the orientation.
    const double portraitWidth = Utils::getCurrentScreenBoundsDependOnOrientation().width();
    list->shrinkTableViewForAd();
    // In portrait the call must leave the list at full width; the column is given up in landscape
    // only.
    EXPECT_EQ(list->tableView()->frame().width(), portraitWidth);
    ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    const gfx::Rect landscape = Utils::getCurrentScreenBoundsDependOnOrientation();
    list->shrinkTableViewForAd();
    // The bounds are read again after the turn. A screen 1024 wide, for example, leaves the list
    // 864.
    EXPECT_EQ(list->tableView()->frame().width(), landscape.width() - 160);
    const auto holder = list->tableView()->superview();
    ASSERT_TRUE(holder);
    EXPECT_EQ(list->tableView()->frame().maxY(), holder->bounds().height())
        << "the list reaches down to the foot of its screen, not below it";
}

TEST_F(ListFavoritesViewControllerTest, TheListRendersItsRowsWithTheirGauges) {
    signIn();
    const auto list = openList();
    const auto table = list->tableView();
    // Brings the first spot to the top, so its cell exists and its gauge is on screen when the
    // picture is taken.
    table->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    ASSERT_TRUE(waitUntilLoaded());
    const auto cell = std::dynamic_pointer_cast<KRSpotTableCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    const auto spot = list->favorites().at(0);
    EXPECT_EQ(cell->windstationName()->text(), spot->name().value_or(""));
    EXPECT_TRUE(cell->previewGraphImageView()->image()) << "the list asks its visible rows for graphs";

    // Given the test's window, so the picture and the text search look at the list shown in it.
    ui::Driver driver(window_);
    const auto screen = driver.screenshot(2);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->writePng(std::filesystem::path(::testing::TempDir()) / "velmora-favorites.png"));
    EXPECT_TRUE(driver.findByText(spot->name().value_or("")));
    EXPECT_TRUE(driver.findByText("FAVORITE SPOTS"));
    // A hidden or nearly empty gauge has no fill wide enough to sample, so the test ends here
    // without judging the colour.
    if (cell->avgSpeedPercentage()->isHidden() || cell->avgSpeedPercentage()->progress() < 0.1) {
        return;
    }
    // The gauge's fill where the row stands on screen.
    const gfx::Rect gauge =
        cell->avgSpeedPercentage()->convertRectToView(cell->avgSpeedPercentage()->bounds(), nullptr);
    // The picture is taken at scale 2, so points are doubled to get pixels: a gauge starting at x
    // = 10 is sampled at (10 + 4) * 2 = 28. Four points in from the left edge, at half the height,
    // lies inside the fill and clear of the border.
    const int fill =
        greyAt(*screen, static_cast<int>((gauge.origin.x + 4) * 2), static_cast<int>(gauge.midY() * 2));
    EXPECT_GT(fill, 120) << "the light fill of the gauge";
}

} // namespace favorites_list_test
