#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Classes/map/AccessorizedCalloutMapAnnotationView.h"
#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/CalloutView.h"
#include "Classes/map/GenericAnnotationView.h"
#include "Classes/map/KRSpotView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/OnsiteReportAnnotation.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGraphGetGraphRequest.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/station/SharedStationPage.h"
#include "Classes/station/StationDetailViewController.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapView.h"
#include "platform/maps/PinAnnotationView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"

namespace map_search_view_controller_selection_test {

constexpr const char* kGraphPath = "/krengine/rest/graph/getGraph";

// The map screen with the hooks of its other layers recorded.
class RecordingMapScreen : public MapSearchViewController {
public:
    explicit RecordingMapScreen(fnd::Passkey key) : MapSearchViewController(key) {}
    void executeNowcast(const maps::Coordinate& coordinate) override { nowcasts.push_back(coordinate); }
    void fetchForecastPointData() override { ++forecastPointFetches; }
    void hideHelperInfoWindow(bool remember) override { hintHiddenForGood += remember ? 1 : 0; }
    // Stands in for the bubble picture of the onsite layer.
    void setOnsitePinImage(maps::AnnotationView& pinView, const OnsiteReportAnnotation&) override {
        pinImages.push_back(&pinView);
        pinView.setImage(gfx::Image::named("star"));
    }

    std::vector<maps::Coordinate> nowcasts;
    int forecastPointFetches = 0;
    int hintHiddenForGood = 0;
    std::vector<maps::AnnotationView*> pinImages;
};

std::shared_ptr<KRSpot> makeSelectionSpot(std::uint64_t spotId, std::uint64_t type, const std::string& name,
                                          double latitude, double longitude) {
    fnd::Value row{{"name", name}, {"type", type}, {"lat", latitude}, {"lon", longitude}};
    if (spotId != 0) {
        row["spot_id"] = spotId;
        row["spot_rank"] = 1;
        row["provider"] = 1;
        row["spot_status"] = 1;
    }
    return KRSpot::initWithSpotData(KRDataRow(row));
}

class MapSearchViewControllerSelectionTest : public velmora::test::MapScreenTest {
protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        recording_ = fnd::make<RecordingMapScreen>();
        recording_->setInterfaceFileName("MapSearchViewController");
        screen_ = recording_;
        app_->setMapSearchViewController(screen_);
    }
    void TearDown() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        if (container_) {
            container_->setRightMenuViewController(nullptr);
        }
        app_->setStationDetailViewController(nullptr);
        app_->setContainerViewController(nullptr);
        container_.reset();
        recording_.reset();
        MapScreenTest::TearDown();
    }

    // The map in a side-menu container, as at launch.
    void showMap(const std::string& mode, double latitude, double longitude, int level) {
        screen_->setMode(mode);
        screen_->setModeChanged(false);
        screen_->setLatitude(static_cast<float>(latitude));
        screen_->setLongitude(static_cast<float>(longitude));
        screen_->setZoomLevel(level);
        navigation_ = fnd::make<ui::NavigationController>(screen_);
        container_ = kit::SideMenuContainer::containerWithCenterViewController(
            navigation_, fnd::make<ui::ViewController>(), fnd::make<ui::ViewController>());
        app_->setContainerViewController(container_);
        window_ = showWindow(container_);
        ASSERT_TRUE(settle());
        driver_ = std::make_unique<ui::Driver>(window_);
        driver_->layout();
        // The first reply brings the banner, and the map laid out above it
        // shows a smaller region, which it loads again.
        ASSERT_TRUE(settle());
        driver_->layout();
    }

    std::shared_ptr<AccessorizedCalloutMapAnnotationView> callout() const {
        const auto& anchor = screen_->calloutLayer().calloutAnnotation();
        if (!anchor) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<AccessorizedCalloutMapAnnotationView>(
            screen_->map()->viewForAnnotation(anchor));
    }
    bool calloutOnMap() const {
        const auto annotations = screen_->map()->annotations();
        return screen_->calloutLayer().calloutAnnotation() && std::find(annotations.begin(), annotations.end(),
                                                         screen_->calloutLayer().calloutAnnotation()) != annotations.end();
    }
    // The content view the callout shows.
    std::shared_ptr<CalloutView> shownContent() const {
        const auto container = callout();
        if (!container || container->contentView()->subviews().empty()) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<CalloutView>(container->contentView()->subviews().back());
    }

    // Station markers well inside the map, with a reading.
    std::vector<std::shared_ptr<KRSpotView>> stationMarkers() const {
        std::vector<std::shared_ptr<KRSpotView>> found;
        const gfx::Rect bounds = screen_->map()->bounds();
        for (const auto& marker : markerViews()) {
            const auto spot = std::dynamic_pointer_cast<KRSpot>(marker->annotation());
            const gfx::Point centre = marker->convertPointToView({15, 15}, screen_->map().get());
            if (spot && spot->type() == KRSpot::WeatherStation && spot->observation() && centre.x > 95 &&
                centre.x < bounds.width() - 95 && centre.y > 190 && centre.y < bounds.height() - 30) {
                found.push_back(marker);
            }
        }
        return found;
    }
    // A marker that A's callout does not cover.
    std::shared_ptr<KRSpotView> markerAwayFrom(const KRSpotView& a) const {
        const gfx::Point pa = a.convertPointToView({15, 15}, nullptr);
        const gfx::Rect shown =
            screen_->map()->convertRectToView(screen_->map()->bounds(), nullptr).insetBy(20, 20);
        for (const auto& marker : markerViews()) {
            const gfx::Point p = marker->convertPointToView({15, 15}, nullptr);
            if (marker.get() != &a && shown.contains(p) && (std::abs(p.x - pa.x) > 120 || p.y > pa.y + 40)) {
                return marker;
            }
        }
        return nullptr;
    }
    // Two markers far enough apart that a tap on one never reaches the
    // other's callout; the first station with room for its callout, or the
    // next, since the order of the markers follows the replies.
    std::pair<std::shared_ptr<KRSpotView>, std::shared_ptr<KRSpotView>> markersApart() const {
        for (const auto& marker : stationMarkers()) {
            if (auto other = markerAwayFrom(*marker)) {
                return {marker, other};
            }
        }
        return {};
    }
    // A point of the bare map, away from markers and the callout.
    std::optional<gfx::Point> bareMapPoint() const {
        const auto& map = screen_->map();
        const auto container = callout();
        for (double y = 120; y < 520; y += 17) {
            for (double x = 12; x < 308; x += 13) {
                const gfx::Point point = map->convertPointToView({x, y}, nullptr);
                const auto hit = window_->hitTest(point);
                bool nearCallout = false;
                if (container && container->superview()) {
                    const gfx::Rect frame = container->convertRectToView(container->bounds(), nullptr);
                    nearCallout = frame.insetBy(-20, -20).contains(point);
                }
                if (hit && map->isMapSurface(hit.get()) && !nearCallout) {
                    return point;
                }
            }
        }
        return std::nullopt;
    }
    void tapBareMap() {
        const auto point = bareMapPoint();
        ASSERT_TRUE(point);
        driver_->tapPoint(*point);
        fnd::MainLoop::main().runPending();
    }
    void tapMarker(const std::shared_ptr<KRSpotView>& marker) {
        ASSERT_TRUE(driver_->tap(marker));
        fnd::MainLoop::main().runPending();
        screen_->map()->layoutIfNeeded();
    }

    std::shared_ptr<RecordingMapScreen> recording_;
    std::shared_ptr<kit::SideMenuContainer> container_;
    std::unique_ptr<ui::Driver> driver_;
};

// A tap on a station's marker opens its callout over the markers, with the
// station's name, its reading's time and wind and the server's graph of it;
// the station becomes the current spot and its page fills the right-hand
// panel. A tap on the bare map closes the callout.
TEST_F(MapSearchViewControllerSelectionTest, TappingAMarkerOpensItsCalloutAndTheStationPage) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    const auto marker = markers.front();
    const auto spot = std::static_pointer_cast<KRSpot>(marker->annotation());
    server().clearRecordedRequests();

    tapMarker(marker);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(callout());
    EXPECT_EQ(callout()->reuseIdentifier(), "CalloutAnnotation1");
    EXPECT_EQ(callout()->frame().size, gfx::Size(180, 185));
    EXPECT_EQ(callout()->parentAnnotationView(), marker);
    EXPECT_EQ(screen_->calloutLayer().selectedAnnotationView(), marker);
    EXPECT_EQ(callout()->superview()->subviews().back(), callout()) << "the callout lies above the markers";
    const gfx::Point anchor = marker->center() - marker->centerOffset();
    EXPECT_NEAR(callout()->center().y, anchor.y - 85, 0.5);

    const auto content = shownContent();
    ASSERT_EQ(content, screen_->calloutLayer().calloutView1());
    EXPECT_EQ(content->frame().origin, gfx::Point(0, -15));
    EXPECT_EQ(content->calloutLabel1()->text(), spot->title().value_or("?"));
    EXPECT_FALSE(content->calloutLabel2()->text().empty()) << "the wind line";
    EXPECT_EQ(content->calloutLabel2()->text(), app_->currentSpot()->subtitle().value_or("?"));
    ASSERT_TRUE(app_->currentSpot()->observation());
    EXPECT_EQ(content->calloutLabel1a()->text(),
              app_->currentSpot()->observation()->timestampString().value_or("?"));
    // The graph is asked for once the spot's own reply has come.
    fnd::MainLoop::main().pumpUntil([&] { return content->calloutImageView1()->image() != nullptr; });
    const auto& graph = content->calloutImageView1()->image();
    ASSERT_TRUE(graph) << "the server's graph of the station";
    EXPECT_EQ(graph->size(), gfx::Size(152, 62));
    EXPECT_TRUE(content->progressIndicator()->isHidden());
    EXPECT_FALSE(content->progressIndicator()->isAnimating());
    const std::vector<std::string> titles{"More", "Forecast", "Save Spot", "Graph"};
    const std::vector<std::shared_ptr<ui::Button>> buttons{content->button1(), content->button2(),
                                                           content->button3(), content->button4()};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->titleForState(ui::ControlState::Normal).value_or(""), titles[i]);
        EXPECT_TRUE(driver_->isVisible(*buttons[i]));
    }
    const auto graphs = server().recordedRequests(kGraphPath);
    ASSERT_FALSE(graphs.empty());
    EXPECT_EQ(graphs.front().queryValue("spot_id"), std::to_string(spot->spotID()));

    EXPECT_EQ(app_->currentSpot()->spotID(), spot->spotID());
    EXPECT_EQ(app_->currentSpotId(), static_cast<std::int64_t>(spot->spotID()));
    const auto panel =
        std::dynamic_pointer_cast<ui::NavigationController>(container_->rightMenuViewController());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(app_->stationDetailViewController());
    EXPECT_EQ(panel->topViewController(), app_->stationDetailViewController());

    tapBareMap();
    EXPECT_FALSE(calloutOnMap());
    EXPECT_FALSE(screen_->calloutLayer().selectedAnnotationView());
    EXPECT_TRUE(screen_->calloutLayer().calloutAnnotation()) << "kept for the next selection";

    // The next selection moves it and brings a new page holder.
    tapMarker(markers.back());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(calloutOnMap());
    EXPECT_NE(container_->rightMenuViewController(), panel);
    EXPECT_EQ(shownContent()->calloutLabel1()->text(),
              std::static_pointer_cast<KRSpot>(markers.back()->annotation())->title().value_or("?"));
}

// A marker high on the map: its callout would reach under the legend bar,
// which covers the map's top. The map moves it down into view, below the
// bar.
TEST_F(MapSearchViewControllerSelectionTest, ACalloutUnderTheLegendBarMovesDownIntoView) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto& map = screen_->map();
    const auto& bar = screen_->legendLayer().bar();
    ASSERT_TRUE(bar && !bar->isHidden());
    const double barBottom = bar->convertRectToView(bar->bounds(), map.get()).maxY();
    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    const auto spot = std::static_pointer_cast<KRSpot>(markers.front()->annotation());
    // The marker 150 points below the map's top edge, in the middle.
    const gfx::Point at = map->convertCoordinateToPoint(spot->coordinate(), map.get());
    const maps::Coordinate centre =
        map->convertPointToCoordinate({at.x, at.y - 150 + map->bounds().midY()}, map.get());
    moveTo(centre.latitude, centre.longitude);
    ASSERT_TRUE(settle());
    std::shared_ptr<KRSpotView> marker;
    for (const auto& view : markerViews()) {
        const auto shown = std::dynamic_pointer_cast<KRSpot>(view->annotation());
        if (shown && shown->spotID() == spot->spotID()) {
            marker = view;
        }
    }
    ASSERT_TRUE(marker);
    ASSERT_LT(map->convertCoordinateToPoint(spot->coordinate(), map.get()).y, 160);

    tapMarker(marker);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(callout());
    const gfx::Rect frame = callout()->frame();
    EXPECT_GE(frame.minY(), barBottom + 10 - 0.01) << "clear of the bar";
    EXPECT_LE(frame.maxY(), map->bounds().maxY());
    EXPECT_EQ(map->selectedAnnotations().size(), 1u);
}

// A callout left open while the map moves under it by code lies half past
// the left edge (the map's region is restored when it shows again, as after
// Setup & Help): once the map is laid out again, shown again or turned, the
// callout moves back into view, clear of the edges and below the legend bar.
TEST_F(MapSearchViewControllerSelectionTest, AnOpenCalloutMovesBackIntoViewWhenTheMapIsLaidOutAgain) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto& map = screen_->map();
    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    const auto spot = std::static_pointer_cast<KRSpot>(markers.front()->annotation());
    tapMarker(markers.front());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(callout());

    const auto pushAndPop = [&] {
        navigation_->pushViewController(fnd::make<ui::ViewController>(), false);
        ASSERT_TRUE(settle());
        navigation_->popViewController(false);
    };
    const auto turn = [&] {
        ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    };
    const std::pair<const char*, std::function<void()>> layouts[] = {{"shown again", pushAndPop},
                                                                     {"turned", turn}};
    for (const auto& [what, layOutAgain] : layouts) {
        SCOPED_TRACE(what);
        // The marker 20 points from the map's left edge: its callout, 180
        // points wide over it, reaches past that edge.
        const gfx::Point at = map->convertCoordinateToPoint(spot->coordinate(), map.get());
        const maps::Coordinate centre =
            map->convertPointToCoordinate({at.x - 20 + map->bounds().midX(), at.y}, map.get());
        // Where the map goes back to when it shows again.
        screen_->setLatitude(static_cast<float>(centre.latitude));
        screen_->setLongitude(static_cast<float>(centre.longitude));
        moveTo(centre.latitude, centre.longitude);
        ASSERT_TRUE(settle());
        driver_->layout();
        ASSERT_TRUE(callout());
        ASSERT_LT(callout()->frame().minX(), 0) << "the callout stands past the left edge";

        layOutAgain();
        ASSERT_TRUE(settle());
        driver_->layout();
        ASSERT_TRUE(callout());
        const gfx::Rect frame = callout()->frame();
        const auto& bar = screen_->legendLayer().bar();
        const double barBottom =
            bar && !bar->isHidden() ? bar->convertRectToView(bar->bounds(), map.get()).maxY() : 0;
        EXPECT_GE(frame.minX(), 10 - 0.01) << frame;
        EXPECT_LE(frame.maxX(), map->bounds().maxX() - 10 + 0.01) << frame;
        EXPECT_GE(frame.minY(), barBottom + 10 - 0.01) << frame << " under the bar at " << barBottom;
    }
}

// The wind list takes the shared station page while the marker's callout
// stays open on the map; back on the map, "More" shows the page in the
// panel all the same, not an empty panel.
TEST_F(MapSearchViewControllerSelectionTest, MoreShowsTheStationPageAListTookMeanwhile) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    tapMarker(markers.front());
    ASSERT_TRUE(settle());
    const auto page = app_->stationDetailViewController();
    ASSERT_TRUE(page);

    const auto list = fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>());
    list->pushViewController(SharedStationPage::takeForShowing(), false);
    ASSERT_EQ(list->topViewController(), page);
    list->popViewController(false);

    fnd::NotificationCenter::defaultCenter().post("AnnotationButtonAction", "button1");
    advance(1);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::RightMenuOpen);
    const auto panel =
        std::dynamic_pointer_cast<ui::NavigationController>(container_->rightMenuViewController());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->topViewController(), page);
    container_->setMenuState(kit::SideMenuState::Closed);
    advance(1);
}

TEST_F(MapSearchViewControllerSelectionTest, EachCalloutButtonPostsItsName) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    tapMarker(markers.front());
    ASSERT_TRUE(settle());
    const auto content = shownContent();
    ASSERT_TRUE(content);
    std::vector<std::string> posted;
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, "AnnotationButtonAction",
        [&](const fnd::Notification& note) { posted.push_back(fnd::textValue(note.object).value_or("")); });
    // Each button also acts (the panel opens, a page comes up, the spot is
    // saved); that is undone before the next tap so its button shows again.
    for (const auto& button :
         {content->button1(), content->button2(), content->button3(), content->button4()}) {
        EXPECT_TRUE(driver_->tap(button)) << driver_->dump();
        fnd::MainLoop::main().runPending();
        ASSERT_TRUE(settle());
        container_->setMenuState(kit::SideMenuState::Closed);
        if (container_->presentedViewController()) {
            container_->dismissViewController(false);
        }
        kit::ProgressHUD::dismiss();
        advance(1);
    }
    EXPECT_EQ(posted, (std::vector<std::string>{"button1", "button2", "button3", "button4"}));
    EXPECT_TRUE(calloutOnMap()) << "a button leaves the callout open";
    EXPECT_EQ(screen_->calloutLayer().selectedAnnotationView(), markers.front());
}

// A touch on the callout's tap area holds the selection for a second:
// taps on another marker and on the bare map do nothing meanwhile; then the
// marker is selected again and the next tap elsewhere closes the callout.
TEST_F(MapSearchViewControllerSelectionTest, TapsWithinTheSecondAfterATapOnTheCalloutDoNothing) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto [a, b] = markersApart();
    ASSERT_TRUE(a && b);
    const auto spotA = std::static_pointer_cast<KRSpot>(a->annotation());
    tapMarker(a);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(callout());

    EXPECT_TRUE(driver_->tapPoint(callout()->convertPointToView({90, 30}, nullptr)));
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(a->preventSelectionChange());
    advance(0.3);
    driver_->tap(b);
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(app_->currentSpot()->spotID(), spotA->spotID()) << "the other marker takes no tap";
    advance(0.3);
    tapBareMap();
    EXPECT_TRUE(calloutOnMap()) << "the callout stays";
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(app_->currentSpot()->spotID(), spotA->spotID());

    advance(0.5);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(a->preventSelectionChange());
    EXPECT_TRUE(b->isEnabled());
    ASSERT_EQ(screen_->map()->selectedAnnotations().size(), 1u);
    EXPECT_EQ(screen_->map()->selectedAnnotations().front(), spotA) << "selected again after the second";
    EXPECT_EQ(screen_->calloutLayer().selectedAnnotationView(), a);
    EXPECT_TRUE(calloutOnMap());

    tapBareMap();
    EXPECT_FALSE(calloutOnMap());
    tapMarker(b);
    EXPECT_EQ(app_->currentSpotId(),
              static_cast<std::int64_t>(std::static_pointer_cast<KRSpot>(b->annotation())->spotID()));
}

// A graph that comes back after the user has left its spot (closed the
// callout, or opened another) is not shown.
TEST_F(MapSearchViewControllerSelectionTest, ASlowGraphForASpotTheUserHasLeftIsNotShown) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto [a, b] = markersApart();
    ASSERT_TRUE(a && b);
    for (const bool openAnother : {false, true}) {
        SCOPED_TRACE(openAnother ? "another spot opened" : "callout closed");
        server().clearRecordedRequests();
        server().injectFault(kGraphPath, standin::Fault{.held = true, .times = 1});
        tapMarker(a);
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }));
        // Every later graph fails, so that only the slow one could bring a picture.
        standin::Fault failing;
        failing.dropConnection = true;
        server().injectFault(kGraphPath, failing);
        if (openAnother) {
            tapMarker(b);
        } else {
            tapBareMap();
            EXPECT_FALSE(calloutOnMap());
            // A graph that came while the callout was open may show; only
            // what comes after it closed must not.
            screen_->calloutLayer().calloutView1()->calloutImageView1()->setImage(nullptr);
        }
        // Only now does the first spot's graph come.
        server().releaseHeldReplies();
        ASSERT_TRUE(settle());
        EXPECT_FALSE(screen_->calloutLayer().calloutView1()->calloutImageView1()->image());
        if (openAnother) {
            EXPECT_TRUE(calloutOnMap());
            EXPECT_EQ(app_->currentSpotId(),
                      static_cast<std::int64_t>(std::static_pointer_cast<KRSpot>(b->annotation())->spotID()));
            // A region reload the tap set off may ask for the graph once more;
            // that fails as well.
            EXPECT_TRUE(fnd::MainLoop::main().pumpUntil(
                [&] { return screen_->calloutLayer().calloutView1()->progressIndicator()->isHidden(); }))
                << "its own graph failed";
            tapBareMap();
        }
        server().clearFault(kGraphPath);
        ASSERT_TRUE(settle());
    }
}

// A new region replaces the markers but keeps the selected one, its callout
// and the graph in it: the selected spot is asked for again at each move,
// but while its reading is the one the graph was drawn from, the graph is
// not.
TEST_F(MapSearchViewControllerSelectionTest, ReloadingTheRegionKeepsTheSelectedMarkerAndItsCallout) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    const auto marker = markers.front();
    const auto spot = marker->annotation();
    tapMarker(marker);
    ASSERT_TRUE(settle());
    const auto container = callout();
    ASSERT_TRUE(container);
    const std::size_t regionRequests = regionRequestsSent();
    const std::size_t graphRequests = server().recordedRequests(kGraphPath).size();

    const maps::Coordinate centre = screen_->map()->centerCoordinate();
    for (int move = 1; move <= 2; ++move) {
        moveTo(centre.latitude + 0.05 * move, centre.longitude + 0.05 * move);
        ASSERT_TRUE(settle());
    }
    EXPECT_GT(regionRequestsSent(), regionRequests);
    EXPECT_EQ(server().recordedRequests(kGraphPath).size(), graphRequests)
        << "the same reading's graph stays";
    EXPECT_EQ(screen_->map()->viewForAnnotation(spot), marker);
    EXPECT_EQ(callout(), container);
    EXPECT_EQ(screen_->calloutLayer().selectedAnnotationView(), marker);
    ASSERT_EQ(shownContent(), screen_->calloutLayer().calloutView1());
    EXPECT_EQ(shownContent()->calloutLabel1()->text(), spot->title().value_or("?"));
    EXPECT_TRUE(shownContent()->calloutImageView1()->image()) << "the refreshed callout has its graph again";
    EXPECT_TRUE(shownContent()->progressIndicator()->isHidden());
}

// Which callout a selection gets, by the kind of annotation, its spot and
// the mode.
TEST_F(MapSearchViewControllerSelectionTest, TheCalloutKindFollowsTheSelectionAndTheMode) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    struct Case {
        const char* name;
        const char* mode;
        std::uint64_t spotId;
        std::uint64_t type;
        const char* reuseIdentifier;
        std::string line; // callout7DayForecastLabel
        bool buttonsShown;
        bool spinning;
    };
    const Case cases[] = {
        {"station", "wind_obs", 901, KRSpot::WeatherStation, "CalloutAnnotation1", "", true, true},
        {"nowcast point", "wind_obs", 902, KRSpot::NowcastPoint, "CalloutAnnotation", "Nowcast Point", true,
         false},
        {"own spot", "customize", 903, KRSpot::UserDefinedSpot, "CalloutAnnotation", "Own Spot", true, false},
        {"station in nowcast", "nowcast", 904, KRSpot::WeatherStation, "CalloutAnnotation", "Station Nowcast",
         true, false},
        {"nowcast point in nowcast", "nowcast", 905, KRSpot::NowcastPoint, "CalloutAnnotation1", "", true,
         true},
        {"map point", "wind_obs", 0, KRSpot::WeatherStation, "CalloutAnnotation",
         "Tap for 7 day forecast for this location", true, false},
        {"forecast point", "wind_forecast", 0, KRSpot::WeatherStation, "CalloutAnnotation2", "Loading...",
         false, true},
    };
    int forecastFetches = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_->setMode(c.mode);
        screen_->setModeChanged(false);
        const maps::Coordinate centre = screen_->map()->centerCoordinate();
        auto spot = makeSelectionSpot(c.spotId, c.type,
                                      c.line.empty() || c.spotId == 0 ? std::string("Somewhere") : c.line,
                                      centre.latitude, centre.longitude);
        screen_->map()->addAnnotation(spot);
        screen_->map()->selectAnnotation(spot, false);
        fnd::MainLoop::main().runPending();
        screen_->map()->layoutIfNeeded();
        ASSERT_TRUE(callout());
        EXPECT_EQ(callout()->reuseIdentifier(), c.reuseIdentifier);
        const auto content = shownContent();
        ASSERT_TRUE(content);
        EXPECT_EQ(content->callout7DayForecastLabel()->text(), c.line);
        EXPECT_EQ(!content->button1()->isHidden(), c.buttonsShown);
        EXPECT_EQ(content->progressIndicator()->isAnimating(), c.spinning);
        EXPECT_EQ(screen_->calloutLayer().annotationType(), c.spotId == 0 ? 2 : 0);
        if (std::string(c.reuseIdentifier) == "CalloutAnnotation") {
            EXPECT_EQ(content->frame().origin.y, c.spotId == 0 ? 5 : 20);
        }
        if (std::string(c.mode) == "wind_forecast") {
            ++forecastFetches;
        }
        EXPECT_EQ(recording_->forecastPointFetches, forecastFetches);
        screen_->map()->deselectAnnotation(spot, false);
        screen_->map()->removeAnnotation(spot);
        screen_->removeCalloutAnnotation();
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(recording_->hintHiddenForGood, 4) << "the name-only and point callouts retire the tap hint";
}

// An onsite report's pin shows the report's text with no buttons; it leaves
// the current spot and the panel alone. Its pin is recycled.
TEST_F(MapSearchViewControllerSelectionTest, AnOnsiteReportShowsItsTextAndLeavesTheCurrentSpot) {
    showMap(MapSearchViewController::kModeOnsite, 54.0, 8.0, 8);
    // The mode loads the reports around first; the test's own comes after
    // them, so that their arrival cannot replace it.
    const auto onsitePinsShown = [&] {
        const auto annotations = screen_->map()->annotations();
        return std::any_of(annotations.begin(), annotations.end(), [](const auto& annotation) {
            return typeid(*annotation) == typeid(OnsiteReportAnnotation);
        });
    };
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(onsitePinsShown)) << "the stand-in's reports of the area";
    ASSERT_TRUE(settle());
    recording_->pinImages.clear();
    const auto before = app_->currentSpot();
    const auto panel = container_->rightMenuViewController();
    auto report = std::make_shared<OnsiteReportAnnotation>();
    report->setCoordinate(screen_->map()->centerCoordinate());
    report->setTitle("Gusty, lots of whitecaps");
    report->setSubtitle("5 Mar 4:00am");
    screen_->map()->addAnnotation(report);
    fnd::MainLoop::main().runPending();
    screen_->map()->layoutIfNeeded();
    const auto pin =
        std::dynamic_pointer_cast<GenericAnnotationView>(screen_->map()->viewForAnnotation(report));
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->reuseIdentifier(), "onsiteReportPin");
    EXPECT_FALSE(pin->canShowCallout());
    ASSERT_EQ(recording_->pinImages.size(), 1u);
    EXPECT_EQ(recording_->pinImages.front(), pin.get());

    // Selected through the map: the reports the mode loads may lie over it.
    screen_->map()->selectAnnotation(report, false);
    fnd::MainLoop::main().runPending();
    screen_->map()->layoutIfNeeded();
    EXPECT_EQ(screen_->calloutLayer().annotationType(), 1);
    const auto content = shownContent();
    ASSERT_TRUE(content);
    EXPECT_EQ(callout()->reuseIdentifier(), "CalloutAnnotation");
    EXPECT_EQ(content->calloutOnsiteReportLabel()->text(), "Gusty, lots of whitecaps\r\n\r\n5 Mar 4:00am");
    for (const auto& button :
         {content->button1(), content->button2(), content->button3(), content->button4()}) {
        EXPECT_TRUE(button->isHidden());
    }
    EXPECT_TRUE(content->progressIndicator()->isHidden());
    EXPECT_EQ(app_->currentSpot(), before);
    EXPECT_EQ(container_->rightMenuViewController(), panel);

    // A late graph of a station callout only clears that callout's picture.
    screen_->calloutLayer().calloutView1()->calloutImageView1()->setImage(gfx::Image::named("star"));
    auto graphRequest = fnd::make<KRAPIGraphGetGraphRequest>();
    screen_->calloutLayer().graphRequestSucceeded(*graphRequest);
    EXPECT_FALSE(screen_->calloutLayer().calloutView1()->calloutImageView1()->image());

    screen_->map()->removeAnnotation(report);
    screen_->removeCalloutAnnotation();
    // Taken straight from the queue, before the reports the onsite mode loads
    // meanwhile can take it.
    const auto recycled = screen_->map()->dequeueReusableAnnotationViewWithIdentifier("onsiteReportPin");
    EXPECT_EQ(recycled, pin) << "pins are recycled";
    ASSERT_TRUE(settle());
}

// Taps on the map framework's own accessories: the standard pin asks for a
// forecast at its place; a marker's detail button makes its spot current.
TEST_F(MapSearchViewControllerSelectionTest, AccessoryTapsByTheKindOfView) {
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    auto place = CalloutMapAnnotation::initWithLatitude(54.1, 7.9);
    screen_->map()->addAnnotation(place);
    fnd::MainLoop::main().runPending();
    screen_->map()->layoutIfNeeded();
    const auto pin =
        std::dynamic_pointer_cast<maps::PinAnnotationView>(screen_->map()->viewForAnnotation(place));
    ASSERT_TRUE(pin) << "an annotation of another kind gets a standard pin";
    EXPECT_EQ(pin->reuseIdentifier(), "Pin");
    EXPECT_TRUE(pin->canShowCallout());
    auto info = std::dynamic_pointer_cast<ui::Button>(pin->rightCalloutAccessoryView());
    ASSERT_TRUE(info);
    screen_->mapViewAnnotationViewCalloutAccessoryControlTapped(*screen_->map(), *pin, *info);
    ASSERT_EQ(recording_->nowcasts.size(), 1u);
    EXPECT_DOUBLE_EQ(recording_->nowcasts.front().latitude, 54.1);
    EXPECT_FALSE(kit::ProgressHUD::isVisible()) << "the overlay follows the tap";
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(kit::ProgressHUD::isVisible());
    EXPECT_EQ(kit::ProgressHUD::state().status, "Retrieving Forecast...");
    kit::ProgressHUD::dismiss();

    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    const auto marker = markers.front();
    auto disclosure = ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure);
    auto plain = ui::Button::buttonWithType(ui::ButtonType::Custom);
    app_->setCurrentSpot(nullptr);
    screen_->mapViewAnnotationViewCalloutAccessoryControlTapped(*screen_->map(), *marker, *plain);
    EXPECT_FALSE(app_->currentSpot()) << "the callout's own tap area changes nothing";
    screen_->mapViewAnnotationViewCalloutAccessoryControlTapped(*screen_->map(), *marker, *disclosure);
    EXPECT_EQ(app_->currentSpot(), marker->annotation());
    advance(1);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::RightMenuOpen);
    EXPECT_EQ(recording_->nowcasts.size(), 1u);
}

// The map with a station's callout open, as a picture: the dark bubble
// stands above the marker and holds the server's graph.
TEST_F(MapSearchViewControllerSelectionTest, AnOpenCalloutIsDrawnAsABubbleWithTheGraph) {
    maps::BaseMapTiles::shared().clearMemory();
    showMap(MapSearchViewController::kModeWindObs, 54.0, 8.0, 8);
    const auto markers = stationMarkers();
    ASSERT_FALSE(markers.empty());
    tapMarker(markers.front());
    ASSERT_TRUE(settle());
    const auto& map = screen_->map();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
    map->layoutIfNeeded();
    const auto content = shownContent();
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->calloutImageView1()->image());

    auto image = ui::Renderer(2).render(*screen_->view());
    ASSERT_TRUE(image);
    image->writePng(std::filesystem::temp_directory_path() / "velmora-map-callout.png");
    const auto pixelAt = [&](const ui::View& view, gfx::Point point) {
        const gfx::Point p = view.convertPointToView(point, screen_->view().get());
        return std::pair<int, int>{static_cast<int>(p.x * 2), static_cast<int>(p.y * 2)};
    };
    const auto isDark = [&](std::pair<int, int> at) {
        const gfx::Color c = image->colorAtPixel(at.first, at.second);
        return c.red() < 0.3 && c.green() < 0.3 && c.blue() < 0.3;
    };
    // The body's corners and the pointer's stem are the bubble's dark.
    const double body = content->bounds().height() - CalloutView::kPointerHeight;
    for (const gfx::Point point : {gfx::Point(4, 4), gfx::Point(176, 4), gfx::Point(4, body - 4),
                                   gfx::Point(176, body - 4), gfx::Point(90, body + 5)}) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        const auto at = pixelAt(*content, point);
        EXPECT_TRUE(isDark(at)) << velmora::test::describePixel(*image, at.first, at.second);
    }
    // Beside the pointer the map shows through.
    const auto beside = pixelAt(*content, {40, body + 10});
    EXPECT_FALSE(isDark(beside)) << velmora::test::describePixel(*image, beside.first, beside.second);
    // The graph draws light lines and coloured wind over the dark bubble.
    const auto& graphView = *content->calloutImageView1();
    std::size_t light = 0;
    std::set<std::uint32_t> colours;
    for (double y = 0; y < graphView.bounds().height(); y += 1) {
        for (double x = 0; x < graphView.bounds().width(); x += 1) {
            const auto at = pixelAt(graphView, {x, y});
            const gfx::Color c = image->colorAtPixel(at.first, at.second);
            light += isDark(at) ? 0 : 1;
            colours.insert((static_cast<std::uint32_t>(c.red() * 31) << 10) |
                           (static_cast<std::uint32_t>(c.green() * 31) << 5) |
                           static_cast<std::uint32_t>(c.blue() * 31));
        }
    }
    EXPECT_GT(light, 150u) << "the graph's lines and bars show";
    EXPECT_GT(colours.size(), 4u);
    EXPECT_TRUE(driver_->findByText(
        std::static_pointer_cast<KRSpot>(markers.front()->annotation())->title().value_or("?")));
}

} // namespace map_search_view_controller_selection_test
