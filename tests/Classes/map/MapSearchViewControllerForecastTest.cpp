#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/UIToolbar.h"
#include "Classes/map/ImageMapOverlay.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelRun.h"
#include "Classes/server/ModelSet.h"
#include "Classes/shell/AppDelegate.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/PopoverController.h"
#include "platform/kit/PopoverView.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"

namespace map_search_view_controller_forecast_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

// Used twice over: to read back the recorded picture requests and to aim a fault at the picture
// alone, leaving the models path answering as usual.
constexpr const char* kForecastMapPath = "/krengine/rest/map/getForecastMap";
constexpr const char* kModelsPath = "/krengine/rest/model/getAvailableModelsByArea";
// The value under this key is the step's time as text, offset included, not its index. An index
// would point at another time once a fresh list starts later.
constexpr const char* kStepKey = "active_model_time_step_setting";

// Builds a run through the same dictionary keys that a model set's reply carries. The times stay
// text so that a case can leave out the offset, and the step is a double so that a case can pass
// 1e20 or a negative number.
std::shared_ptr<ModelRun> run(const char* name, const char* start, const char* end, double stepHours) {
    return ModelRun::initWithDictionary(fnd::Value{{"model_run_name", name},
                                                   {"start_time_local", start},
                                                   {"end_time_local", end},
                                                   {"time_step", stepHours}});
}

// GoogleTest makes a new fixture object for each test, so posted_ starts empty every time. Within
// one test it keeps growing until the test clears it.
class MapSearchViewControllerForecastTest : public velmora::test::MapScreenTest {
protected:
    // The base sets up first; the observer is in place before a test's body runs, so posts made by
    // the first load would be recorded too.
    void SetUp() override {
        MapScreenTest::SetUp();
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "ForecastModelTimeStep",
            [this](const fnd::Notification& note) { posted_.push_back(fnd::integerValue(note.object)); });
    }
    // The observer's lambda holds this fixture's address, and the fixture is destroyed right after
    // TearDown. Removing it first also keeps posts made during the base's tear-down out of
    // posted_.
    void TearDown() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        MapScreenTest::TearDown();
    }

    // San Francisco Bay: every model of the stand-in runs there.
    void showBay(const std::string& mode) { showScreen(mode, 37.8, -122.45, 9); }

    // The time-step chooser, opened by a tap; none when the tap opens
    // nothing.
    std::shared_ptr<kit::PopoverController> openChooser(ui::Driver& driver) {
        if (!driver.tapAccessibilityLabel("forecast_time_step")) {
            return nullptr;
        }
        // The popover is read only after time has moved on from the tap. It comes from the layer,
        // so callers hold the very object the layer keeps and can later check that it is still the
        // same one.
        advance(0.3);
        return screen_->forecastLayer().popoverControllerTime();
    }

    std::string storedStep() const { return app_->userDefaults()->stringForKey(kStepKey).value_or("<none>"); }

    // Picks out the picture overlays by their type, whatever else lies on the map. A count of 1
    // after a reload shows that the new picture took the old one's place rather than being added
    // on top; 0 shows the old one was removed.
    std::vector<std::shared_ptr<ImageMapOverlay>> pictureOverlays() const {
        std::vector<std::shared_ptr<ImageMapOverlay>> found;
        for (const auto& overlay : screen_->map()->overlays()) {
            if (auto picture = std::dynamic_pointer_cast<ImageMapOverlay>(overlay)) {
                found.push_back(picture);
            }
        }
        return found;
    }

    // Step indexes in the order they were posted, one entry per notification, so a repeated choice
    // shows up as a repeated number.
    std::vector<std::int64_t> posted_;
};

// Calls the calculation directly, with no map shown. It returns the labels and leaves the matching
// times and days in the layer's own two lists, so the three have to be compared together.
TEST_F(MapSearchViewControllerForecastTest, TimeStepsComeFromTheRunsInTheAreasZone) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<ModelRun>> runs;
        const char* zone;
        // An id of -1 is the blend, which steps at 3 hours: its case passes a run with a step of 1
        // hour and still expects 3. Other ids take the step from their first run.
        std::int32_t modelId;
        // The whole steps that fit between the first run's start and the last run's end. The
        // blend's case spans 50 hours, 50 / 3 is 16.67, so 16 steps run from +0 to +45; +48 is
        // left out although it lies before the end. In the second case 24 hours at 6 give 4, at
        // +0, +6, +12 and +18.
        std::size_t count;
        const char* firstStep;
        const char* lastStep;
        // The bracket counts hours from the first step, not from midnight: 3 AM on 3 June is 45
        // hours after 6 AM on 1 June. When the count is 0, this and the other first and last
        // fields are not read.
        const char* firstLabel;
        const char* lastLabel;
        // One entry per step, written as day, month and year without separators, in the area's
        // zone. Left empty, the days are not compared, only their number.
        std::vector<std::string> days;
    };
    // The broken runs are chosen so that dividing span by step looks valid. With -24 hours and a
    // step of -1 the signs cancel and give 24 steps; 17520 hours backwards over -9999 give 1.75,
    // so one step. Twenty years by the hour would list 175320 steps. A step of 1e20 is beyond even
    // a 64-bit integer, and converting such a double to an integer is undefined in C++.
    const Case cases[] = {
        {"the blend is stepped at 3 hours whatever its runs say; the end is never a step",
         {run("morning run", "2015-06-01 06:00:00-0700", "2015-06-03 08:00:00-0700", 1)},
         "America/Los_Angeles",
         -1,
         16,
         "2015-06-01 06:00:00-0700",
         "2015-06-03 03:00:00-0700",
         "Mon 1 Jun 6 AM PDT (+0 hrs)",
         "Wed 3 Jun 3 AM PDT (+45 hrs)",
         {}},
        {"a model keeps its first run's step; later runs only move the end",
         {run("00Z", "2015-06-01 00:00:00+0000", "2015-06-01 12:00:00+0000", 6),
          run("06Z", "2015-06-01 06:00:00+0000", "2015-06-02 00:00:00+0000", 3)},
         "Etc/UTC",
         7,
         4,
         "2015-06-01 00:00:00+0000",
         "2015-06-01 18:00:00+0000",
         "Mon 1 Jun 12 AM UTC (+0 hrs)",
         "Mon 1 Jun 6 PM UTC (+18 hrs)",
         {"01062015", "01062015", "01062015", "01062015"}},
        {"a run across midnight changes the day",
         {run("18Z", "2015-06-01 21:00:00-0700", "2015-06-02 06:00:00-0700", 3)},
         "America/Los_Angeles",
         3,
         3,
         "2015-06-01 21:00:00-0700",
         "2015-06-02 03:00:00-0700",
         "Mon 1 Jun 9 PM PDT (+0 hrs)",
         "Tue 2 Jun 3 AM PDT (+6 hrs)",
         {"01062015", "02062015", "02062015"}},
        {"times given in another zone are shown in the area's",
         {run("00Z", "2015-06-01 04:00:00+0000", "2015-06-01 10:00:00+0000", 3)},
         "Asia/Tokyo",
         1,
         2,
         "2015-06-01 13:00:00+0900",
         "2015-06-01 16:00:00+0900",
         "Mon 1 Jun 1 PM GMT+9 (+0 hrs)",
         "Mon 1 Jun 4 PM GMT+9 (+3 hrs)",
         {"01062015", "01062015"}},
        {"a step of 0 gives none",
         {run("00Z", "2015-06-01 00:00:00+0000", "2015-06-02 00:00:00+0000", 0)},
         "Etc/UTC",
         1,
         0,
         "",
         "",
         "",
         "",
         {}},
        {"an end before the start gives none",
         {run("00Z", "2015-06-02 00:00:00+0000", "2015-06-01 00:00:00+0000", 3)},
         "Etc/UTC",
         1,
         0,
         "",
         "",
         "",
         "",
         {}},
        // Broken runs that a plain count would turn into steps.
        {"a negative step with an end before the start gives none",
         {run("00Z", "2015-06-02 00:00:00+0000", "2015-06-01 00:00:00+0000", -1)},
         "Etc/UTC",
         1,
         0,
         "",
         "",
         "",
         "",
         {}},
        {"the server's missing step with an end long before the start gives none",
         {run("00Z", "2015-06-01 00:00:00+0000", "2013-06-01 00:00:00+0000", -9999)},
         "Etc/UTC",
         1,
         0,
         "",
         "",
         "",
         "",
         {}},
        {"a span of years is no model's and gives none",
         {run("00Z", "2015-06-01 00:00:00+0000", "2035-06-01 00:00:00+0000", 1)},
         "Etc/UTC",
         1,
         0,
         "",
         "",
         "",
         "",
         {}},
        {"a step no integer holds gives none",
         {run("00Z", "2015-06-01 00:00:00+0000", "2015-06-02 00:00:00+0000", 1e20)},
         "Etc/UTC",
         1,
         0,
         "",
         "",
         "",
         "",
         {}},
        {"times without their offset do not parse",
         {run("00Z", "2015-06-01 00:00:00", "2015-06-02 00:00:00", 3)},
         "Etc/UTC",
         1,
         0,
         "",
         "",
         "",
         "",
         {}},
        {"no runs", {}, "Etc/UTC", -1, 0, "", "", "", "", {}},
    };
    // The cases share one layer, so a case that gives no steps also has to empty the lists the
    // case before it filled. The size checks below would catch leftovers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto labels = screen_->forecastLayer().calcTimeStepsFromModelRuns(c.runs, c.zone, c.modelId);
        // An assertion, not an expectation: going on with a wrong count could call front() or
        // back() on an empty vector, which is undefined.
        ASSERT_EQ(labels.size(), c.count);
        ASSERT_EQ(screen_->forecastLayer().validModelTimeSteps().size(), c.count) << "the lists always match the labels";
        ASSERT_EQ(screen_->forecastLayer().validModelMetaLabels().size(), c.count);
        if (c.count == 0) {
            continue;
        }
        EXPECT_EQ(screen_->forecastLayer().validModelTimeSteps().front(), c.firstStep);
        EXPECT_EQ(screen_->forecastLayer().validModelTimeSteps().back(), c.lastStep);
        EXPECT_EQ(labels.front(), c.firstLabel);
        EXPECT_EQ(labels.back(), c.lastLabel);
        if (!c.days.empty()) {
            EXPECT_EQ(screen_->forecastLayer().validModelMetaLabels(), c.days);
        }
    }
}

// The lookup depends on three things set beforehand: the app's current model set, the screen's
// mode and the stored model id. No fetch is made, so the runs are exactly those written here.
TEST_F(MapSearchViewControllerForecastTest, TheRunHoldingAStepIsFoundByWalkingTheRuns) {
    // Two 12-hour runs at 3 hours: four steps each, the last of one being the
    // first of the next, so each run holds three indexes beyond the first.
    auto modelSet =
        ModelSet::initWithDictionary(fnd::Value{{"local_timezone", "Etc/UTC"},
                                                {"model_summary",
                                                 {{{"model_id", 4},
                                                   {"model_name", "Alpha"},
                                                   {"model_runs",
                                                    {{{"model_run_name", "morning run"},
                                                      {"start_time_local", "2015-06-01 00:00:00+0000"},
                                                      {"end_time_local", "2015-06-01 12:00:00+0000"},
                                                      {"time_step", 3}},
                                                     {{"model_run_name", "evening run"},
                                                      {"start_time_local", "2015-06-01 12:00:00+0000"},
                                                      {"end_time_local", "2015-06-02 00:00:00+0000"},
                                                      {"time_step", 3}}}}}}}});
    app_->setCurrentModelSet(modelSet);
    // In the custom mode the stored id decides which model is searched, so the 4 stored next has
    // to match the model_id in the set above.
    screen_->setMode(MapSearchViewController::kModeWindForecastCustom);
    app_->userDefaults()->setObject("active_model_setting", 4);
    struct Case {
        std::int32_t index;
        const char* run;
    };
    // Counted from midnight in steps of 3 hours, index 3 is 09:00, still in the morning run. Index
    // 4 is 12:00, where one run ends and the next begins, and the later run is expected. Index 7
    // is 21:00. An index of -1 falls back to the first run.
    for (const Case& c : {Case{-1, "morning run"}, Case{0, "morning run"}, Case{3, "morning run"},
                          Case{4, "evening run"}, Case{6, "evening run"}, Case{7, "evening run"}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(screen_->forecastLayer().modelRunFromModelIndex(c.index), c.run);
    }
    // The setting still holds 4, but the plain mode looks for -1 instead, which this set lacks.
    // The answer is then an empty name.
    screen_->setMode(MapSearchViewController::kModeWindForecast);
    EXPECT_EQ(screen_->forecastLayer().modelRunFromModelIndex(0), "") << "no model of the set has the blend's id";
}

// Follows one load from end to end: the models reply picks the model and the first step, these
// fill the settings, the title and the label, and the picture request is built from them.
TEST_F(MapSearchViewControllerForecastTest, TheAreasModelsGiveTheStepsLabelAndPicture) {
    showBay(MapSearchViewController::kModeWindForecast);

    const auto modelSet = app_->currentModelSet();
    ASSERT_TRUE(modelSet);
    const auto& models = modelSet->models();
    // The blend is found by its id, so this check does not depend on where it stands in the list.
    const auto blend =
        std::find_if(models.begin(), models.end(), [](const auto& m) { return m->model_id() == -1; });
    ASSERT_NE(blend, models.end()) << "the area's list ends with the blend";
    EXPECT_EQ(app_->currentModel(), *blend);
    EXPECT_EQ(app_->userDefaults()->integerForKey("active_model_setting"), -1) << "written back";

    const auto& steps = screen_->forecastLayer().validModelTimeSteps();
    ASSERT_GE(steps.size(), 8u);
    EXPECT_EQ(storedStep(), steps.front()) << "the fresh screen starts at the first step";
    EXPECT_EQ(screen_->forecastLayer().currentModelTimeStep(), 0);
    // This refills the layer's own lists as a side effect. The runs, zone and id are those of the
    // load, so the lists keep their contents and the later comparisons with steps still hold.
    const auto labels = screen_->forecastLayer().calcTimeStepsFromModelRuns((*blend)->model_runs(),
                                                            modelSet->local_timezone().value_or(""), -1);
    EXPECT_NE(labels[1].find("(+3 hrs)"), std::string::npos) << labels[1];
    EXPECT_EQ(screen_->forecastLayer().timeStepButton()->title(), labels.front());
    const std::string run = (*blend)->model_runs().front()->model_run_name().value_or("");
    std::string capitalised = run;
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(capitalised.begin(), capitalised.end(), capitalised.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The expected text puts the day straight after the lower-cased run name, with no space
    // between them.
    EXPECT_EQ(screen_->forecastLayer().metaLabel()->text(),
              "Best Forecast " + capitalised + screen_->forecastLayer().validModelMetaLabels().front());
    EXPECT_FALSE(screen_->forecastLayer().metaLabel()->isHidden()) << "shown once the picture is placed";

    const auto requests = server().recordedRequests(kForecastMapPath);
    // Exactly one request shows that no picture was asked for before the models arrived, when the
    // step was still unknown.
    ASSERT_EQ(requests.size(), 1u) << "one picture, after the models";
    const auto& request = requests.back();
    EXPECT_EQ(request.queryValue("model_id"), "-1");
    EXPECT_EQ(request.queryValue("type"), "1");
    EXPECT_EQ(request.queryValue("date"), steps.front()) << "the step chosen from the fresh models";
    EXPECT_NEAR(std::stod(request.queryValue("centerLat")), screen_->map()->centerCoordinate().latitude,
                1e-6);
    // The server is asked for one zoom level less than the map's own fractional level. The
    // tolerances here and for the latitude allow for the digits lost when the number is written
    // into the query.
    EXPECT_NEAR(std::stod(request.queryValue("zoom")),
                MapSearchViewController::zoomScaleToZoomLevelFractional(screen_->map()->zoomScale()) - 1,
                1e-4);
    EXPECT_EQ(std::stod(request.queryValue("width")), screen_->map()->frame().width());
    EXPECT_EQ(std::stod(request.queryValue("height")), screen_->map()->frame().height());
    EXPECT_EQ(request.queryValue("units_wind"), "kph") << "no unit stored: the first choice";
    EXPECT_EQ(request.queryValue("wind_arrow_radius"), "20");
    EXPECT_EQ(request.queryValue("display_legend"), "false");
    EXPECT_EQ(request.queryValue("image_format"), "png");

    const auto picture = screen_->forecastLayer().picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size().width, screen_->map()->frame().width());
    // The overlay on the map and the one the layer holds have to be the same object, or the layer
    // could not take it off again later.
    ASSERT_EQ(pictureOverlays().size(), 1u);
    EXPECT_EQ(pictureOverlays().front(), screen_->forecastLayer().mapOverlay());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
}

// The settings are written before the screen opens, so the first load already has to use them.
// Units are stored as choice numbers in text: "1" becomes kts for wind and "0" becomes c for
// temperature.
TEST_F(MapSearchViewControllerForecastTest, TheCustomModeAsksForTheStoredModelAndParameter) {
    app_->userDefaults()->setObject("active_model_setting", 3);
    app_->userDefaults()->setObject("active_model_parameter_setting", 5);
    app_->userDefaults()->setObject("units_wind_speed", "1");
    app_->userDefaults()->setObject("units_temperature", "0");
    showBay(MapSearchViewController::kModeWindForecastCustom);

    const auto request = server().recordedRequests(kForecastMapPath).back();
    EXPECT_EQ(request.queryValue("model_id"), "3");
    EXPECT_EQ(request.queryValue("type"), "5");
    EXPECT_EQ(request.queryValue("units_wind"), "kts");
    EXPECT_EQ(request.queryValue("units_temp"), "c");
    EXPECT_EQ(app_->currentModel()->model_id(), 3);
    // rfind with a start position of 0 can match only at the very beginning, so this checks the
    // prefix. The rest of the label depends on the run and day served.
    EXPECT_EQ(screen_->forecastLayer().metaLabel()->text().rfind("Regional ", 0), 0u) << screen_->forecastLayer().metaLabel()->text();
    const auto& steps = screen_->forecastLayer().validModelTimeSteps();
    ASSERT_GE(steps.size(), 2u);
    // The regional model steps by the hour.
    fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc(), fnd::Locale("en_US_POSIX"));
    // The parsed times count in seconds, so 3600 is one hour. This also shows that the blend's
    // fixed 3 hours are not applied to model 3.
    EXPECT_EQ(*parser.parse(steps[1]) - *parser.parse(steps[0]), 3600.0);

    // In the plain forecast mode the stored choice does not count.
    screen_->setMode(MapSearchViewController::kModeWindForecast);
    // The stored 3 and 5 are still in place; only the mode has changed. Fetching the models again
    // leads to a new picture request, whose query shows that both were passed over for -1 and 1.
    screen_->forecastLayer().fetchModels();
    ASSERT_TRUE(settle());
    const auto plain = server().recordedRequests(kForecastMapPath).back();
    EXPECT_EQ(plain.queryValue("model_id"), "-1");
    EXPECT_EQ(plain.queryValue("type"), "1");
}

// Goes the same way three times: store a step, move the map so that the models are fetched anew,
// then check the index, the stored text and the title or the request. Only the stored text
// differs.
TEST_F(MapSearchViewControllerForecastTest, TheChosenStepOutlivesARegionChangeWhileTheListHoldsIt) {
    showBay(MapSearchViewController::kModeWindForecast);
    // A copy, because the moves below refill the layer's list, and the stored step has to be
    // compared with what the list held before.
    const auto steps = screen_->forecastLayer().validModelTimeSteps();
    ASSERT_GE(steps.size(), 4u);

    // As the command hub stores a step chosen in the toolbar.
    KRAPI::sharedKRAPI()->saveSettingsValue(steps[2], kStepKey);
    // The models fetched for the new region have to be searched for the stored step. If the layer
    // simply started over, the index would be 0 here.
    moveTo(37.7, -122.5);
    EXPECT_EQ(screen_->forecastLayer().currentModelTimeStep(), 2);
    EXPECT_EQ(storedStep(), steps[2]);
    EXPECT_EQ(server().recordedRequests(kForecastMapPath).back().queryValue("date"), steps[2]);
    const auto labels = screen_->forecastLayer().calcTimeStepsFromModelRuns(
        app_->currentModel()->model_runs(), app_->currentModelSet()->local_timezone().value_or(""), -1);
    EXPECT_EQ(screen_->forecastLayer().timeStepButton()->title(), labels[2]);

    // The same step written in another zone (the map moved or turned into
    // another area's zone) is still the step shown; it is stored as the list
    // writes it.
    fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc(), fnd::Locale("en_US_POSIX"));
    // The same instant written in UTC. Comparing text alone would miss it in the list, so the
    // match has to be made on the time itself.
    const std::string elsewhere = parser.format(*parser.parse(steps[2]));
    // Guards the check itself: if both texts were equal, the next move would only repeat the one
    // above and prove nothing about zones.
    ASSERT_NE(elsewhere, steps[2]);
    KRAPI::sharedKRAPI()->saveSettingsValue(elsewhere, kStepKey);
    moveTo(37.75, -122.45);
    EXPECT_EQ(screen_->forecastLayer().currentModelTimeStep(), 2);
    EXPECT_EQ(storedStep(), steps[2]);
    EXPECT_EQ(screen_->forecastLayer().timeStepButton()->title(), labels[2]);

    // A step the fresh list lacks is replaced by its first.
    KRAPI::sharedKRAPI()->saveSettingsValue("2000-01-01 00:00:00-0800", kStepKey);
    moveTo(37.8, -122.45);
    // Compared with the layer's present list rather than the copy in steps, since the first step
    // has to be that of the latest reply.
    EXPECT_EQ(screen_->forecastLayer().currentModelTimeStep(), 0);
    EXPECT_EQ(storedStep(), screen_->forecastLayer().validModelTimeSteps().front());
    EXPECT_EQ(server().recordedRequests(kForecastMapPath).back().queryValue("date"),
              screen_->forecastLayer().validModelTimeSteps().front());
}

// A failed picture is told, not shown as a bare map under the legend and the
// step: "Retry" asks for the models and the picture again.
TEST_F(MapSearchViewControllerForecastTest, APictureForAnEarlierRequestIsDroppedAndAFailedOneIsTold) {
    showBay(MapSearchViewController::kModeWindForecast);
    // A step whose picture the URL cache does not hold yet, so that both
    // fetches ask the server.
    ASSERT_GE(screen_->forecastLayer().validModelTimeSteps().size(), 3u);
    KRAPI::sharedKRAPI()->saveSettingsValue(screen_->forecastLayer().validModelTimeSteps().at(2), kStepKey);
    // With times at 1 only the first picture request is held back. The second is answered normally
    // and so overtakes it.
    server().injectFault(kForecastMapPath, standin::Fault{.held = true, .times = 1});
    auto& loop = fnd::MainLoop::main();
    const auto before = screen_->forecastLayer().mapOverlay();
    screen_->forecastLayer().fetchPicture(); // answered late
    // Waits until the server really holds the first request. Without this the second fetch might
    // reach it first and be the one held.
    ASSERT_TRUE(loop.pumpUntil([&] { return server().heldReplyCount() == 1; }));
    screen_->forecastLayer().fetchPicture(); // answered at once
    // Waits for the overlay object to change rather than for the loop to settle, because the held
    // reply is still outstanding at this point.
    ASSERT_TRUE(loop.pumpUntil([&] { return screen_->forecastLayer().mapOverlay() != before; }));
    const auto newest = screen_->forecastLayer().mapOverlay();
    server().releaseHeldReplies();
    // The late reply has to be delivered and handled before the comparison; otherwise the test
    // would pass without having tried anything.
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen_->forecastLayer().mapOverlay(), newest) << "the late picture did not replace the newer one";
    EXPECT_EQ(pictureOverlays().size(), 1u);

    standin::Fault failing;
    failing.httpStatus = 500;
    failing.times = 1;
    server().injectFault(kForecastMapPath, failing);
    // Another step: an address the URL cache does not hold.
    KRAPI::sharedKRAPI()->saveSettingsValue(screen_->forecastLayer().validModelTimeSteps().at(1), kStepKey);
    // The progress overlay is shown by hand so that the check at the end means something: the
    // failed fetch has to take it down.
    kit::ProgressHUD::show();
    screen_->forecastLayer().fetchPicture();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(screen_->forecastLayer().picture());
    EXPECT_TRUE(pictureOverlays().empty()) << "the earlier step's picture is gone";
    ASSERT_TRUE(screen_->forecastLayer().showsLoadFailure());
    EXPECT_EQ(screen_->forecastLayer().loadFailureView()->messageLabel()->text(),
              "The forecast could not be loaded.");
    EXPECT_TRUE(screen_->forecastLayer().metaLabel()->isHidden());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());

    // Sends the button's own event, so the retry runs as it would from a tap. The fault was good
    // for one request and is used up, so this time the picture is served.
    screen_->forecastLayer().loadFailureView()->retryButton()->sendActionsForControlEvents(
        ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(screen_->forecastLayer().showsLoadFailure());
    EXPECT_TRUE(screen_->forecastLayer().picture());
    EXPECT_EQ(pictureOverlays().size(), 1u);
    EXPECT_FALSE(screen_->forecastLayer().metaLabel()->isHidden());
}

// The label names the model and run of the picture on the map: while a
// moved map loads its own, the old one's stay hidden.
TEST_F(MapSearchViewControllerForecastTest, TheLabelIsHiddenWhileTheNewRegionLoads) {
    showBay(MapSearchViewController::kModeWindForecast);
    ASSERT_FALSE(screen_->forecastLayer().metaLabel()->isHidden());
    // Holding the models reply stretches the moment between the move and the new picture, so the
    // hidden label can be observed in it.
    server().injectFault(kModelsPath, standin::Fault{.held = true, .times = 1});
    // Set on the map directly, without letting the loop settle, so that the test can look at the
    // states in between.
    screen_->map()->setCenterCoordinate({37.7, -122.5}, false);
    fnd::MainLoop::main().runPending();
    // Checked before the wait for the server, so the label has to go when the region changes and
    // not only once the models request has arrived.
    EXPECT_TRUE(screen_->forecastLayer().metaLabel()->isHidden());
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }));
    EXPECT_TRUE(screen_->forecastLayer().metaLabel()->isHidden()) << "while the models are asked for";
    server().releaseHeldReplies();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(screen_->forecastLayer().metaLabel()->isHidden()) << "the new picture shows it again";
}

// While the area's models fail, the map shows neither the earlier area's
// picture nor its step under the message, asks for no picture of a step the
// area may not have, and takes no step; Retry brings them back.
TEST_F(MapSearchViewControllerForecastTest, AFailedModelFetchKeepsTheModelsAndShowsNoStepOrPicture) {
    showBay(MapSearchViewController::kModeWindForecast);
    // These values are taken before the failure. They are compared afterwards to tell what is
    // kept, namely the set, the steps and the label's text, from what is only taken out of view.
    const auto modelSet = app_->currentModelSet();
    const auto steps = screen_->forecastLayer().validModelTimeSteps();
    const std::string label = screen_->forecastLayer().metaLabel()->text();
    const std::string step = screen_->forecastLayer().timeStepButton()->title();
    const std::size_t pictures = server().recordedRequests(kForecastMapPath).size();

    standin::Fault broken;
    broken.malformedBody = true;
    broken.times = 1;
    server().injectFault(kModelsPath, broken);
    moveTo(37.7, -122.5);
    // Compares pointers: the failed reply must not replace the set, not even with an equal or an
    // empty one.
    EXPECT_EQ(app_->currentModelSet(), modelSet);
    EXPECT_EQ(screen_->forecastLayer().validModelTimeSteps(), steps);
    EXPECT_EQ(screen_->forecastLayer().metaLabel()->text(), label);
    EXPECT_TRUE(screen_->forecastLayer().metaLabel()->isHidden());
    EXPECT_TRUE(screen_->forecastLayer().showsLoadFailure());
    EXPECT_TRUE(screen_->forecastLayer().modelsUnavailable());
    // The count is the same as before the move, so the failed models fetch did not go on to
    // request a picture for the old step.
    EXPECT_EQ(server().recordedRequests(kForecastMapPath).size(), pictures);
    EXPECT_TRUE(pictureOverlays().empty());
    EXPECT_EQ(screen_->forecastLayer().timeStepButton()->title(), "");
    // The arrows have to be off as well as the title button: the old steps are still in the list,
    // so an enabled arrow could choose one of them.
    for (const auto& item :
         {screen_->forecastLayer().timeStepButton(), screen_->forecastLayer().forwardArrowButton(),
          screen_->forecastLayer().backArrowButton()}) {
        EXPECT_FALSE(item->isEnabled());
    }

    screen_->forecastLayer().loadFailureView()->retryButton()->sendActionsForControlEvents(
        ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(screen_->forecastLayer().showsLoadFailure());
    EXPECT_FALSE(screen_->forecastLayer().modelsUnavailable());
    // The title was blanked during the failure and has to be built again from the fresh models.
    // The back arrow is left out of the checks below because the screen is at the first step.
    EXPECT_EQ(screen_->forecastLayer().timeStepButton()->title(), step);
    EXPECT_TRUE(screen_->forecastLayer().timeStepButton()->isEnabled());
    EXPECT_TRUE(screen_->forecastLayer().forwardArrowButton()->isEnabled());
    EXPECT_EQ(pictureOverlays().size(), 1u);
    EXPECT_EQ(server().recordedRequests(kForecastMapPath).back().queryValue("date"), steps.front());
}

TEST_F(MapSearchViewControllerForecastTest, TheToolbarStandsAboveTheMapsBottomAndItsArrowsStepWithinTheList) {
    showBay(MapSearchViewController::kModeWindForecast);
    // Holding the toolbar here keeps it alive after the layer lets go of it, which the last check
    // needs.
    const auto toolbar = screen_->forecastLayer().toolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->tag(), 456);
    EXPECT_EQ(toolbar->superview().get(), screen_->view().get());
    const gfx::Rect map = screen_->map()->frame();
    // A strip 50 high, with its lower edge on the map's lower edge and the map's full width. The
    // frames are worked out from the map's, not from the window's.
    EXPECT_EQ(toolbar->frame(), gfx::Rect(0, map.maxY() - 50, map.width(), 50));
    // The label ends 5 short of the map's right edge, since it starts 285 from it and is 280 wide.
    EXPECT_EQ(screen_->forecastLayer().metaLabel()->frame(), gfx::Rect(map.maxX() - 285, map.maxY() - 90, 280, 44));
    ASSERT_EQ(toolbar->items().size(), 5u);
    EXPECT_EQ(toolbar->items()[0], screen_->forecastLayer().backArrowButton());
    EXPECT_EQ(toolbar->items()[2], screen_->forecastLayer().timeStepButton());
    EXPECT_EQ(toolbar->items()[4], screen_->forecastLayer().forwardArrowButton());
    EXPECT_FALSE(screen_->forecastLayer().backArrowButton()->isEnabled()) << "at the first step";

    ui::Driver driver(window_);
    std::cerr << "DEBUG toolbar " << toolbar->convertRectToView(toolbar->bounds(), nullptr) << " window "
              << window_->bounds() << "\n"
              << driver.dump() << "\n";
    // Made signed to match the step index, which it is compared with in the loop below.
    const auto count = static_cast<std::int32_t>(screen_->forecastLayer().validModelTimeSteps().size());
    ASSERT_GE(count, 3);
    kit::ProgressHUD::clearHistory();
    // Called directly because the back arrow is disabled at the first step. The method has to keep
    // the limit by itself and not rely on the button's state.
    screen_->forecastLayer().decrementTimeStep();
    EXPECT_TRUE(posted_.empty()) << "nothing before the first step";
    EXPECT_FALSE(kit::ProgressHUD::isVisible());

    ASSERT_TRUE(driver.tapAccessibilityLabel("forecast_forward")) << driver.dump();
    ASSERT_TRUE(driver.tapAccessibilityLabel("forecast_forward"));
    // The posted number is the new index, not the direction of the move: two taps from 0 give 1
    // and then 2.
    EXPECT_EQ(posted_, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(screen_->forecastLayer().currentModelTimeStep(), 2);
    EXPECT_TRUE(kit::ProgressHUD::isVisible());
    kit::ProgressHUD::dismiss();

    // The configuration after the reload enables both arrows in the middle.
    screen_->forecastLayer().createToolbar();
    // The arrows' states are brought up to date when the toolbar is created, so the test calls
    // createToolbar after stepping and before it reads them.
    EXPECT_TRUE(screen_->forecastLayer().backArrowButton()->isEnabled());
    EXPECT_TRUE(screen_->forecastLayer().forwardArrowButton()->isEnabled());
    ASSERT_TRUE(driver.tapAccessibilityLabel("forecast_back"));
    EXPECT_EQ(posted_.back(), 1);

    // Starts at the present index, so it makes just as many moves as are left. With 8 steps and
    // index 1 that is six, which ends at 7.
    for (std::int32_t i = screen_->forecastLayer().currentModelTimeStep(); i < count - 1; ++i) {
        screen_->forecastLayer().incrementTimeStep();
    }
    EXPECT_EQ(screen_->forecastLayer().currentModelTimeStep(), count - 1);
    // The posts and the progress overlay left by the loop have to be cleared first, or the two
    // checks after the next call could not tell old from new.
    posted_.clear();
    kit::ProgressHUD::dismiss();
    screen_->forecastLayer().incrementTimeStep();
    EXPECT_TRUE(posted_.empty()) << "nothing after the last step";
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    screen_->forecastLayer().createToolbar();
    EXPECT_FALSE(screen_->forecastLayer().forwardArrowButton()->isEnabled());

    // Another mode takes the toolbar and the label away.
    screen_->setMode(MapSearchViewController::kModeWindObs);
    // The mode is set first, since this call arranges the screen for whatever mode is current.
    screen_->configureUIForMode();
    EXPECT_FALSE(screen_->forecastLayer().toolbar());
    EXPECT_FALSE(screen_->forecastLayer().metaLabel());
    // The layer no longer has a toolbar, so the one held since the start is asked: it has to be
    // out of the view tree, not merely forgotten by the layer.
    EXPECT_FALSE(toolbar->superview());
}

TEST_F(MapSearchViewControllerForecastTest, TheChooserListsTheStepsAndPostsTheOneChosen) {
    showBay(MapSearchViewController::kModeWindForecast);
    ui::Driver driver(window_);
    const auto popover = openChooser(driver);
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->title(), "Available Time Steps");
    EXPECT_EQ(popover->popoverContentSize(), gfx::Size(320, 250)) << "a phone in portrait";
    EXPECT_EQ(popover->cornerRadius(), 5);
    // It stands on the toolbar, pointing down at the button, whose title
    // it leaves in view.
    const auto bubble = driver.findOfType<kit::PopoverView>();
    ASSERT_TRUE(bubble);
    const auto& toolbar = screen_->forecastLayer().toolbar();
    // Both rectangles are converted to window coordinates, because the bubble and the toolbar lie
    // in different views. The 0.01 allows for rounding.
    EXPECT_LE(bubble->convertRectToView(bubble->bounds(), nullptr).maxY(),
              toolbar->convertRectToView(toolbar->bounds(), nullptr).minY() + 0.01);

    const auto table = driver.findOfType<ui::TableView>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->tag(), 1);
    const auto labels = screen_->forecastLayer().calcTimeStepsFromModelRuns(
        app_->currentModel()->model_runs(), app_->currentModelSet()->local_timezone().value_or(""), -1);
    ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<long>(labels.size()));
    EXPECT_TRUE(driver.findByText(labels.front())) << driver.dump();
    // Only the rows in view have cells, so this checks the labels at the top of the list, not the
    // whole list.
    for (const auto& cell : table->visibleCells()) {
        EXPECT_FALSE(cell->textLabel()->isTruncated()) << cell->textLabel()->text() << " is cut";
    }

    kit::ProgressHUD::clearHistory();
    ASSERT_TRUE(driver.tapRow(table, {0, 3}));
    advance(0.3);
    // Row numbers and step indexes are the same, so row 3 posts 3. There is one post per choice.
    EXPECT_EQ(posted_, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(screen_->forecastLayer().currentModelTimeStep(), 3);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // The history is checked rather than the present state, so an overlay that came and went
    // during the choice would be noticed too. The arrows do show one.
    EXPECT_TRUE(kit::ProgressHUD::history().empty()) << "no progress overlay on this path";
    // A models reply closes the chooser: let the new step's fetches finish first.
    ASSERT_TRUE(settle());

    // Choosing the active row again still announces it.
    ASSERT_TRUE(driver.tapAccessibilityLabel("forecast_time_step"));
    advance(0.3);
    // The table is looked up again after reopening; the earlier one belonged to the chooser that
    // has closed.
    const auto again = driver.findOfType<ui::TableView>();
    ASSERT_TRUE(again) << driver.dump();
    ASSERT_TRUE(driver.tapRow(again, {0, 3}));
    advance(0.3);
    EXPECT_EQ(posted_, (std::vector<std::int64_t>{3, 3}));

    // Its height follows the device.
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    // Called directly for each device setting, because the height is chosen when the chooser is
    // shown: 250 on an upright phone, 100 on a phone held sideways, and 400 on a tablet, here
    // still sideways.
    screen_->forecastLayer().showAvailableTimeSteps(*screen_->forecastLayer().timeStepButton());
    EXPECT_EQ(screen_->forecastLayer().popoverControllerTime()->popoverContentSize().height, 100);
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    screen_->forecastLayer().showAvailableTimeSteps(*screen_->forecastLayer().timeStepButton());
    EXPECT_EQ(screen_->forecastLayer().popoverControllerTime()->popoverContentSize().height, 400);
    screen_->forecastLayer().popoverControllerTime()->dismissPopoverAnimated(false);
    // The device's idiom and orientation are shared by the whole process, so they would leak into
    // later tests. Only expectations stand between the first change and this line, so a failed one
    // does not skip it.
    fnd::Device::resetForTests();
}

// A chooser open when the device turns stays open, sized for the new way up
// and standing on the toolbar where the turn put it, and still chooses.
TEST_F(MapSearchViewControllerForecastTest, AnOpenChooserStaysOpenThroughATurnOnTheToolbar) {
    showBay(MapSearchViewController::kModeWindForecast);
    ui::Driver driver(window_);
    const auto popover = openChooser(driver);
    ASSERT_TRUE(popover);
    // The second turn goes back to portrait, so the device ends as it began, and the chooser is
    // resized in both directions.
    const struct {
        const char* name;
        fnd::InterfaceOrientation orientation;
        double height;
    } turns[] = {{"sideways", fnd::InterfaceOrientation::LandscapeLeft, 100},
                 {"upright", fnd::InterfaceOrientation::Portrait, 250}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.name);
        ASSERT_TRUE(ui::Application::shared().rotateTo(turn.orientation));
        ASSERT_TRUE(settle());
        advance(0.3);
        // The same object has to survive the turn. A chooser that was closed and opened again at
        // the new size would pass the other checks but fail this one.
        EXPECT_EQ(screen_->forecastLayer().popoverControllerTime(), popover);
        ASSERT_TRUE(popover->isPopoverVisible()) << "the chooser closed with the turn";
        EXPECT_EQ(popover->popoverContentSize().height, turn.height);
        const auto bubble = driver.findOfType<kit::PopoverView>();
        ASSERT_TRUE(bubble);
        const gfx::Rect shown = bubble->convertRectToView(bubble->bounds(), nullptr);
        // Read again after each turn, as the toolbar's place changes with the map's frame.
        const auto& toolbar = screen_->forecastLayer().toolbar();
        EXPECT_TRUE(window_->bounds().contains(shown)) << shown << " beyond the window " << window_->bounds();
        EXPECT_LE(shown.maxY(), toolbar->convertRectToView(toolbar->bounds(), nullptr).minY() + 0.01)
            << "the chooser " << shown << " lies over the toolbar";
    }
    const auto table = driver.findOfType<ui::TableView>();
    ASSERT_TRUE(table);
    ASSERT_TRUE(driver.tapRow(table, {0, 1}));
    advance(0.3);
    // Shows that the chooser still works after two turns: one tap gives one post, so the turns
    // left neither a dead table nor a doubled handler.
    EXPECT_EQ(posted_, (std::vector<std::int64_t>{1}));
    EXPECT_FALSE(popover->isPopoverVisible());
    ASSERT_TRUE(settle());
}

TEST_F(MapSearchViewControllerForecastTest, TheForecastMapIsDrawnWithItsPictureLabelAndToolbar) {
    // The application's drawing of toolbars, which leaves this one to its style.
    UIToolbar::installAppearance();
    // The appearance is installed for the whole process. The guard removes it on every way out of
    // the test, including the early return of a failed assertion.
    const fnd::ScopeGuard uninstall([] { UIToolbar::removeAppearance(); });
    showBay(MapSearchViewController::kModeWindForecast);
    ui::Driver driver(window_);
    driver.layout();
    EXPECT_TRUE(driver.findByText(screen_->forecastLayer().metaLabel()->text())) << driver.dump();
    // The text may be found on a view of some other type, in which case the cast gives null and
    // the next line prints the view tree.
    const auto button = std::dynamic_pointer_cast<ui::Button>(driver.findByText(screen_->forecastLayer().timeStepButton()->title()));
    ASSERT_TRUE(button) << driver.dump();
    EXPECT_FALSE(button->titleLabel()->isTruncated()) << "the step's whole label, hour included";
    const auto shot = driver.screenshot();
    ASSERT_TRUE(shot);
    // Views are measured in points and the screenshot in pixels, so every position below is
    // multiplied by this before a pixel is read.
    const double scale = shot->scale();
    // A black bar lies behind the arrows and the title, not the map.
    const gfx::Rect bar = screen_->forecastLayer().toolbar()->convertRectToView(screen_->forecastLayer().toolbar()->bounds(), nullptr);
    // Samples 2 points inside the top and bottom edges, so the black has to fill the bar's full
    // height. The spot 50 from the left is chosen to miss the white of the arrow and the title.
    for (const double y : {bar.minY() + 2, bar.maxY() - 2}) {
        const int px = static_cast<int>((bar.minX() + 50) * scale);
        const int py = static_cast<int>(y * scale);
        EXPECT_TRUE(pixelIs(*shot, px, py, gfx::Color::blackColor(), 4)) << describePixel(*shot, px, py);
    }
    // The back arrow is a white triangle pointing left inside its square.
    const auto back = driver.findByAccessibilityLabel("forecast_back");
    ASSERT_TRUE(back);
    const gfx::Rect arrow = back->convertRectToView(back->bounds(), nullptr);
    const auto at = [scale](double x, double y) {
        return std::pair<int, int>(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // At mid height, 20 points in from the left, the sample lies inside the triangle. The two
    // samples after it lie near the top edge, at the right and the left, where a filled square
    // would be white but a triangle pointing left is not.
    const auto [inX, inY] = at(arrow.minX() + 20, arrow.midY());
    EXPECT_TRUE(pixelIs(*shot, inX, inY, gfx::Color::whiteColor(), 10)) << describePixel(*shot, inX, inY);
    const auto [cornerX, cornerY] = at(arrow.maxX() - 3, arrow.minY() + 3);
    EXPECT_FALSE(pixelIs(*shot, cornerX, cornerY, gfx::Color::whiteColor(), 10))
        << describePixel(*shot, cornerX, cornerY);
    const auto [tipX, tipY] = at(arrow.minX() + 1, arrow.minY() + 3);
    EXPECT_FALSE(pixelIs(*shot, tipX, tipY, gfx::Color::whiteColor(), 10)) << "the tip is at mid height";
    // The picture is written for a person to look at; nothing is compared with it, and the result
    // of writing is not checked.
    shot->writePng(testing::TempDir() + "forecast-map.png");
}

} // namespace map_search_view_controller_forecast_test
