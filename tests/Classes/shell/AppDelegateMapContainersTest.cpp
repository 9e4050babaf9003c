/*
 * Checks the life of saved map views: the default view, a guest's maps kept in a local file, a
 * signed-in user's maps kept on the server, and the upload that moves the first kind to the
 * second. Saves, loads and uploads answer through callbacks on the main loop, so the fixture wraps
 * them in helpers that pump until the answer arrives. Results are then checked in the app's
 * records, its settings, the progress display, and the requests and data on the test server. Where
 * a test restarts the app, unarchiveLocalContainers() must run before the local maps are visible
 * again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/server/Profile.h"
#include "Classes/server/Profiles.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/MapZoomRegion.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "support/app/AppDelegateTest.h"
#include "support/app/ReportRecorder.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Fault.h"

namespace {

constexpr const char* kAddContainerPath = "/krengine/rest/profile/addContainerToProfile";
constexpr const char* kUpdateContainerPath = "/krengine/rest/profile/updateProfileContainer";
constexpr const char* kGetContainerPath = "/krengine/rest/profile/getContainer";

// Records what the app tells the menu, in call order, so a test can check both the values and that
// each call came once. With profileName left unset it reports no active profile.
class FakeSideMenu : public SideMenuScreen {
public:
    std::optional<std::string> activeProfileName() override { return profileName; }
    void updateContainerCountBadge(std::int64_t count) override { badges.push_back(count); }
    void popToRootViewController(bool animated) override { pops.push_back(animated); }

    std::optional<std::string> profileName;
    std::vector<std::int64_t> badges;
    std::vector<bool> pops;
};

// Offers a real view with no subviews, so whatever appears in it was added by the app.
class FakeMapScreen : public MapSearchScreen {
public:
    std::shared_ptr<ui::View> mapView() override { return view; }
    std::shared_ptr<ui::View> view = fnd::make<ui::View>(gfx::Rect{0, 0, 320, 568});
};

// The helpers return an empty optional when no answer arrives, which keeps a missing callback
// distinct from an answer of false.
class AppDelegateMapContainersTest : public velmora::test::AppDelegateTest {
protected:
    // With asNew false the app is asked to change the active map in place instead of adding
    // another.
    std::optional<bool> save(const std::string& name, bool asNew = true) {
        std::optional<bool> outcome;
        app->saveActiveMapContainer(name, asNew, [&outcome](bool saved) { outcome = saved; });
        EXPECT_TRUE(pumpUntil([&] { return outcome.has_value(); })) << "the save answers";
        return outcome;
    }
    // The id is a generic value because the tests pass it both as a number and as text.
    std::optional<bool> load(const fnd::Value& id) {
        std::optional<bool> outcome;
        app->loadActiveMapContainer(id, [&outcome](bool loaded) { outcome = loaded; });
        EXPECT_TRUE(pumpUntil([&] { return outcome.has_value(); })) << "the load answers";
        return outcome;
    }
    // The pair is the number of maps added on the server, then the number kept on the device. Use
    // this only where an upload is expected to answer; a call made before any profile was viewed
    // never does.
    std::optional<std::pair<std::size_t, std::size_t>> upload() {
        std::optional<std::pair<std::size_t, std::size_t>> outcome;
        app->uploadLocalContainers([&outcome](std::size_t added, std::size_t kept) {
            outcome = {added, kept};
        });
        EXPECT_TRUE(pumpUntil([&] { return outcome.has_value(); })) << "the upload answers";
        return outcome;
    }
    std::int64_t setting(const char* key) { return app->userDefaults()->integerForKey(key); }
    std::filesystem::path localFile() { return fnd::AppDirectories::documents() / "localContainers.cache"; }
    // A client apart from the app, so server contents are checked without trusting the app's own
    // records.
    std::shared_ptr<Tallomir> client() { return Tallomir::initWithKey(fnd::AppConfig::apiKey()); }
};

TEST_F(AppDelegateMapContainersTest, TheDefaultViewIsAnObservationMapAtZeroZeroOnSatellite) {
    app->initializeActiveMapContainer();
    const auto& container = app->activeMapContainer();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->container_id(), -1);
    EXPECT_EQ(container->profile_id(), 0);
    EXPECT_EQ(container->container_type_id(), "Map");
    EXPECT_EQ(container->name(), "Default");
    ASSERT_TRUE(container->options());
    // The whole dictionary is compared, so an extra or missing key fails as surely as a wrong
    // value.
    EXPECT_EQ(container->options()->dictionaryRepresentation(),
              *fnd::parseJson(R"({"lat":0,"lon":0,"zoom":11,"mapBackground":"Satellite","mapMode":"obs",)"
                              R"("overlays":{"markers":{"data":[1],"loc":[1]}}})"));
}

TEST_F(AppDelegateMapContainersTest, DefaultNamesCountUpWithTheCounterOneAhead) {
    EXPECT_EQ(app->getDefaultMapContainerName(), "Map 1");
    // The setting holds the next number to hand out: 2 after "Map 1", and 4 after "Map 3".
    EXPECT_EQ(setting("mapContainerSeq"), 2);
    EXPECT_EQ(app->getDefaultMapContainerName(), "Map 2");
    EXPECT_EQ(app->getDefaultMapContainerName(), "Map 3");
    // A second suite opened on the same file shows that the counter reached the disk and not just
    // the memory of the first suite.
    EXPECT_EQ(fnd::SettingsSuite(app->userDefaults()->filePath()).integerForKey("mapContainerSeq"), 4);
}

TEST_F(AppDelegateMapContainersTest, AGuestsMapIsSavedAndLoadedAcrossARestart) {
    app->initializeActiveMapContainer();
    const auto markers = std::make_shared<MapContainerMarkers>();
    // Only loc is filled in, so the saved form must hold an empty data list beside [1,100] rather
    // than the default's [1] for each.
    markers->setLoc({1, 100});
    app->activeMapContainer()->options()->overlays()->setMarkers(markers);
    app->activeMapContainer()->options()->setLat(52.25f);

    const std::string name = app->getDefaultMapContainerName();
    ASSERT_EQ(save(name), true);
    ASSERT_EQ(app->localContainersRaw().size(), 1u);
    // Asking for the name "Map 1" moved the counter to 2, and the save takes that number as the
    // map's id. The name and the id therefore differ by one.
    EXPECT_EQ(app->localContainersRaw()[0]["container_id"], 2) << "the counter after the default name";
    EXPECT_EQ(app->localContainersRaw()[0]["options"]["overlays"]["markers"],
              *fnd::parseJson(R"({"data":[],"loc":[1,100]})"));
    EXPECT_EQ(setting("active_profile_object_count"), 3);
    // This test sets no side menu, and the message then names "Favorites"; with a menu that knows
    // the profile's name, that name is used.
    EXPECT_EQ(kit::ProgressHUD::state().status, "Map 1 added to Orvenly: Favorites");

    restart();
    app->initializeActiveMapContainer();
    app->unarchiveLocalContainers();
    ASSERT_EQ(app->localContainers().size(), 1u);
    EXPECT_EQ(app->localContainers()[0]->name(), "Map 1");

    // Set to 0 first, so the failed load can be seen to leave it alone and the good load to raise
    // it to 1.
    app->userDefaults()->setObject("should_center_on_location", 0);
    EXPECT_EQ(load(fnd::Value(99)), false) << "no map with that id";
    EXPECT_EQ(app->activeMapContainer()->name(), "Default");
    EXPECT_EQ(setting("should_center_on_location"), 0);

    // The id was stored as the number 2, and its text form must find the same map.
    ASSERT_EQ(load(fnd::Value("2")), true);
    EXPECT_EQ(app->activeMapContainer()->name(), "Map 1");
    EXPECT_FLOAT_EQ(app->activeMapContainer()->options()->lat(), 52.25f);
    EXPECT_TRUE(app->activeMapContainer()->isCompatible());
    EXPECT_EQ(setting("should_center_on_location"), 1);
    EXPECT_EQ(setting("weather_stations"), 0);
    EXPECT_EQ(setting("virtual_stations"), 0);
    EXPECT_EQ(setting("map_type"), 1);
}

TEST_F(AppDelegateMapContainersTest, TheConfirmationCountsTellsTheMenuAndFliesTheStar) {
    auto menu = std::make_shared<FakeSideMenu>();
    menu->profileName = "North Sea Trip";
    auto map = std::make_shared<FakeMapScreen>();
    app->setLeftSideMenuController(menu);
    app->setMapSearchViewController(map);
    app->initializeActiveMapContainer();
    // Starting from 4, one save must bring the menu's badge to 5.
    app->userDefaults()->setObject("active_profile_object_count", 4);

    ASSERT_EQ(save("Bay"), true);
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Image);
    EXPECT_EQ(kit::ProgressHUD::state().status, "Bay added to Orvenly: North Sea Trip");
    EXPECT_EQ(menu->badges, std::vector<std::int64_t>{5});
    EXPECT_EQ(menu->pops, std::vector<bool>{true});

    auto& loop = fnd::MainLoop::main();
    // Time is moved on by hand: no star at 2.9 seconds, a star at 3.1, and none again at 4.7. A
    // change to the delay or to the length of the flight has to stay within these marks.
    loop.advance(2.9);
    EXPECT_TRUE(map->view->subviews().empty()) << "the star waits 3 seconds";
    loop.advance(0.2);
    ASSERT_EQ(map->view->subviews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(map->view->subviews()[0])) << "the star";
    loop.advance(1.6);
    EXPECT_TRUE(map->view->subviews().empty()) << "and goes after its flight";
}

TEST_F(AppDelegateMapContainersTest, ASignedInSaveAndLoadKeepTheNameAsTyped) {
    signIn();
    // The last viewed profile decides where a new map goes, and the request below must carry it as
    // profile_id.
    app->userDefaults()->setObject("lastProfileViewed", 502);
    app->initializeActiveMapContainer();
    app->activeMapContainer()->options()->setZoom(9);
    // The ampersand and the non-ASCII letters test the query encoding: a raw "&" would end the
    // parameter and leave only "Sun " as the name.
    const std::string name = "Sun & Fun – Zürich Süd";

    ASSERT_EQ(save(name), true);
    const auto requests = server().recordedRequests(kAddContainerPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("name"), name);
    EXPECT_EQ(requests[0].queryValue("profile_id"), "502");
    EXPECT_EQ(setting("active_profile_object_count"), 3);
    EXPECT_TRUE(app->localContainersRaw().empty()) << "nothing stays on the device";

    const auto trip = client()->getProfiles(502);
    ASSERT_EQ(trip->profiles().size(), 1u);
    ASSERT_FALSE(trip->profiles()[0]->containers().empty());
    // Takes the last map in the profile as the one just added.
    const auto savedId = trip->profiles()[0]->containers().back()->container_id();

    std::vector<std::int64_t> models;
    // The callback writes to a local vector, so the observer is removed again before that vector
    // goes out of scope.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, "ForecastModelID",
        [&](const fnd::Notification& n) { models.push_back(fnd::integerValue(n.object)); });
    // Goes back to the default view with zoom 11, so the name and the zoom of 9 seen later must
    // come from the server.
    app->initializeActiveMapContainer();
    ASSERT_EQ(load(fnd::Value(savedId)), true);
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(app->activeMapContainer()->name(), name);
    EXPECT_EQ(app->activeMapContainer()->options()->zoom(), 9);
    EXPECT_EQ(setting("should_center_on_location"), 1);
    EXPECT_TRUE(models.empty()) << "an observation map names no model";

    // Holds its own copy of the pointer; a reference could follow a changed active map and the
    // comparison below would then prove nothing.
    const auto loaded = app->activeMapContainer();
    EXPECT_EQ(load(fnd::Value(999999)), false) << "a map the server does not have";
    EXPECT_EQ(app->activeMapContainer(), loaded) << "the map stays on the view it had";
}

TEST_F(AppDelegateMapContainersTest, ACompatibleServerViewIsUpdatedInPlace) {
    signIn();
    ASSERT_EQ(load(fnd::Value(8001)), true);
    ASSERT_TRUE(app->activeMapContainer()->isCompatible());
    EXPECT_EQ(setting("radar_layer"), 0);
    EXPECT_EQ(setting("map_type"), 2);

    // The update goes to the id that was loaded, and the zero add requests show that no second map
    // is made along the way.
    ASSERT_EQ(save("Bay Area Radar at 12", false), true);
    const auto updates = server().recordedRequests(kUpdateContainerPath);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].queryValue("container_id"), "8001");
    EXPECT_EQ(server().requestCount(kAddContainerPath), 0u);
    // Reading the map back shows that the new name was stored, not merely sent.
    const auto updated = client()->getContainer(fnd::Value(8001));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name(), "Bay Area Radar at 12");
}

TEST_F(AppDelegateMapContainersTest, AFailedServerSaveShowsTheFailureAndCountsNothing) {
    signIn();
    app->initializeActiveMapContainer();
    // A known count lets the test see that a refused save neither raises it nor sends a badge to
    // the menu.
    app->userDefaults()->setObject("active_profile_object_count", 4);
    standin::Fault fault;
    fault.httpStatus = 503;
    server().injectFault(kAddContainerPath, fault);
    auto menu = std::make_shared<FakeSideMenu>();
    app->setLeftSideMenuController(menu);

    EXPECT_EQ(save("Lost"), false);
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Error);
    EXPECT_EQ(setting("active_profile_object_count"), 4);
    EXPECT_TRUE(menu->badges.empty());
}

TEST_F(AppDelegateMapContainersTest, GuestMapsGoToTheServerAfterSignInAndAFailedOneStays) {
    app->initializeActiveMapContainer();
    ASSERT_EQ(save(app->getDefaultMapContainerName()), true);
    ASSERT_EQ(save(app->getDefaultMapContainerName()), true);
    ASSERT_EQ(app->localContainersRaw().size(), 2u);

    signIn();
    bool ran = false;
    // Called directly because the upload() helper would fail here: with no viewed profile the
    // callback is not run at all, not even with zero counts.
    app->uploadLocalContainers([&ran](std::size_t, std::size_t) { ran = true; });
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(ran) << "nothing is sent before a profile was viewed";
    EXPECT_EQ(server().requestCount(kAddContainerPath), 0u);

    app->userDefaults()->setObject("lastProfileViewed", 502);
    standin::Fault fault;
    fault.malformedBody = true;
    // The broken reply is used up by the first request, so "Map 1" fails and "Map 2" goes through,
    // which gives one added and one kept.
    fault.times = 1;
    server().injectFault(kAddContainerPath, fault);
    const auto first = upload();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, std::make_pair(std::size_t{1}, std::size_t{1}));
    ASSERT_EQ(app->localContainersRaw().size(), 1u);
    EXPECT_EQ(app->localContainersRaw()[0]["container_name"], "Map 1") << "the map the server refused stays";
    // The raw list holds what still has to be sent, while the records go on showing both maps.
    // From here on the two lists differ in length.
    EXPECT_EQ(app->localContainers().size(), 2u) << "the records stay until sign-out";

    restart();
    app->unarchiveLocalContainers();
    ASSERT_EQ(app->localContainersRaw().size(), 1u) << "and it stays on disk for the next check";
    signIn();
    app->userDefaults()->setObject("lastProfileViewed", 502);
    const auto second = upload();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, std::make_pair(std::size_t{1}, std::size_t{0}));
    EXPECT_TRUE(app->localContainersRaw().empty());

    const auto trip = client()->getProfiles(502);
    ASSERT_EQ(trip->profiles().size(), 1u);
    std::vector<std::string> names;
    for (const auto& container : trip->profiles()[0]->containers()) {
        names.push_back(container->name().value_or(""));
    }
    // The order is that of arrival: "Map 2" got through in the first upload and "Map 1" in the
    // second. An exact match also rules out duplicates.
    EXPECT_EQ(names, (std::vector<std::string>{"Map 2", "Map 1"})) << "each map once";
}

TEST_F(AppDelegateMapContainersTest, AnUploadAskedForWhileOneRunsSendsNoMapTwice) {
    app->initializeActiveMapContainer();
    ASSERT_EQ(save(app->getDefaultMapContainerName()), true);
    ASSERT_EQ(save(app->getDefaultMapContainerName()), true);
    signIn();
    app->userDefaults()->setObject("lastProfileViewed", 502);

    std::vector<std::pair<std::size_t, std::size_t>> outcomes;
    const auto record = [&outcomes](std::size_t added, std::size_t kept) {
        outcomes.emplace_back(added, kept);
    };
    app->uploadLocalContainers(record);
    // A second token check before the first upload has answered.
    app->uploadLocalContainers(record);
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    // Here the wait is meant to run out. For one second there must be neither a second answer nor
    // a third add request, since two maps need just two. The overlapping call is thus dropped
    // without running its callback.
    EXPECT_FALSE(fnd::MainLoop::main().pumpUntil(
        [&] { return outcomes.size() > 1 || server().requestCount(kAddContainerPath) > 2; }, 1.0))
        << "the second request for an upload sent the maps again";
    EXPECT_EQ(outcomes.front(), std::make_pair(std::size_t{2}, std::size_t{0}));

    const auto trip = client()->getProfiles(502);
    ASSERT_EQ(trip->profiles().size(), 1u);
    EXPECT_EQ(trip->profiles()[0]->containers().size(), 2u) << "each map once";
}

TEST_F(AppDelegateMapContainersTest, AGuestDeletionAfterAPartialUploadKeepsTheMapsStillOnTheDevice) {
    app->initializeActiveMapContainer();
    const std::string first = app->getDefaultMapContainerName();
    ASSERT_EQ(save(first), true);
    ASSERT_EQ(save(app->getDefaultMapContainerName()), true);
    // Copied before the upload, since the id is needed later to delete this map.
    const std::int32_t firstId = app->localContainers()[0]->container_id();

    // The server takes the first map and refuses the second.
    server().setRoute(kAddContainerPath, [first](const standin::Request& request) {
        if (request.queryValue("name") == first) {
            return standin::Envelope::reply(standin::Envelope::success, "OK", {{"container_id", 9100}});
        }
        return standin::Envelope::reply(standin::Envelope::invalidParameter, "refused");
    });
    signIn();
    app->userDefaults()->setObject("lastProfileViewed", 502);
    ASSERT_EQ(upload(), std::make_optional(std::make_pair(std::size_t{1}, std::size_t{1})));
    // The lists no longer line up: record 0 is "Map 1", but raw entry 0 is now "Map 2". Deleting
    // from the raw list by the record's position would throw away the one map the server does not
    // have.
    ASSERT_EQ(app->localContainers().size(), 2u);

    // The session ends without a sign-out (the server dropped it): a guest
    // again, who deletes the map the server took.
    KRAPI::sharedKRAPI()->setAccessLevel(0);
    // The answer is the position of the removed record, 0, and the raw list must stay as it was.
    ASSERT_EQ(app->removeLocalContainer(firstId), std::optional<std::size_t>{0});
    ASSERT_EQ(app->localContainersRaw().size(), 1u);
    EXPECT_EQ(app->localContainersRaw()[0]["container_name"], "Map 2");

    // Reading the file again shows that the deletion did not write a list without "Map 2".
    restart();
    app->unarchiveLocalContainers();
    ASSERT_EQ(app->localContainers().size(), 1u) << "the refused map is still on the device";
    EXPECT_EQ(app->localContainers()[0]->name(), "Map 2");
}

// Two loads answered out of order: the map shows the view chosen last.
TEST_F(AppDelegateMapContainersTest, TheViewChosenLastStaysActiveWhateverOrderTheAnswersCome) {
    signIn();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Setting a promise twice throws, and both the test body and the guard below release it, so
    // the flag lets only the first call through.
    bool releasedOnce = false;
    const auto releaseOnce = [&] {
        if (!releasedOnce) {
            releasedOnce = true;
            release.set_value();
        }
    };
    // A failed ASSERT leaves the test early. The guard then still releases the handler, which
    // would otherwise wait forever. It is declared after the promise so that it runs while the
    // promise is alive.
    const fnd::ScopeGuard unblock(releaseOnce);
    server().setRoute(kGetContainerPath, [released](const standin::Request& request) {
        const std::string id = request.queryValue("container_id");
        // Only the first view asked for is held back; 8003 is answered at once and overtakes it.
        if (id == "8001") {
            released.wait();
        }
        // The options travel as JSON text inside the reply, not as a nested object.
        const std::string options =
            R"({"lat":1.0,"lon":2.0,"zoom":9,"mapBackground":"Map","mapMode":"obs","overlays":{}})";
        return standin::Envelope::reply(standin::Envelope::success, "OK",
                                        {{"container_id", std::stoi(id)},
                                         {"profile_id", 501},
                                         {"container_type_id", "Map"},
                                         {"options", options},
                                         {"container_name", "View " + id}});
    });

    std::vector<std::pair<std::int64_t, bool>> outcomes;
    app->loadActiveMapContainer(fnd::Value(8001), [&](bool loaded) { outcomes.emplace_back(8001, loaded); });
    app->loadActiveMapContainer(fnd::Value(8003), [&](bool loaded) { outcomes.emplace_back(8003, loaded); });
    // The one outcome so far has to be that of 8003, as 8001 is still held on the server.
    ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 1; }));
    EXPECT_EQ(app->activeMapContainer()->name(), "View 8003");
    releaseOnce();
    ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 2; }));
    // The server did answer 8001 with success, yet its load reports false because a later choice
    // has replaced it.
    EXPECT_EQ(outcomes[1], std::make_pair(std::int64_t{8001}, false)) << "the older answer came last";
    EXPECT_EQ(app->activeMapContainer()->name(), "View 8003");
}

TEST_F(AppDelegateMapContainersTest, ACorruptSavedMapsFileIsReportedAndReadAsNoMaps) {
    // The escape ends after 01 because "g" is not a hex digit, so the file starts with one control
    // byte followed by the word.
    ASSERT_TRUE(fnd::AtomicFile::write(localFile(), "\x01garbage"));
    velmora::test::ReportRecorder recorder;
    app->unarchiveLocalContainers();
    EXPECT_TRUE(app->localContainers().empty());
    EXPECT_TRUE(app->localContainersRaw().empty());
    EXPECT_EQ(recorder.countContaining("localContainers.cache"), 1u);
    EXPECT_FALSE(std::filesystem::exists(localFile())) << "moved aside";

    app->initializeActiveMapContainer();
    // With the bad file out of the way, a save must create a new one that the restarted app can
    // read.
    ASSERT_EQ(save("Fresh"), true);
    restart();
    app->unarchiveLocalContainers();
    EXPECT_EQ(app->localContainers().size(), 1u);
}

TEST_F(AppDelegateMapContainersTest, AStoredRegionIsTheRegionOfItsCentreAndZoom) {
    app->manuallySaveMapRegionToDisk(37.75f, -122.35f, 11);
    const auto stored = fnd::SettingsSuite(app->userDefaults()->filePath()).dataForKey("savedMapRegion");
    ASSERT_TRUE(stored);
    const auto region = MapZoomRegion::fromBytes(*stored);
    ASSERT_TRUE(region);
    // The coordinates pass through float, and -122.35 has no exact float form, so the expected
    // values are widened from the same floats instead of written as doubles.
    EXPECT_EQ(region->center.latitude, static_cast<double>(37.75f));
    EXPECT_EQ(region->center.longitude, static_cast<double>(-122.35f));
    // This is exactly 225 / 2048, with 2048 being 2 to the power of the zoom level 11.
    EXPECT_DOUBLE_EQ(region->span.longitudeDelta, 0.10986328125);
    // Byte equality ties the stored form to getRegion(), so both must keep working out the region
    // in the same way.
    EXPECT_EQ(*stored, MapZoomRegion::bytes(app->getRegion({37.75f, -122.35f}, 11)));
}

} // namespace
