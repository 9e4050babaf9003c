#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "Classes/map/KRSpotView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/server/Profile.h"
#include "Classes/server/Profiles.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapZoomRegion.h"
#include "Classes/shell/SideMenuScreen.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/LocationManager.h"
#include "platform/maps/LocationProvider.h"
#include "platform/maps/MapType.h"
#include "platform/maps/MapView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/app/SignedInTester.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace map_search_view_controller_profiles_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;
using velmora::test::signInTester;

constexpr const char* kSearchPath = "/krengine/rest/spot/getSpotSetBySearch";
constexpr const char* kProfilePath = "/krengine/rest/spot/getSpotSetByProfile";

// Builds a spot from the same kind of data row that a reply is parsed from. Callers choose
// identity, name and position; the other columns are fixed at 1.
std::shared_ptr<KRSpot> makeSpot(std::uint64_t spotId, const std::string& name, double latitude,
                                 double longitude) {
    return KRSpot::initWithSpotData(KRDataRow(fnd::Value{{"spot_id", spotId},
                                                         {"name", name},
                                                         {"type", 1},
                                                         {"lat", latitude},
                                                         {"lon", longitude},
                                                         {"spot_rank", 1},
                                                         {"provider", 1},
                                                         {"spot_status", 1}}));
}

// Used to check that this hint is absent, which would pass for text that appears nowhere. The
// guest test spells the same sentence out and expects to find it, so a change of wording has to be
// made in both places.
constexpr const char* kEmptyProfileHint =
    "You can add spots by searching on the map, tapping a marker, then tapping the \"save spot\" button.";

class MapSearchViewControllerProfilesTest : public velmora::test::MapScreenTest {
protected:
    // The provider is one object for the process, so it is reset at both ends of a test: a fix or
    // failure delivered by one test must not reach the next one's location search.
    void SetUp() override {
        MapScreenTest::SetUp();
        maps::LocationProvider::shared().reset();
    }
    // Undoes the shared state before the base class takes its own setup down. The access level
    // lives in the shared API object, and putting it back to 0 lets the following tests start as a
    // guest after one that signed in.
    void TearDown() override {
        maps::LocationProvider::shared().reset();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        MapScreenTest::TearDown();
    }

    void signIn() { signInTester(standin_->session()); }

    // Gives null when nothing is up and also when the visible alert is not an AlertView, so a
    // single check on the result covers both.
    std::shared_ptr<ui::AlertView> alert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }

    // Sorted, so comparisons do not depend on the order in which the map holds its spots.
    // Duplicates stay in the list, and a spot without a name still counts, as an empty string.
    std::vector<std::string> spotNames() const {
        std::vector<std::string> names;
        for (const auto& spot : spotsOnMap()) {
            names.push_back(spot->name().value_or(""));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Searches the history and not the current state, because a progress text may already have
    // been replaced once the work has settled. The match is on the whole text. The history grows
    // until it is cleared, so a test asking about one step clears it just before that step.
    bool hudShowed(const std::string& status) const {
        const auto history = kit::ProgressHUD::history();
        return std::any_of(history.begin(), history.end(),
                           [&](const kit::ProgressHUDRecord& record) { return record.status == status; });
    }

    // True when three things hold together: the notice exists, it sits in a view, and the map is
    // hidden. A false result therefore does not prove that the map is visible, which is why some
    // tests check that separately.
    bool emptyNoticeShown() const {
        const auto& notice = screen_->profileLayer().emptyNotice();
        return notice && notice->superview() && screen_->map()->isHidden();
    }
};

// Runs the dialog through a table of inputs, then through replies that fail. What was typed is
// followed to three places: the request's query value, the progress text and the region the map
// ends at.
TEST_F(MapSearchViewControllerProfilesTest, TheSearchDialogFindsPlacesPositionsAndTellsOfNothingFound) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    const auto& catalog = server().service<standin::SpotService>()->catalog();
    const standin::Region& region = catalog.regions().front();
    auto& map = *screen_->map();
    struct Case {
        const char* name;
        // Index of the button pressed: 1 sends the search and 0 cancels. Index 2, used by the next
        // test, asks for the current location.
        long button;
        std::string typed;
        std::optional<std::string> sent; // none: no search goes out
        // Where the map has to end up. With none, the position check is skipped; for the empty
        // field this leaves the request and the progress text as the things checked.
        std::optional<maps::Coordinate> centre;
        // Zoom level from which the expected span is worked out, read only when there is a centre:
        // 12 for a typed position, 5 for a named region. The zeros are fillers.
        int level;
        // Text expected in the progress display; null means that no failure text is checked for
        // this row.
        const char* failure;
    };
    const Case cases[] = {
        {"a position", 1, "36.0,-5.6", "36.0,-5.6", maps::Coordinate{36.0, -5.6}, 12, nullptr},
        {"a place", 1, region.name, region.name, maps::Coordinate{region.latitude, region.longitude}, 5,
         nullptr},
        {"nothing found: the map stays and the user hears", 1, "Qqqxxzz Nowhere", "Qqqxxzz Nowhere",
         std::nullopt, 0, "No results for search"},
        {"an empty field sends one space", 1, "", " ", std::nullopt, 0, nullptr},
        {"cancel", 0, "36.0,-5.6", std::nullopt, std::nullopt, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the map at a common start, so that a row cannot pass on the position the row before
        // it reached. Settling before the region is read and the records are cleared keeps this
        // move's own requests out of the counts.
        map.setCenterCoordinate({50.0, 1.0}, false);
        ASSERT_TRUE(settle());
        const maps::CoordinateRegion before = map.region();
        server().clearRecordedRequests();
        kit::ProgressHUD::clearHistory();

        screen_->search();
        const auto dialog = alert();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "Search");
        EXPECT_EQ(dialog->tag(), MapSearchViewController::kSearchDialogTag);
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(c.button, {c.typed}));
        ASSERT_TRUE(settle());

        const auto sent = server().recordedRequests(kSearchPath);
        // Cancelling ends here: no request went out, and a tolerance of 1e-9 degrees means the map
        // did not move.
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
            EXPECT_NEAR(map.region().center.latitude, before.center.latitude, 1e-9);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].queryValue("search"), *c.sent);
        // The empty field is announced the way it is sent, as one space between the quotation
        // marks.
        EXPECT_TRUE(hudShowed("Searching “" + (c.typed.empty() ? std::string(" ") : c.typed) + "”..."));
        if (c.centre) {
            // A map adjusts a requested region to its own shape, so the expected region goes
            // through the same fitting before the comparison. The span's tolerance is relative: a
            // width of 0.2 degrees may differ by 0.0002.
            const maps::CoordinateRegion expected =
                map.regionThatFits({*c.centre, map.coordinateSpanForZoomLevel(*c.centre, c.level)});
            EXPECT_NEAR(map.region().center.latitude, expected.center.latitude, 1e-3);
            EXPECT_NEAR(map.region().center.longitude, expected.center.longitude, 1e-3);
            EXPECT_NEAR(map.region().span.longitudeDelta, expected.span.longitudeDelta,
                        expected.span.longitudeDelta * 1e-3);
        }
        // The text must have been shown, and the display must still be in its error state once
        // everything has settled. The map is compared with the region it had before the dialog
        // opened.
        if (c.failure) {
            EXPECT_TRUE(hudShowed(c.failure));
            EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Error);
            EXPECT_NEAR(map.region().center.latitude, before.center.latitude, 1e-9);
        }
    }

    // A search the server does not answer says that it failed, not that
    // nothing was found; the map stays.
    const struct {
        const char* name;
        standin::Fault fault;
    } failures[] = {
        {"a dropped transfer", standin::Fault{.dropConnection = true, .times = 5}},
        {"an error status", standin::Fault{.httpStatus = 500, .times = 5}},
        {"a malformed reply", standin::Fault{.malformedBody = true, .times = 1}},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        const maps::CoordinateRegion before = map.region();
        server().injectFault(kSearchPath, failure.fault);
        kit::ProgressHUD::clearHistory();
        screen_->search();
        // A typed position moves the map when the search succeeds, as the first row of the table
        // shows, so a map that stays put here is evidence that the failure was handled and not
        // that there was nowhere to go.
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1, {"12.5,45.5"}));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(hudShowed("Search failed"));
        EXPECT_FALSE(hudShowed("No results for search"));
        EXPECT_NEAR(map.region().center.latitude, before.center.latitude, 1e-9);
        // A fault can have repetitions left over when the search gives up; they would otherwise
        // spoil the next round's reply.
        server().clearFaults();
    }
}

// Plays the device's part by handing the shared provider first a failure and then a fix. Both have
// to end the location updates, but only the fix may move the map.
TEST_F(MapSearchViewControllerProfilesTest, TheCurrentLocationSearchCentresOnAFixAndStaysOnAFailure) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    auto& map = *screen_->map();

    // "Use Current Location" in the search dialog starts it; a failure
    // leaves the map where it is and ends the updates.
    screen_->search();
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(2));
    ASSERT_TRUE(screen_->locationManager());
    EXPECT_TRUE(screen_->locationManager()->isUpdatingLocation());
    const maps::CoordinateRegion before = map.region();
    maps::LocationError error;
    error.code = maps::LocationError::Network;
    maps::LocationProvider::shared().deliverFailure(error);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(screen_->locationManager()->isUpdatingLocation());
    EXPECT_NEAR(map.region().center.latitude, before.center.latitude, 1e-9);

    // The same manager takes the next search; the first fix moves the map.
    const auto manager = screen_->locationManager();
    // Started directly this time, without the dialog. Comparing the pointers shows that the screen
    // kept its manager after the failure and did not make a second one.
    screen_->searchCurrentLocation();
    EXPECT_EQ(screen_->locationManager(), manager);
    maps::Location fix;
    fix.coordinate = {43.3, -8.4};
    fix.horizontalAccuracy = 5;
    maps::LocationProvider::shared().deliverLocation(fix);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(manager->isUpdatingLocation());
    // Level 12 is the level a typed position gets as well, so both kinds of search are expected to
    // show the same closeness.
    const maps::CoordinateRegion expected =
        map.regionThatFits({fix.coordinate, map.coordinateSpanForZoomLevel(fix.coordinate, 12)});
    EXPECT_NEAR(map.region().center.latitude, 43.3, 1e-3);
    EXPECT_NEAR(map.region().span.latitudeDelta, expected.span.latitudeDelta,
                expected.span.latitudeDelta * 1e-3);
    // The stored region has to be the one reached after the fix. The tolerance of 1e-9 would
    // reveal a region stored before the map had moved to its final place.
    const auto saved =
        MapZoomRegion::fromBytes(app_->userDefaults()->dataForKey("savedMapRegion").value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->center.latitude, map.region().center.latitude, 1e-9);
}

// A guest's favourites come from a list kept on the device, so they can be on the map before the
// server has answered. The test looks once before the reply and once after it, then empties the
// list.
TEST_F(MapSearchViewControllerProfilesTest, AGuestsFavouritesShowAtOnceAndAgainWhenTheirReplyComes) {
    const auto& catalog = server().service<standin::SpotService>()->catalog();
    const auto& first = catalog.spots()[0];
    const auto& second = catalog.spots()[1];
    // The list is stored before the profile is set up and the screen appears, because the first
    // check reads the map without waiting for a reply.
    KRAPIProfileLocalSpots::save({makeSpot(first.id, first.name, first.latitude(), first.longitude()),
                                  makeSpot(second.id, second.name, second.latitude(), second.longitude())});
    app_->initilizeProfile();
    // The screen is put up step by step here, and the checks follow without settling in between;
    // waiting first would hide whether the device's list was shown ahead of the reply.
    screen_->setMode(MapSearchViewController::kModeProfiles);
    screen_->setModeChanged(false);
    navigation_ = showInNavigation(screen_);
    std::vector<std::string> expected{first.name, second.name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(spotNames(), expected) << "shown from the device's list before any reply";
    EXPECT_TRUE(hudShowed("Loading..."));
    ASSERT_TRUE(settle());
    // The reply must take the place of the first list and not add to it. As duplicates are kept in
    // the comparison, the two spots drawn twice would give four names and fail.
    EXPECT_EQ(spotNames(), expected);
    EXPECT_FALSE(screen_->map()->isHidden());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    EXPECT_EQ(app_->favoritesArray().size(), 2u);

    // Without favourites the notice takes the map's place.
    KRAPIProfileLocalSpots::save({});
    screen_->profileLayer().reload();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(emptyNoticeShown());
    EXPECT_TRUE(ui::Driver(window_).findByText("You can add spots by searching on the map, tapping a marker, "
                                               "then tapping the \"save spot\" button."));
    auto image = ui::Renderer(2).render(*screen_->view());
    ASSERT_TRUE(image);
    // Written for looking at by eye; the checks below use the image in memory.
    image->writePng(std::filesystem::temp_directory_path() / "velmora-map-empty-profile.png");
    // The notice's tiled background, not the base map, fills the screen.
    const int x = image->pixelWidth() / 2;
    // The picture has two pixels to a point, so 40 pixels is 20 points above the bottom edge. The
    // sample is taken there, halfway across.
    const int y = image->pixelHeight() - 40;
    EXPECT_FALSE(pixelIs(*image, x, y, maps::BaseMapStyle::sea(), 6)) << describePixel(*image, x, y);
    EXPECT_FALSE(pixelIs(*image, x, y, maps::BaseMapStyle::land(), 6)) << describePixel(*image, x, y);
}

// Follows one account through three loads: its own profile with five spots, an empty profile, and
// a transfer that is dropped. The later loads depend on the sign-in and the settings made by the
// earlier steps.
TEST_F(MapSearchViewControllerProfilesTest, ASignedInUsersProfileIsSortedZoomedToFitAndTitled) {
    signIn();
    maps::BaseMapTiles::shared().clearMemory();
    // Set before the screen opens, since the order is checked on the list which that first load
    // produces.
    app_->userDefaults()->setObject("sort_favorite", 0);
    showScreen(MapSearchViewController::kModeProfiles, 54.0, 8.0, 7);
    const auto api = KRAPI::sharedKRAPI();
    ASSERT_TRUE(api->activeProfile());
    EXPECT_EQ(api->activeProfile()->profileID(), 501u);
    EXPECT_EQ(screen_->navigationItem()->title(), "Favorites");
    const auto& favorites = app_->favoritesArray();
    ASSERT_EQ(favorites.size(), 5u);
    // Compares neighbours in lower case, so capitals do not decide the order: by plain character
    // codes \"Beta\" (66) would come before \"alpha\" (97), while here \"alpha\" must come first.
    // Equal names are allowed.
    for (std::size_t i = 1; i < favorites.size(); ++i) {
        std::string a = favorites[i - 1]->name().value_or("");
        std::string b = favorites[i]->name().value_or("");
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        EXPECT_LE(a, b) << "sort code 0: by name";
    }
    EXPECT_EQ(spotsOnMap().size(), 5u);
    EXPECT_FALSE(emptyNoticeShown());
    advance(1);
    auto& map = *screen_->map();
    const maps::CoordinateRegion shown = map.region();
    // The span is the full height shown, so a spot may lie up to half of it from the centre. With
    // a centre at 50 and a span of 4 the map shows 48 to 52, and a spot at 52.5 would fail.
    for (const auto& spot : spotsOnMap()) {
        EXPECT_LE(std::abs(spot->coordinate().latitude - shown.center.latitude), shown.span.latitudeDelta / 2)
            << spot->name().value_or("");
    }

    // What the user sees: the profile's markers over the base map.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map.visibleTilesReady(); }, 60));
    // Brings the marker views to their final places before the picture is taken and before their
    // positions are converted below.
    map.layoutIfNeeded();
    auto image = ui::Renderer(2).render(*screen_->view());
    ASSERT_TRUE(image);
    image->writePng(std::filesystem::temp_directory_path() / "velmora-map-profile-mode.png");
    std::size_t drawn = 0;
    for (const auto& marker : markerViews()) {
        // A point inside the marker is converted to the screen's coordinates and doubled for the
        // picture's scale: (100, 60) in points is pixel (200, 120). A marker counts as drawn when
        // that pixel has neither the sea's nor the land's colour.
        const gfx::Point centre = marker->convertPointToView({15, 15}, screen_->view().get());
        const int x = static_cast<int>(centre.x * 2);
        const int y = static_cast<int>(centre.y * 2);
        drawn += !pixelIs(*image, x, y, maps::BaseMapStyle::sea(), 6) &&
                         !pixelIs(*image, x, y, maps::BaseMapStyle::land(), 6)
                     ? 1
                     : 0;
    }
    // Three of the five are enough, so a marker whose sampled pixel is covered or happens to
    // resemble the base map does not fail the test.
    EXPECT_GE(drawn, 3u) << "the profile's markers are drawn over the map";

    // An empty profile shows the notice; a failed transfer clears the
    // active profile and titles the screen "Favorites".
    const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
    ASSERT_TRUE(client->addProfile("Empty Trip"));
    // The new profile's id is looked up by name in the account's list. Zero stands for not found,
    // and the assertion below stops the test before it could be stored as the last profile viewed.
    std::int64_t emptyId = 0;
    if (const auto profiles = client->getProfiles(0)) {
        for (const auto& profile : profiles->profiles()) {
            if (profile->name() == "Empty Trip") {
                emptyId = profile->profile_id();
            }
        }
    }
    ASSERT_NE(emptyId, 0);
    app_->userDefaults()->setObject("lastProfileViewed", emptyId);
    // With no active profile left, the reload has to go by the id stored as last viewed, which is
    // now the empty profile.
    api->setActiveProfile(nullptr);
    screen_->profileLayer().reload();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(emptyNoticeShown());

    standin::Fault dropped;
    dropped.dropConnection = true;
    dropped.times = 5;
    server().injectFault(kProfilePath, dropped);
    // A different title is set by hand first; otherwise \"Favorites\" could simply be left over
    // from the start of the test and the check after the failure would prove nothing.
    screen_->navigationItem()->setTitle("Empty Trip");
    // A reply kept in the cache could answer the reload without a transfer, and the fault would
    // then not be met.
    api->clearKRAPIRequestCache();
    screen_->profileLayer().reload();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(api->activeProfile());
    EXPECT_EQ(screen_->navigationItem()->title(), "Favorites");
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
}

// The favourites map hides itself until the profile's spots arrive. A reply
// without them, refused or lost, shows the favourites known so far, or the
// notice in place of the map with nothing known: never a blank screen, nor
// the stations of the observation map under the favourites' title, nor the
// hint for an empty profile. Either way it says the favourites could not be
// loaded, and "Retry" asks for them again.
TEST_F(MapSearchViewControllerProfilesTest, AProfileReplyWithoutTheProfileSaysSoAndRetries) {
    signIn();
    const auto defaults = app_->userDefaults();
    struct Case {
        const char* name;
        bool favouritesKnown;
        std::int64_t lastProfileViewed; // 0: the account's own
        bool dropTransfer;
    };
    // Crosses two ways of losing the profile with two starting states. A refusal comes from asking
    // for an id the server does not accept, a loss from dropping the transfer of the account's own
    // profile.
    const Case cases[] = {
        {"a refused reply, favourites known", true, 987654, false},
        {"a lost transfer, favourites known", true, 0, true},
        {"a refused reply, no favourites known", false, 987654, false},
        {"a lost transfer, no favourites known", false, 0, true},
    };
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins the round with the account's own profile and nothing known, because the round
        // before it ended with a successful retry and five favourites. Where favourites should be
        // known, one ordinary load fills them in.
        defaults->setObject("lastProfileViewed", 0);
        app_->setFavoritesArray({});
        if (c.favouritesKnown) {
            applyMode(MapSearchViewController::kModeProfiles);
            ASSERT_TRUE(settle());
            ASSERT_EQ(app_->favoritesArray().size(), 5u);
        }
        // Copied before the failing load, so the map is later compared with what was known
        // beforehand and not with whatever the failure left behind. Sorted to match spotNames().
        const std::vector<std::string> favourites = [&] {
            std::vector<std::string> names;
            for (const auto& spot : app_->favoritesArray()) {
                names.push_back(spot->name().value_or(""));
            }
            std::sort(names.begin(), names.end());
            return names;
        }();
        // Goes through the observation map and insists that it shows stations. Without them, the
        // later checks could not tell whether stations had been left standing under the
        // favourites' title.
        applyMode(MapSearchViewController::kModeWindObs);
        ASSERT_TRUE(settle());
        ASSERT_FALSE(spotsOnMap().empty());

        defaults->setObject("lastProfileViewed", c.lastProfileViewed);
        if (c.dropTransfer) {
            server().injectFault(kProfilePath, standin::Fault{.dropConnection = true, .times = 5});
        }
        // The cache is emptied before the mode changes, so the load goes out to the server and
        // meets the refusal or the drop instead of an earlier good reply.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        applyMode(MapSearchViewController::kModeProfiles);
        ASSERT_TRUE(settle());
        // Leftover repetitions of the drop would make the retry below fail too.
        server().clearFaults();
        if (c.favouritesKnown) {
            EXPECT_FALSE(screen_->map()->isHidden());
            EXPECT_FALSE(emptyNoticeShown());
            EXPECT_EQ(spotNames(), favourites);
        } else {
            ASSERT_TRUE(emptyNoticeShown());
            EXPECT_TRUE(spotsOnMap().empty());
            EXPECT_EQ(screen_->profileLayer().emptyNotice()->subviews().size(), 1u) << "one notice";
        }
        ui::Driver driver(window_);
        EXPECT_EQ(screen_->navigationItem()->title(), "Favorites");
        EXPECT_TRUE(driver.findByText("Your favorites could not be loaded."));
        EXPECT_FALSE(driver.findByText(kEmptyProfileHint)) << "the favourites are not known to be none";

        // Removes the cause of the failure before tapping: the refused id is replaced by the
        // account's own and the cache is emptied. All four rows must then end with the same five
        // spots, whether or not favourites were known.
        defaults->setObject("lastProfileViewed", 0);
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(driver.findByText("Your favorites could not be loaded."));
        EXPECT_FALSE(emptyNoticeShown());
        EXPECT_EQ(spotsOnMap().size(), 5u);
    }
}

// Turned, the favourites map fits its spots to its new shape, and the notice
// of an empty profile covers the turned screen whole.
TEST_F(MapSearchViewControllerProfilesTest, TheFavouritesMapAndItsNoticeFollowATurn) {
    signIn();
    showScreen(MapSearchViewController::kModeProfiles, 54.0, 8.0, 7);
    ASSERT_TRUE(settle());
    ASSERT_EQ(spotsOnMap().size(), 5u);
    auto& application = ui::Application::shared();
    // Checks both axes against half the span on either side of the centre. It would also be true
    // for a map without spots, which is why the count of five is asserted before it is used.
    const auto allShown = [&] {
        const maps::CoordinateRegion shown = screen_->map()->region();
        const auto spots = spotsOnMap();
        return std::all_of(spots.begin(), spots.end(), [&](const auto& spot) {
            return std::abs(spot->coordinate().latitude - shown.center.latitude) <=
                       shown.span.latitudeDelta / 2 &&
                   std::abs(spot->coordinate().longitude - shown.center.longitude) <=
                       shown.span.longitudeDelta / 2;
        });
    };
    ASSERT_TRUE(application.rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    advance(1);
    EXPECT_TRUE(allShown());
    // Moves the map far from the favourites and asserts that they are out of view. The fit seen
    // after the next turn must then come from that turn and cannot be left over from the first.
    screen_->map()->setRegion({{10, 10}, {1, 1}}, false);
    ASSERT_FALSE(allShown());
    ASSERT_TRUE(application.rotateTo(fnd::InterfaceOrientation::Portrait));
    advance(1);
    EXPECT_TRUE(allShown()) << "fitted again after the turn";

    // A profile without spots: its notice, turned twice.
    screen_->setSpotSet({});
    ASSERT_TRUE(emptyNoticeShown());
    // The order matters: the screen starts upright, so both steps are real turns, and the last one
    // leaves the shared application upright again.
    for (const auto orientation : {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        ASSERT_TRUE(application.rotateTo(orientation));
        advance(1);
        const auto& notice = screen_->profileLayer().emptyNotice();
        EXPECT_EQ(notice->frame(), screen_->view()->bounds());
        ASSERT_EQ(notice->subviews().size(), 1u);
        // The hint keeps 20 points less than the notice's width, for example 460 within a notice
        // 480 wide, and must follow when the width changes.
        EXPECT_EQ(notice->subviews()[0]->frame().width(), notice->bounds().width() - 20) << "the hint's width";
    }
}

// The map's region requests and its text search answer through the same
// handler; a region request that fails while a search is out is not the
// search's failure.
TEST_F(MapSearchViewControllerProfilesTest, AFailedRegionRequestIsNotTheTextSearchsFailure) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    constexpr const char* kRegionPath = "/krengine/rest/spot/getSpotSetByZoomLevel";
    // Holding the reply keeps the search under way for as long as the test needs, so the region
    // request can fail in the middle of it.
    server().injectFault(kSearchPath, standin::Fault{.held = true, .times = 1});
    // Dropped however often the transfer tries again.
    server().injectFault(kRegionPath, standin::Fault{.dropConnection = true, .times = 5});
    kit::ProgressHUD::clearHistory();

    screen_->search();
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1, {"36.0,-5.6"}));
    auto& loop = fnd::MainLoop::main();
    // Waits until the server has the search and is holding its reply. Moving the map earlier could
    // let the region request run its course before the search was out.
    ASSERT_TRUE(loop.pumpUntil([&] { return server().heldReplyCount() == 1; }));
    // Taken before the move, because opening the screen may already have asked for regions; the
    // wait below looks for a request beyond this number.
    const std::size_t regionRequests = server().requestCount(kRegionPath);
    screen_->map()->setCenterCoordinate({53.8, 7.6}, false);
    loop.runPending();
    advance(0.05);
    // The region request has failed while the search is still out.
    ASSERT_TRUE(loop.pumpUntil([&] {
        // Both halves are needed. The higher count shows that the move's request arrived, and a
        // single remaining operation, the held search, shows that the region transfer has finished
        // with its repeats.
        return server().requestCount(kRegionPath) > regionRequests &&
               KRAPI::sharedKRAPI()->operationQueue().operationCount() == 1;
    }));
    // Lets callbacks queued by the failed region request run while the search is still waiting.
    // Releasing the reply first could let the search finish before the failure was handled.
    loop.runPending();
    server().releaseHeldReplies();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(hudShowed("No results for search")) << "the search found its place";
    EXPECT_FALSE(hudShowed("Search failed")) << "the search found its place";
    EXPECT_NEAR(screen_->map()->region().center.latitude, 36.0, 1e-3);
    EXPECT_NEAR(screen_->map()->region().center.longitude, -5.6, 1e-3);
}

// Tries the hint in six modes, then dismisses it with the lasting kind of hide and checks that it
// stays away.
TEST_F(MapSearchViewControllerProfilesTest, TheTapHintShowsInNowcastAndForecastsUntilDismissedForGood) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    struct Case {
        const char* mode;
        bool shown;
    };
    const Case cases[] = {
        {MapSearchViewController::kModeWindObs, false},
        {MapSearchViewController::kModeNowcast, true},
        {MapSearchViewController::kModeWindForecast, true},
        {MapSearchViewController::kModeWindForecastCustom, true},
        {MapSearchViewController::kModeProfiles, false},
        {MapSearchViewController::kModeRadar, false},
    };
    // Being created is not enough: the hint counts as shown when it is attached directly to the
    // screen's view.
    const auto shown = [&] {
        const auto& hint = screen_->helperInfoView();
        return hint && hint->superview() == screen_->view();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        screen_->setMode(c.mode);
        // Takes away a hint left by the previous mode, so the result belongs to this one. Passing
        // false leaves the hint free to return, as the rows that follow need.
        screen_->hideHelperInfoWindow(false);
        screen_->showHelperInfoWindow();
        EXPECT_EQ(shown(), c.shown);
    }
    screen_->setMode(MapSearchViewController::kModeNowcast);
    screen_->showHelperInfoWindow();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(ui::Driver(window_).findByText("Tap anywhere on the map for a forecast table."));
    EXPECT_EQ(screen_->helperInfoView()->frame().height(), 40);

    // Passing true also stores the choice. The setting reads the opposite way to its name: true
    // under \"show_helper_info_window\" means that the hint has been dismissed and is not shown
    // again.
    screen_->hideHelperInfoWindow(true);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(app_->userDefaults()->boolForKey("show_helper_info_window"));
    screen_->showHelperInfoWindow();
    EXPECT_FALSE(shown()) << "dismissed for good";
}

// The hint spans the screen as it is held, turned one way and back, with
// its text centred across it.
TEST_F(MapSearchViewControllerProfilesTest, TheTapHintSpansTheScreenHeldEitherWay) {
    showScreen(MapSearchViewController::kModeNowcast, 54.0, 8.0, 7);
    const auto& hint = screen_->helperInfoView();
    ASSERT_TRUE(hint && hint->superview());
    // A failed assertion returns from the test at once; the guard's destructor still runs then and
    // turns the shared application upright for the tests that follow.
    const fnd::ScopeGuard upright(
        [] { (void)ui::Application::shared().rotateTo(fnd::InterfaceOrientation::Portrait); });
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        ASSERT_TRUE(settle());
        // Read after the turn, so the hint is measured against the screen's new width and not the
        // one it was created with.
        const double width = screen_->view()->bounds().width();
        SCOPED_TRACE(width);
        EXPECT_EQ(hint->frame().width(), width);
        ASSERT_FALSE(hint->subviews().empty());
        EXPECT_EQ(hint->subviews().front()->frame().width(), width);
    }
}

// Saves an observation map through the dialog, loads it again from another place, then saves a
// forecast map by name. Along the way it checks which markers and layers are kept for each kind of
// map.
TEST_F(MapSearchViewControllerProfilesTest, SavingTheMapStoresItsViewAndTheSavedMapBringsItBack) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    auto& map = *screen_->map();
    map.setCenterCoordinate({53.6, 8.3}, 9, false);
    map.setMapType(maps::MapType::Standard);
    ASSERT_TRUE(settle());
    // Read after settling and kept for two comparisons: with the numbers stored in the saved map,
    // and with the view once that map has been opened again.
    const maps::Coordinate centre = map.centerCoordinate();
    const double zoomScale = map.zoomScale();
    // What the view gathered while the map was in other modes: the marker
    // kinds of each, a radar, a forecast; another client's marker code 101.
    auto& options = *app_->activeMapContainer()->options();
    // Looks the markers up on each use, so a replaced markers object would be seen and not an
    // outdated reference.
    const auto markers = [&]() -> MapContainerMarkers& { return *options.overlays()->markers(); };
    // A mixture with a repeat, to show what saving sorts out. From 1, 100, 101, 1 the observation
    // map must keep 101 and a single 1, in that order; from the locations 100, 1 only 1 remains.
    markers().setData({1, 100, 101, 1});
    markers().setLoc({100, 1});
    options.overlays()->setRadar(std::make_shared<const fnd::Value>(fnd::Value{{"product", "N0Q"}}));
    options.overlays()->setFx(std::make_shared<const fnd::Value>(fnd::Value{{"modelId", 4}, {"param", 3}}));

    screen_->saveMap();
    EXPECT_FALSE(alert()) << "the dialog opens from the main queue";
    fnd::MainLoop::main().runPending();
    const auto dialog = alert();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Map Name");
    EXPECT_EQ(dialog->message(), "Would you like to save this map?");
    ASSERT_TRUE(dialog->textFieldAtIndex(0));
    // Offered, not typed: what the keyboard types is the whole name, without
    // the blanks at its ends.
    EXPECT_EQ(dialog->textFieldAtIndex(0)->placeholder(), "Map 1");
    EXPECT_EQ(dialog->textFieldAtIndex(0)->text(), "");
    const std::string name = "Bucht & Küste Süd";
    dialog->textFieldAtIndex(0)->insertText("  " + name + " ");
    // The list of texts is empty because the name was already typed into the field; the button is
    // all that is pressed here.
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1, {}));
    ASSERT_TRUE(settle());

    ASSERT_FALSE(app_->localContainers().empty());
    // The newly saved map is expected at the end of the local list.
    const auto saved = app_->localContainers().back();
    EXPECT_EQ(saved->name(), name);
    ASSERT_TRUE(saved->options() && saved->options()->overlays());
    const auto& savedOptions = *saved->options();
    EXPECT_NEAR(savedOptions.lat(), centre.latitude, 1e-4);
    EXPECT_NEAR(savedOptions.lon(), centre.longitude, 1e-4);
    EXPECT_EQ(savedOptions.zoom(), 10) << "the screen's level: one above the map view's 9";
    EXPECT_EQ(savedOptions.mapBackground(), "Map") << "the map's own background";
    EXPECT_EQ(savedOptions.mapMode(), "obs");
    EXPECT_EQ(savedOptions.overlays()->markers()->data(), (std::vector<fnd::Value>{101, 1}))
        << "the stations the map shows";
    EXPECT_EQ(savedOptions.overlays()->markers()->loc(), std::vector<fnd::Value>{1});
    EXPECT_FALSE(savedOptions.overlays()->radar());
    EXPECT_FALSE(savedOptions.overlays()->fx());

    // Opened again from the saved maps, it comes back where it was saved,
    // at the zoom it was saved at.
    map.setCenterCoordinate({40.0, -3.0}, 6, false);
    ASSERT_TRUE(settle());
    // Asserted right after the call, without pumping the main loop, so loading a local map has to
    // report back before the call returns.
    bool loaded = false;
    app_->loadActiveMapContainer(saved->container_id(), [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(loaded);
    // Loading makes the container active; this notification is what asks the open screen to take
    // over its view.
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "RefreshMap");
    ASSERT_TRUE(settle());
    EXPECT_NEAR(map.centerCoordinate().latitude, centre.latitude, 1e-3);
    EXPECT_NEAR(map.centerCoordinate().longitude, centre.longitude, 1e-3);
    // Compared as powers of two, so the tolerance is a hundredth of a zoom level, or about 0.7
    // percent of the scale.
    EXPECT_NEAR(std::log2(map.zoomScale()), std::log2(zoomScale), 0.01);

    // A forecast map keeps no observation markers or layers, and the
    // forecast it draws: the plain forecast map the wind.
    screen_->setMode(MapSearchViewController::kModeWindForecast);
    screen_->setModeChanged(false);
    // The user's last choice is model 4 with parameter 3. The plain forecast map must store model
    // 4 but parameter 1, which shows that the model is taken from the settings and the parameter
    // from the mode.
    app_->userDefaults()->setObject("active_model_setting", 4);
    app_->userDefaults()->setObject("active_model_parameter_setting", 3);
    // Fetched anew, because a different container may have become active since the saved map was
    // loaded.
    auto& active = *app_->activeMapContainer()->options();
    active.overlays()->markers()->setData({1, 100, 101, 1});
    active.overlays()->markers()->setLoc({100, 1});
    active.overlays()->setRadar(std::make_shared<const fnd::Value>(fnd::Value{{"product", "N0Q"}}));
    active.overlays()->setOnsitereports(std::make_shared<const fnd::Value>(fnd::Value::object()));
    screen_->saveMapWithName("Forecast");
    ASSERT_TRUE(settle());
    // From 1, 100, 101, 1 only 101 is left this time: unlike the observation map, a forecast map
    // does not keep the 1.
    EXPECT_EQ(active.overlays()->markers()->data(), std::vector<fnd::Value>{101});
    EXPECT_TRUE(active.overlays()->markers()->loc().empty());
    EXPECT_FALSE(active.overlays()->radar());
    EXPECT_FALSE(active.overlays()->onsitereports());
    EXPECT_EQ(active.mapMode(), "fx");
    ASSERT_TRUE(active.overlays()->fx());
    EXPECT_EQ(*active.overlays()->fx(), (fnd::Value{{"modelId", 4}, {"param", 1}}));
    EXPECT_EQ(app_->localContainers().back()->name(), "Forecast");
}

TEST_F(MapSearchViewControllerProfilesTest, ASignedInUsersSavedMapReachesTheServerUnderItsName) {
    signIn();
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    server().clearRecordedRequests();
    // The name holds the characters that separate parts of a query. Sent without escaping, it
    // would be cut at the ampersand and the server would read just \"Bucht \".
    const std::string name = "Bucht & Küste=1";
    kit::ProgressHUD::clearHistory();
    screen_->saveMapWithName(name);
    // Waits for either outcome, so a failed save ends the wait at once instead of using up the
    // time limit; the check below then tells which one it was.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] {
            const auto display = kit::ProgressHUD::state().display;
            return display == kit::ProgressHUDDisplay::Image || display == kit::ProgressHUDDisplay::Error;
        },
        30));
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Image) << "saved and confirmed";
    const auto sent = server().recordedRequests("/krengine/rest/profile/addContainerToProfile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("name"), name);
}

// Asks for the list first as a guest, where an alert appears and the navigation stack stays at one
// screen, and then signed in, where a second screen is pushed.
TEST_F(MapSearchViewControllerProfilesTest, TheProfileListNeedsAnAccount) {
    showScreen(MapSearchViewController::kModeProfiles, 54.0, 8.0, 7);
    screen_->showProfileList();
    EXPECT_EQ(navigation_->viewControllers().size(), 1u) << "a guest is asked to sign in instead";
    EXPECT_TRUE(alert());

    signIn();
    std::shared_ptr<MapSearchViewController> toldOf;
    MapSearchViewController::Screens screens;
    // Stands in for the real list screen and notes which map screen it was made for, which must be
    // the one that asked.
    screens.profileList = [&](const std::shared_ptr<MapSearchViewController>& map) {
        toldOf = map;
        auto list = fnd::make<ui::ViewController>();
        list->setTitle("Profiles");
        return list;
    };
    MapSearchViewController::setScreens(screens);
    screen_->showProfileList();
    // The factory refers to a local variable of this test, so it is taken out straight after use.
    // No assertion stands between setting and clearing it, since an early return there would leave
    // a dangling reference behind.
    MapSearchViewController::setScreens({});
    EXPECT_EQ(toldOf, screen_);
    ASSERT_TRUE(settle());
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
}

TEST_F(MapSearchViewControllerProfilesTest, SearchingForSpotsOpensTheObservationMapAtTheLaunchFix) {
    // Replaces the menu's navigation with a record of its arguments. All four are stored as
    // doubles, the flag as 1 or 0, so that one vector comparison covers the whole call.
    struct RecordingMenu : SideMenuScreen {
        void navigateToObservationsMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                                  bool keepCustomization) override {
            calls.push_back(
                {latitude, longitude, static_cast<double>(zoomLevel), keepCustomization ? 1.0 : 0.0});
        }
        std::vector<std::vector<double>> calls;
    };
    auto menu = std::make_shared<RecordingMenu>();
    app_->setLeftSideMenuController(menu);
    app_->setLastLatitude(36.0123456);
    app_->setLastLongitude(-5.6);
    screen_->favoritesSearchForSpots();
    ASSERT_EQ(menu->calls.size(), 1u);
    // The comparison is exact, so the float casts matter: near 36 neighbouring floats lie about
    // 0.000004 apart, and 36.0123456 changes slightly when narrowed. The last two values are zoom
    // level 8 and false for keeping the customization.
    EXPECT_EQ(menu->calls[0],
              (std::vector<double>{static_cast<float>(36.0123456), static_cast<float>(-5.6), 8, 0}));
    app_->setLeftSideMenuController(nullptr);
}

} // namespace map_search_view_controller_profiles_test
