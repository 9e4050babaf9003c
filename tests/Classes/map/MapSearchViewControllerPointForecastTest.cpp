#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <typeinfo>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/CalloutView.h"
#include "Classes/map/ImageMapOverlay.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/ModelData.h"
#include "Classes/server/ModelDataSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/station/StationDetailViewController.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"

namespace map_search_view_controller_point_forecast_test {

using velmora::test::describePixel;

constexpr const char* kModelDataPath = "/krengine/rest/model/getModelDataByLatLon";
constexpr const char* kSpotListPath = "/krengine/rest/spot/getSpotSetByList";
constexpr const char* kNoDataMessage = "Model data is currently not available for the model selected at this "
                                       "location.  Please switch models or zoom out.";

// The map screen in a side-menu container whose right-hand panel holds the
// options menu, as at launch.
class MapSearchViewControllerPointForecastTest : public velmora::test::MapScreenTest {
protected:
    void TearDown() override {
        waitForPointCalls();
        container_.reset();
        velmora::test::MapScreenTest::TearDown();
    }

    void showInContainer(const std::string& mode, double latitude, double longitude, int level) {
        screen_->setMode(mode);
        screen_->setModeChanged(false);
        screen_->setLatitude(static_cast<float>(latitude));
        screen_->setLongitude(static_cast<float>(longitude));
        screen_->setZoomLevel(level);
        options_ = fnd::make<OptionsMenuViewController>(OptionsMenuBuilder::createNoOptionsMenu());
        app_->setRightOptionsMenuController(options_);
        navigation_ = fnd::make<ui::NavigationController>(screen_);
        container_ = kit::SideMenuContainer::containerWithCenterViewController(
            navigation_, fnd::make<ui::ViewController>(), fnd::make<ui::NavigationController>(options_));
        window_ = showWindow(container_);
        ASSERT_TRUE(settle());
    }

    void waitForPointCalls() {
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
            [] { return fnd::MainLoop::main().workInFlight() == 0; }, 30));
        ASSERT_TRUE(settle());
    }

    // A tap at a place on the map, as a finger would.
    void tapAt(const maps::Coordinate& place) {
        const gfx::Point point = screen_->map()->convertCoordinateToPoint(place, nullptr);
        ui::Driver(window_).tapPoint(point);
        fnd::MainLoop::main().runPending();
    }

    std::vector<std::shared_ptr<KRSpot>> forecastPoints() const {
        std::vector<std::shared_ptr<KRSpot>> points;
        for (const auto& spot : spotsOnMap()) {
            if (spot->spotID() == 0 && spot->favSpotID() == 0) {
                points.push_back(spot);
            }
        }
        return points;
    }

    std::shared_ptr<ui::ViewController> rightPanelRoot() const {
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(container_->rightMenuViewController());
        return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front()
                                                                    : nullptr;
    }

    std::shared_ptr<OptionsMenuViewController> options_;
    std::shared_ptr<kit::SideMenuContainer> container_;
};

std::shared_ptr<ModelData> step(const char* timeUtc, float windSpeed, const char* compass) {
    auto data = std::make_shared<ModelData>();
    data->setModel_time_utc(std::string(timeUtc));
    data->setModel_run_time_utc(std::string("2015-06-01 12:00:00+0000"));
    data->setModel_run_name(std::string("12Z"));
    data->setWind_speed(windSpeed);
    data->setWind_dir(23);
    data->setWind_dir_txt(std::string(compass));
    data->setTemp(61.5f);
    return data;
}

std::shared_ptr<ModelDataSet> dataSet(std::vector<std::shared_ptr<ModelData>> steps,
                                      const char* zone = "GMT-8") {
    auto set = std::make_shared<ModelDataSet>();
    set->setModel_name(std::string("Alpha"));
    set->setLocal_timezone_short(std::string(zone));
    set->setModel_data(std::move(steps));
    set->setStatus(std::make_shared<Status>(0, std::string("OK")));
    return set;
}

// A reply with this status and no steps, as the client reads one.
std::shared_ptr<ModelDataSet> dataSetWithStatus(std::int64_t code, const char* message) {
    auto set = dataSet({});
    set->setStatus(std::make_shared<Status>(code, std::string(message)));
    return set;
}

constexpr const char* kNotLoadedMessage = "The forecast could not be loaded.";

// The callout's texts for the active time step, read from a reply of the
// point's model data: the first step at the chosen instant wins, times are
// written in the point's zone whatever the device's. An answer that gives no
// step ends in the fixed message; a reply that did not come or is no answer
// (an error status, a body that is not the server's) says that the forecast
// could not be loaded, with Retry.
TEST_F(MapSearchViewControllerPointForecastTest, CalloutShowsTheActiveStepOrTheFixedMessage) {
    showInContainer(MapSearchViewController::kModeWindForecast, 37.8, -122.45, 9);
    fnd::TimeZone::setDeviceForTests(fnd::TimeZone::named("Asia/Tokyo"));
    const fnd::ScopeGuard restoreZone([] { fnd::TimeZone::setDeviceForTests(std::nullopt); });
    app_->setCurrentSpot(MapSearchViewController::forecastPointSpot({37.12345, -122.5}));

    // Three steps of one run; the second and the third carry the same time.
    const auto steps = std::vector<std::shared_ptr<ModelData>>{
        step("2015-06-01 15:00:00+0000", 3.0f, "S"), step("2015-06-01 18:00:00+0000", 12.34f, "NNE"),
        step("2015-06-01 18:00:00+0000", 20.0f, "W")};
    // The map's list is written in the area's zone: 11:00 at -0700 is 18:00 UTC.
    const std::vector<std::string> timeSteps{"2015-06-01 08:00:00-0700", "2015-06-01 11:00:00-0700"};
    struct Case {
        const char* name;
        std::shared_ptr<ModelDataSet> data;
        std::vector<std::string> timeSteps;
        std::int32_t index;
        const char* windUnit;
        const char* wind = nullptr;    // calloutLabel2; null: the message below
        const char* time = nullptr;    // calloutLabel3
        const char* runLine = nullptr; // calloutLabel4
        const char* message = kNoDataMessage;
    };
    const Case cases[] = {
        {"second step, knots", dataSet(steps), timeSteps, 1, "kts", "12.3 kts NNE", "Mon 01 Jun 10 AM",
         "Alpha 12Z Mon 01 Jun 2015"},
        {"second step, km/h", dataSet(steps), timeSteps, 1, "kph", "12.3 kph NNE", "Mon 01 Jun 10 AM",
         "Alpha 12Z Mon 01 Jun 2015"},
        {"first step in UTC", dataSet(steps, "UTC"), timeSteps, 0, "mph", "3.0 mph S", "Mon 01 Jun 3 PM",
         "Alpha 12Z Mon 01 Jun 2015"},
        {"no step at the chosen time", dataSet(steps), {"2015-06-01 09:00:00-0700"}, 0, "kts", nullptr},
        {"index past the list", dataSet(steps), timeSteps, 2, "kts", nullptr},
        {"negative index", dataSet(steps), timeSteps, -1, "kts", nullptr},
        {"no time steps", dataSet(steps), {}, 0, "kts", nullptr},
        {"unreadable time step", dataSet(steps), {"tomorrow"}, 0, "kts", nullptr},
        {"reply without steps", dataSet({}), timeSteps, 1, "kts", nullptr},
        {"the server has no data", dataSetWithStatus(6, "No models for this place"), timeSteps, 1, "kts"},
        {"no reply", nullptr, timeSteps, 1, "kts", nullptr, nullptr, nullptr, kNotLoadedMessage},
        {"no answer", dataSetWithStatus(Tallomir::kNoReply, "No reply from the server"), timeSteps, 1, "kts",
         nullptr, nullptr, nullptr, kNotLoadedMessage},
        {"an error status", dataSetWithStatus(99, "Internal error"), timeSteps, 1, "kts", nullptr, nullptr,
         nullptr, kNotLoadedMessage},
        {"a body that is not the server's", dataSetWithStatus(Tallomir::kBadReply, "not JSON"), timeSteps, 1,
         "kts", nullptr, nullptr, nullptr, kNotLoadedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto panelBefore = container_->rightMenuViewController();
        screen_->forecastLayer().setModelTimeSteps(c.timeSteps, c.index);
        screen_->pointForecastLayer().showPointData(c.data, c.windUnit);
        const auto& callout = screen_->calloutLayer().calloutView2();
        ASSERT_TRUE(callout);
        EXPECT_TRUE(callout->progressIndicator()->isHidden());
        EXPECT_FALSE(callout->progressIndicator()->isAnimating());
        const auto& failure = screen_->pointForecastLayer().loadFailureView();
        const bool failureShown =
            failure && failure->superview().get() == callout.get() && !failure->isHidden();
        EXPECT_EQ(failureShown, c.message == kNotLoadedMessage);
        if (!c.wind) {
            EXPECT_EQ(failureShown ? failure->messageLabel()->text()
                                   : callout->calloutOnsiteReportLabel()->text(),
                      c.message);
            for (const auto& label :
                 {callout->calloutLabel1(), callout->calloutLabel2(), callout->calloutLabel3(),
                  callout->calloutLabel4(), callout->callout7DayForecastLabel()}) {
                EXPECT_EQ(label->text(), "");
            }
            EXPECT_TRUE(callout->button1()->isHidden());
            EXPECT_TRUE(callout->button4()->isHidden());
            EXPECT_EQ(container_->rightMenuViewController(), panelBefore) << "the panel stays as it was";
            continue;
        }
        EXPECT_EQ(callout->calloutLabel1()->text(), "Forecasted Wind");
        EXPECT_EQ(callout->calloutLabel2()->text(), c.wind);
        EXPECT_EQ(callout->calloutLabel3()->text(), c.time);
        EXPECT_EQ(callout->calloutLabel4()->text(), c.runLine);
        EXPECT_EQ(callout->callout7DayForecastLabel()->text(), "");
        EXPECT_FALSE(callout->button1()->isHidden());
        EXPECT_FALSE(callout->button4()->isHidden());

        // The station page gets the point with the chosen step, in the
        // right-hand panel.
        const auto station =
            std::dynamic_pointer_cast<StationDetailViewController>(app_->stationDetailViewController());
        ASSERT_TRUE(station);
        EXPECT_EQ(rightPanelRoot(), station);
        EXPECT_TRUE(station->overrideActiveSpot());
        EXPECT_EQ(station->modelData(), c.data->model_data()[static_cast<std::size_t>(c.index)]);
        EXPECT_EQ(station->modelName(), "Alpha");
        EXPECT_EQ(station->modelTimeZone(), *c.data->local_timezone_short());
        ASSERT_TRUE(station->spot());
        EXPECT_EQ(station->spot()->name(), "(37.123,-122.500)");
        EXPECT_EQ(station->spot()->spotID(), 0u);
        EXPECT_EQ(station->spot()->type(), static_cast<std::uint64_t>(std::int64_t{-1}));
        EXPECT_FLOAT_EQ(static_cast<float>(station->spot()->coordinate().latitude), 37.12345f);
    }
}

// A tap on the bare forecast map drops a point, the next closes its
// callout, the next removes it and puts "No Detail Available" back, the
// next drops a new one; a tap on the point's own marker is the map's.
TEST_F(MapSearchViewControllerPointForecastTest, TapsOnTheBareForecastMapDropCloseRemoveAndDropAgain) {
    showInContainer(MapSearchViewController::kModeWindForecastCustom, 37.8, -122.45, 9);
    const auto& map = screen_->map();
    const maps::Coordinate first = map->convertPointToCoordinate({100, 200}, map.get());
    const maps::Coordinate elsewhere = map->convertPointToCoordinate({250, 350}, map.get());

    tapAt(first);
    auto points = forecastPoints();
    ASSERT_EQ(points.size(), 1u);
    const auto point = points.front();
    EXPECT_EQ(screen_->calloutLayer().annotationType(), 2);
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<maps::Annotation>>{point});
    EXPECT_EQ(point->name(), fnd::format("(%.3f,%.3f)", first.latitude, first.longitude));
    EXPECT_EQ(point->coordinate().latitude, static_cast<double>(static_cast<float>(first.latitude)));
    EXPECT_EQ(point->coordinate().longitude, static_cast<double>(static_cast<float>(first.longitude)));
    EXPECT_EQ(point->type(), static_cast<std::uint64_t>(std::int64_t{-1}));
    // The selection asks the server for the point; its reply replaces the
    // markers but keeps the selected one.
    ASSERT_TRUE(settle());
    ASSERT_EQ(forecastPoints(), std::vector<std::shared_ptr<KRSpot>>{point});

    tapAt(elsewhere);
    EXPECT_TRUE(map->selectedAnnotations().empty()) << "the callout closes";
    EXPECT_EQ(forecastPoints(), std::vector<std::shared_ptr<KRSpot>>{point}) << "the point stays";

    tapAt(elsewhere);
    EXPECT_TRUE(forecastPoints().empty());
    ASSERT_EQ(rightPanelRoot(), options_);
    EXPECT_EQ(options_->root()->title(), "No Detail Available");

    tapAt(elsewhere);
    points = forecastPoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NE(points.front(), point);
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<maps::Annotation>>{points.front()});

    // On the marker itself the map selects; nothing is dropped or removed.
    tapAt(first);
    ASSERT_TRUE(map->selectedAnnotations().empty());
    if (const auto marker = map->viewForAnnotation(points.front()); marker && !marker->isHidden()) {
        ui::Driver(window_).tap(marker);
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(forecastPoints(), points);
    }
}

// A point near the map's edge: the map moves the least that shows its
// callout whole, and the move keeps the point under its callout. A point
// whose callout fits leaves the map where it is.
TEST_F(MapSearchViewControllerPointForecastTest, ThePointsCalloutShowsWholeAndTheMoveKeepsThePoint) {
    showInContainer(MapSearchViewController::kModeWindForecastCustom, 37.8, -122.45, 9);
    const auto& map = screen_->map();
    struct Case {
        const char* name;
        gfx::Point tap;
        double shiftX;
    };
    // The callout is 180 points wide over its point; the map keeps 10 points
    // to the screen's edges.
    const Case cases[] = {
        {"in the middle", {160, 350}, 0},
        {"in the right third", {290, 350}, -70},
        {"at the left", {40, 350}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const maps::Coordinate center = map->centerCoordinate();
        tapAt(map->convertPointToCoordinate(c.tap, map.get()));
        ASSERT_TRUE(settle());
        const auto points = forecastPoints();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<maps::Annotation>>{points.front()});
        const auto callout = map->viewForAnnotation(screen_->calloutLayer().calloutAnnotation());
        ASSERT_TRUE(callout);
        EXPECT_GE(callout->frame().minX(), 10 - 0.01);
        EXPECT_LE(callout->frame().maxX(), map->bounds().maxX() - 10 + 0.01);
        const gfx::Point point = map->convertCoordinateToPoint(points.front()->coordinate(), map.get());
        EXPECT_NEAR(point.x, c.tap.x + c.shiftX, 0.5);
        if (c.shiftX == 0) {
            EXPECT_EQ(map->centerCoordinate().longitude, center.longitude);
        }
        // Closed and taken off, for the next case.
        tapAt(map->convertPointToCoordinate({300, 120}, map.get()));
        tapAt(map->convertPointToCoordinate({300, 120}, map.get()));
        ASSERT_TRUE(forecastPoints().empty());
    }
}

// On a phone held sideways the map between the legend and the banner is
// short: a point's callout stands between the legend and the toolbar, and a
// tap at the centre of each of its buttons lands on that button, whether
// the point was dropped upright and the phone turned, or dropped sideways.
TEST_F(MapSearchViewControllerPointForecastTest, SidewaysOnAPhoneTheCalloutsButtonsTakeTapsAtTheirCentres) {
    showInContainer(MapSearchViewController::kModeWindForecast, 54.2, 8.2, 8);
    app_->setContainerViewController(container_);
    fnd::ScopeGuard noBanner([&] {
        app_->removeAdsFromView();
        app_->setContainerViewController(nullptr);
    });
    app_->setRefreshAdTimeStamp(0);
    screen_->refreshMap();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app_->dfpAdBanner());
    const auto& map = screen_->map();
    const auto dropPointAt = [&](gfx::Point at) {
        tapAt(map->convertPointToCoordinate(at, map.get()));
        waitForPointCalls();
        ASSERT_FALSE(screen_->calloutLayer().calloutView2()->button2()->isHidden())
            << "the point's values came";
    };
    const auto expectButtonsInReach = [&] {
        window_->layoutIfNeeded();
        const auto& callout = *screen_->calloutLayer().calloutView2();
        for (const auto& button :
             {callout.button1(), callout.button2(), callout.button3(), callout.button4()}) {
            const gfx::Point centre =
                button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr);
            const auto hit = window_->hitTest(centre);
            EXPECT_TRUE(hit && (hit == button || hit->isDescendantOfView(button.get())))
                << button->description()
                << " is out of reach: " << (hit ? hit->description() : std::string("nothing"))
                << " takes a tap at its centre";
            const auto& toolbar = screen_->forecastLayer().toolbar();
            const gfx::Rect shown = button->convertRectToView(button->bounds(), nullptr);
            EXPECT_LE(shown.maxY(), toolbar->convertRectToView(toolbar->bounds(), nullptr).minY())
                << button->description() << " runs under the toolbar";
        }
    };

    dropPointAt({160, 200});
    ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    ASSERT_TRUE(settle());
    {
        SCOPED_TRACE("dropped upright, then turned");
        expectButtonsInReach();
    }
    // Closed and taken off; then a point dropped sideways.
    tapAt(map->convertPointToCoordinate({60, 150}, map.get()));
    tapAt(map->convertPointToCoordinate({60, 150}, map.get()));
    ASSERT_TRUE(forecastPoints().empty());
    dropPointAt({420, 120});
    {
        SCOPED_TRACE("dropped sideways");
        expectButtonsInReach();
    }
    // A reload takes the point off and leaves its callout open, near the
    // right edge; turned upright, the callout moves wholly into view.
    screen_->refreshMap();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(forecastPoints().empty());
    ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::Portrait));
    ASSERT_TRUE(settle());
    const auto callout = map->viewForAnnotation(screen_->calloutLayer().calloutAnnotation());
    ASSERT_TRUE(callout) << "the callout is open";
    EXPECT_TRUE(map->bounds().contains(callout->frame()))
        << "the open callout " << callout->frame() << " reaches beyond the map " << map->bounds();
}

// The point's model data arrive a moment after the tap. By then the user
// may have dropped another point or left the forecast modes: the late
// answer then fills neither the callout nor the station page, and leaves
// the right-hand panel alone.
TEST_F(MapSearchViewControllerPointForecastTest, ALateAnswerForAPointNoLongerOpenIsDropped) {
    app_->userDefaults()->setObject("active_model_setting", fnd::Value(3));
    showInContainer(MapSearchViewController::kModeWindForecastCustom, 37.8, -122.45, 9);
    const auto& map = screen_->map();
    // The active step is one the stand-in's model has, so that an answer
    // fills the callout and the station page.
    const auto reference =
        Tallomir::initWithKey(fnd::AppConfig::apiKey())->getModelDataByLatLon(3, 37.8f, -122.45f);
    ASSERT_TRUE(reference && reference->model_data().size() >= 2);
    screen_->forecastLayer().setModelTimeSteps({*reference->model_data()[1]->model_time_utc()}, 0);
    const auto tapOn = [&](gfx::Point point) { tapAt(map->convertPointToCoordinate(point, map.get())); };
    // The next point's answer waits at the server until the test lets it go.
    const auto slowAnswer = [&] {
        server().injectFault(kModelDataPath, standin::Fault{.held = true, .times = 1});
    };
    const auto answerHeld = [&] {
        return fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; });
    };
    const auto station = [&] {
        return std::dynamic_pointer_cast<StationDetailViewController>(app_->stationDetailViewController());
    };

    // A point answered late, then another answered at once.
    slowAnswer();
    tapOn({100, 200});
    ASSERT_EQ(forecastPoints().size(), 1u);
    const auto late = forecastPoints().front();
    ASSERT_TRUE(answerHeld());
    tapOn({200, 350}); // closes its callout
    tapOn({200, 350}); // removes it
    tapOn({200, 350}); // drops another
    ASSERT_EQ(forecastPoints().size(), 1u);
    const auto open = forecastPoints().front();
    ASSERT_NE(open, late);
    // The open point's data come first; the earlier point's are held back.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return station() && station()->modelData(); }));
    const auto openData = station()->modelData();
    const std::string openWind = screen_->calloutLayer().calloutView2()->calloutLabel2()->text();
    server().releaseHeldReplies();
    waitForPointCalls();
    EXPECT_EQ(station()->modelData(), openData);
    EXPECT_EQ(screen_->calloutLayer().calloutView2()->calloutLabel2()->text(), openWind);

    // A point answered after the user went to the observation map.
    // Bare map, clear of the open point and its callout.
    tapOn({60, 120}); // closes the open point's callout
    tapOn({60, 120}); // removes the point
    slowAnswer();
    tapOn({150, 180}); // drops another
    ASSERT_EQ(forecastPoints().size(), 1u);
    ASSERT_NE(forecastPoints().front(), open);
    ASSERT_TRUE(answerHeld());
    applyMode(MapSearchViewController::kModeWindObs);
    ASSERT_FALSE(screen_->modeChanged());
    const auto panel = container_->rightMenuViewController();
    const std::string calloutWind = screen_->calloutLayer().calloutView2()->calloutLabel2()->text();
    server().releaseHeldReplies();
    waitForPointCalls();
    EXPECT_EQ(container_->rightMenuViewController(), panel) << "the panel stays as it was";
    EXPECT_EQ(station()->modelData(), openData);
    EXPECT_EQ(screen_->calloutLayer().calloutView2()->calloutLabel2()->text(), calloutWind);
}

// A point's callout left open while the user steps the map on, or back,
// follows the step: the callout and the station page show the values of the
// step the map now shows. So does a callout whose point a tap deselected.
TEST_F(MapSearchViewControllerPointForecastTest, AnOpenPointsCalloutFollowsTheStepTheMapShows) {
    showInContainer(MapSearchViewController::kModeWindForecast, 37.8, -122.45, 9);
    ASSERT_GE(screen_->forecastLayer().validModelTimeSteps().size(), 3u);
    const auto& map = screen_->map();
    tapAt(map->convertPointToCoordinate({160, 300}, map.get()));
    waitForPointCalls();
    const auto points = forecastPoints();
    ASSERT_EQ(points.size(), 1u);
    const auto station = [&] {
        return std::dynamic_pointer_cast<StationDetailViewController>(app_->stationDetailViewController());
    };
    const fnd::DateFormatter reader("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc());
    const auto shownStep = [&] {
        return reader.parse(
            screen_->forecastLayer().validModelTimeSteps()[static_cast<std::size_t>(screen_->forecastLayer().currentModelTimeStep())]);
    };
    const auto pageStep = [&] {
        return station() && station()->modelData() && station()->modelData()->model_time_utc()
                   ? reader.parse(*station()->modelData()->model_time_utc())
                   : std::nullopt;
    };
    ASSERT_TRUE(pageStep());
    EXPECT_EQ(pageStep(), shownStep());

    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"forward", [&] { screen_->forecastLayer().incrementTimeStep(); }},
        {"forward again", [&] { screen_->forecastLayer().incrementTimeStep(); }},
        {"back", [&] { screen_->forecastLayer().decrementTimeStep(); }},
        {"forward, the point deselected",
         [&] {
             map->deselectAnnotation(points.front(), false);
             screen_->forecastLayer().incrementTimeStep();
         }},
    };
    for (const auto& [name, stepOn] : steps) {
        SCOPED_TRACE(name);
        const std::string before = screen_->calloutLayer().calloutView2()->calloutLabel3()->text();
        stepOn();
        waitForPointCalls();
        ASSERT_TRUE(map->viewForAnnotation(screen_->calloutLayer().calloutAnnotation())) << "the callout stays open";
        const auto& callout = screen_->calloutLayer().calloutView2();
        EXPECT_EQ(callout->calloutLabel1()->text(), "Forecasted Wind");
        EXPECT_NE(callout->calloutLabel3()->text(), before);
        EXPECT_TRUE(callout->progressIndicator()->isHidden());
        EXPECT_EQ(pageStep(), shownStep());
    }
}

// The move that shows a point's callout whole brings in a strip of map the
// picture did not cover: the picture is asked for again, for the map as it
// now is.
TEST_F(MapSearchViewControllerPointForecastTest, TheMoveForAPointsCalloutBringsInThePicture) {
    showInContainer(MapSearchViewController::kModeWindForecast, 37.8, -122.45, 9);
    const auto& map = screen_->map();
    ASSERT_TRUE(screen_->forecastLayer().mapOverlay());
    const maps::Coordinate centre = map->centerCoordinate();
    tapAt(map->convertPointToCoordinate({40, 350}, map.get()));
    waitForPointCalls();
    ASSERT_EQ(forecastPoints().size(), 1u);
    ASSERT_NE(map->centerCoordinate().longitude, centre.longitude) << "the map moved for the callout";
    const auto overlay = screen_->forecastLayer().mapOverlay();
    ASSERT_TRUE(overlay);
    const maps::MapRect covered = overlay->boundingMapRect();
    const maps::MapRect visible = map->visibleMapRect();
    const double tolerance = visible.size.width / 320;
    EXPECT_NEAR(covered.origin.x, visible.origin.x, tolerance);
    EXPECT_NEAR(covered.origin.y, visible.origin.y, tolerance);
    EXPECT_NEAR(covered.size.width, visible.size.width, tolerance);
    EXPECT_NEAR(covered.size.height, visible.size.height, tolerance);
    EXPECT_EQ(forecastPoints().size(), 1u) << "the point stays";
}

TEST_F(MapSearchViewControllerPointForecastTest, TapsOutsideTheForecastModesDropNothing) {
    showInContainer(MapSearchViewController::kModeWindObs, 37.8, -122.45, 9);
    const auto spotsBefore = spotsOnMap().size();
    tapAt(screen_->map()->convertPointToCoordinate({120, 260}, screen_->map().get()));
    EXPECT_TRUE(forecastPoints().empty());
    EXPECT_EQ(spotsOnMap().size(), spotsBefore);
    EXPECT_NE(screen_->calloutLayer().annotationType(), 2);
}

// The nowcast asks for the spot at the coordinate in its own units and
// makes it the current spot, with the station page opened on the right.
TEST_F(MapSearchViewControllerPointForecastTest, NowcastOpensTheStationPageOfTheReplysSpot) {
    showInContainer(MapSearchViewController::kModeWindForecast, 10.5, -20.25, 9);
    auto* api = KRAPI::sharedKRAPI().get();
    api->saveSettingsValue(fnd::Value(1), "units_wind_speed");
    api->saveSettingsValue(fnd::Value(0), "units_temperature");
    api->saveSettingsValue(fnd::Value(0), "units_distance");
    server().clearRecordedRequests();
    kit::ProgressHUD::showWithStatus("Retrieving Forecast...");

    screen_->executeNowcast({10.5, -20.25});
    waitForPointCalls();

    const auto requests = server().recordedRequests(kSpotListPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests.front().rawQuery.find("spot_list=10.500000%3A-20.250000"), std::string::npos)
        << requests.front().rawQuery;
    EXPECT_EQ(requests.front().queryValue("units_wind"), "mps");
    EXPECT_EQ(requests.front().queryValue("units_temp"), "f");
    EXPECT_EQ(requests.front().queryValue("units_distance"), "km");
    EXPECT_EQ(requests.front().queryValue("spot_types"), "101");

    const auto spot = app_->currentSpot();
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->name(), "Nowcast 10.5, -20.25");
    EXPECT_EQ(spot->type(), 101u);
    EXPECT_EQ(spot->spotID(), 0u);
    EXPECT_EQ(spot->favSpotID(), 0u);
    EXPECT_FALSE(spot->observation()) << "the reply's reading is not the spot's";
    EXPECT_NEAR(spot->coordinate().latitude, 10.5, 1e-5);
    EXPECT_NEAR(spot->coordinate().longitude, -20.25, 1e-5);
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    EXPECT_TRUE(std::dynamic_pointer_cast<StationDetailViewController>(rightPanelRoot()));
    advance(1);
    EXPECT_EQ(container_->menuState(), kit::SideMenuState::RightMenuOpen);
}

TEST_F(MapSearchViewControllerPointForecastTest, NowcastWithoutASpotLeavesTheScreenAsItWas) {
    showInContainer(MapSearchViewController::kModeWindForecast, 10.5, -20.25, 9);
    const auto before = MapSearchViewController::forecastPointSpot({1, 2});
    struct Case {
        const char* name;
        maps::Coordinate place;
        bool dropConnection;
    };
    const Case cases[] = {
        {"no spot at an impossible place", {95.0, 10.0}, false},
        {"the connection drops", {10.5, -20.25}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_->setCurrentSpot(before);
        const auto panel = container_->rightMenuViewController();
        if (c.dropConnection) {
            standin::Fault failing;
            failing.dropConnection = true;
            failing.times = 1;
            server().injectFault(kSpotListPath, failing);
        }
        kit::ProgressHUD::showWithStatus("Retrieving Forecast...");
        screen_->executeNowcast(c.place);
        waitForPointCalls();
        EXPECT_EQ(app_->currentSpot(), before);
        EXPECT_FALSE(kit::ProgressHUD::isVisible());
        EXPECT_EQ(container_->rightMenuViewController(), panel);
        EXPECT_EQ(container_->menuState(), kit::SideMenuState::Closed);
    }
}

// The whole road against the stand-in: a point dropped on San Francisco
// Bay, its model data for the active step in knots, drawn as the user
// sees it.
TEST_F(MapSearchViewControllerPointForecastTest, ForecastPointCalloutRendersTheStandinsModelValues) {
    app_->userDefaults()->setObject("units_wind_speed", fnd::Value(1));
    app_->userDefaults()->setObject("active_model_setting", fnd::Value(3));
    showInContainer(MapSearchViewController::kModeWindForecastCustom, 37.8, -122.45, 9);
    const auto& map = screen_->map();
    tapAt({37.8, -122.45});
    // The dropped point fetches its own data first.
    waitForPointCalls();
    const auto points = forecastPoints();
    ASSERT_EQ(points.size(), 1u);
    // The selection layer makes the selected point the current spot.
    app_->setCurrentSpot(points.front());

    // The stand-in's own answer for the point gives the step to choose.
    auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
    client->setWindUnit("kts");
    const auto reference =
        client->getModelDataByLatLon(3, static_cast<float>(points.front()->coordinate().latitude),
                                     static_cast<float>(points.front()->coordinate().longitude));
    ASSERT_GE(reference->model_data().size(), 4u);
    const auto& chosen = reference->model_data()[3];
    fnd::DateFormatter utc("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc());
    fnd::DateFormatter area("yyyy-MM-dd HH:mm:ssZZZ", *fnd::TimeZone::named("Etc/GMT+8"));
    std::vector<std::string> timeSteps;
    for (std::size_t i = 0; i < 6 && i < reference->model_data().size(); ++i) {
        timeSteps.push_back(area.format(*utc.parse(*reference->model_data()[i]->model_time_utc())));
    }
    screen_->forecastLayer().setModelTimeSteps(timeSteps, 3);
    server().clearRecordedRequests();

    screen_->fetchForecastPointData();
    waitForPointCalls();

    const auto requests = server().recordedRequests(kModelDataPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().queryValue("model_id"), "3");
    EXPECT_EQ(requests.front().queryValue("units_wind"), "kts");
    EXPECT_EQ(requests.front().queryValue("units_temp"), "f");
    const auto& callout = screen_->calloutLayer().calloutView2();
    ASSERT_TRUE(callout);
    const std::string wind =
        fnd::format("%.1f kts %@", static_cast<double>(chosen->wind_speed()), *chosen->wind_dir_txt());
    EXPECT_EQ(callout->calloutLabel2()->text(), wind);
    // The step's local time as the stand-in writes it, in the point's zone.
    fnd::DateFormatter local("yyyy-MM-dd HH:mm:ss", fnd::TimeZone::utc());
    fnd::DateFormatter shown("E dd MMM h a", fnd::TimeZone::utc());
    EXPECT_EQ(callout->calloutLabel3()->text(), shown.format(*local.parse(*chosen->model_time_local())));
    EXPECT_EQ(
        callout->calloutLabel4()->text().rfind(*reference->model_name() + " " + *chosen->model_run_name(), 0),
        0u)
        << callout->calloutLabel4()->text();
    const auto station =
        std::dynamic_pointer_cast<StationDetailViewController>(app_->stationDetailViewController());
    ASSERT_TRUE(station);
    EXPECT_EQ(rightPanelRoot(), station);
    ASSERT_TRUE(station->modelData());
    EXPECT_EQ(station->modelData()->model_time_utc(), chosen->model_time_utc());

    // The callout over its point, as the map shows it.
    const gfx::Point at = map->convertCoordinateToPoint(points.front()->coordinate(), screen_->view().get());
    const gfx::Size size = callout->bounds().size;
    callout->setFrame({at.x - size.width / 2, at.y - size.height, size.width, size.height});
    screen_->view()->addSubview(callout);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
    ui::Driver driver(window_);
    driver.layout();
    EXPECT_TRUE(driver.findByText(wind));
    EXPECT_TRUE(driver.findByText("Forecasted Wind"));
    auto image = ui::Renderer(2).render(*screen_->view());
    ASSERT_TRUE(image);
    image->writePng(std::filesystem::temp_directory_path() / "velmora-forecast-point-callout.png");
    // The bubble darkens the map behind it.
    const int x = static_cast<int>((at.x - size.width / 2 + 8) * 2);
    const int y = static_cast<int>((at.y - size.height + size.height / 2) * 2);
    const gfx::Color pixel = image->colorAtPixel(x, y);
    EXPECT_LT(pixel.red() + pixel.green() + pixel.blue(), 1.2) << describePixel(*image, x, y);
    callout->removeFromSuperview();
}

} // namespace map_search_view_controller_point_forecast_test
