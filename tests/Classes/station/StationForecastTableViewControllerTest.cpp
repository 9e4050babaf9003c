#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRModelData.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/ForecastColumn.h"
#include "Classes/station/ForecastScreensHost.h"
#include "Classes/station/ForecastTableModelSelectionViewController.h"
#include "Classes/station/ForecastTableParametersViewController.h"
#include "Classes/station/ForecastTableSettingsViewController.h"
#include "Classes/station/KRGraphView.h"
#include "Classes/station/StationForecastGraphViewController.h"
#include "Classes/station/StationForecastTableCell.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "Classes/station/StationWindGraphDynamicTableCell.h"
#include "ForecastTestSupport.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace forecast_table_screen_test {

// The paths serve both to set replies or faults and to read the recorded requests. If one no
// longer matched what the screens ask for, sent() would find nothing for it, and back() on that
// empty list is undefined.
constexpr const char* kModelsPath = "/krengine/rest/model/getAvailableModelsBySpot";
constexpr const char* kDataBySpotPath = "/krengine/rest/model/getModelDataBySpot";
// Asked in place of the path above for a spot whose spot_id is 0; the query then carries lat and
// lon.
constexpr const char* kDataByPositionPath = "/krengine/rest/model/getModelDataByLatLon";

constexpr const char* kGraphPath = "/krengine/rest/graph/getGraph";

// The tests look for these texts on screen, in some cases to find them and in others to find them
// gone. After a change of wording the checks for absence would still pass, so the constants have
// to follow the screens.
constexpr const char* kFailureText = "The forecast could not be loaded.";
constexpr const char* kGraphFailureText = "The wind graph could not be loaded.";
constexpr const char* kNoForecastText = "No forecast is available for this spot.";

using Query = std::map<std::string, std::string>;

// Holds the server and one presented screen at a time. present() overwrites the presenter, window
// and navigation controller of the screen before, so tests that loop over cases dismiss the old
// screen at the end of a round.
class ForecastScreenTest : public velmora::test::SXScreenTest {
protected:
    // The overlay and the screens' host are reached through static calls and would carry over from
    // one test to the next, so both are reset here as well as in TearDown.
    void SetUp() override {
        SXScreenTest::SetUp();
        kit::ProgressHUD::resetForTests();
        // present() dereferences current() without setting a host first, so current() has to yield
        // a usable one after this null.
        ForecastScreensHost::setCurrent(nullptr);
        // The server has to exist before a test presents a screen, since the screens send their
        // first requests on appearing.
        standin_ = std::make_unique<velmora::test::StandinServer>();
        // mph, °F, feet and inches of mercury.
        KRAPI::sharedKRAPI()->saveSettingsValue(3, "units_wind_speed");
        // The expected axis texts depend on these values: "(mph)", "°F", "Ht(ft)" and "Pres
        // (\"Hg)". Changing a unit here means changing those lists too.
        for (const char* key : {"units_temperature", "units_wave_height", "units_pressure"}) {
            KRAPI::sharedKRAPI()->saveSettingsValue(1, key);
        }
    }
    // The screens and their window go before the server, so that no screen outlives the server it
    // talks to. The window belongs to the base class but is released here for that order; the base
    // tear-down comes last, the reverse of SetUp.
    void TearDown() override {
        presenter_.reset();
        navigation_.reset();
        window_.reset();
        fnd::MainLoop::main().pumpUntil([] { return true; });
        standin_.reset();
        ForecastScreensHost::setCurrent(nullptr);
        kit::ProgressHUD::resetForTests();
        SXScreenTest::TearDown();
    }

    // The reference is good until standin_ is replaced, which one test does for each of its cases,
    // so call this anew instead of keeping the result.
    standin::Server& server() { return standin_->server(); }

    // A weather station by the sea, where every model of the stand-in runs.
    std::shared_ptr<KRSpot> seaStation() {
        const auto& catalog = server().service<standin::SpotService>()->catalog();
        // The filter keeps spots of type 1 with waves, and the nearest of those to the position is
        // taken. Its id alone goes into the row built below; the name is set there so that the
        // title can be compared.
        const standin::SpotRecord* record = catalog.nearest(
            37.8, -122.5, [](const standin::SpotRecord& spot) { return spot.type == 1 && spot.hasWaves; });
        EXPECT_TRUE(record);
        return spot({{"spot_id", record->id}, {"name", "Sea Station"}, {"type", 1}});
    }
    // Builds a spot from a row with the server's field names, so a test can set just the fields
    // its case needs, such as spot_message for the graph screen.
    static std::shared_ptr<KRSpot> spot(fnd::Value row) { return KRSpot::initWithSpotData(KRDataRow(row)); }

    // Presents a screen in its own navigation controller, as the station page does.
    template <class Screen> std::shared_ptr<Screen> present(std::shared_ptr<KRSpot> spot) {
        // The screen's init takes no spot. It gets the spot through the host, so the spot has to
        // be set before the screen is made.
        ForecastScreensHost::current()->setCurrentSpot(std::move(spot));
        presenter_ = fnd::make<ui::ViewController>();
        window_ = showWindow(presenter_);
        auto screen = Screen::init();
        navigation_ = fnd::make<ui::NavigationController>(screen);
        presenter_->presentViewController(navigation_, true);
        // Gives the animated presentation time to end. The load it started may still be running on
        // return, so callers wait for that separately.
        advance(1);
        return screen;
    }

    // Takes the hidden overlay as the sign that loading is over. Called before a load has shown
    // the overlay, it would be satisfied at once, so it belongs after the step that starts the
    // load. Callers assert the result, because the checks that follow mean nothing if the wait
    // failed.
    static bool waitWhileBusy() {
        return fnd::MainLoop::main().pumpUntil([] { return !kit::ProgressHUD::isVisible(); });
    }

    // Returns the queries in the order the server recorded them, so back() is the latest request.
    // As maps they allow at() for a value and count() for a parameter that must be absent; a
    // parameter sent twice would show once.
    std::vector<Query> sent(const char* path) {
        std::vector<Query> queries;
        for (const auto& request : server().recordedRequests(path)) {
            queries.emplace_back(request.queryPairs.begin(), request.queryPairs.end());
        }
        return queries;
    }

    // Lays the table out first so that the row has its cell. The result is null when there is no
    // cell or it is of another class, so callers assert it, and they fetch it again after a reload
    // instead of keeping the old pointer.
    static std::shared_ptr<StationForecastTableCell> tableCell(StationForecastTableViewController& screen) {
        screen.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<StationForecastTableCell>(
            screen.tableView()->cellForRowAtIndexPath({0, 0}));
    }

    // Keeps the order of the subviews, which lets a test compare the whole axis as one list.
    static std::vector<std::string> axisTexts(const StationForecastTableCell& cell) {
        std::vector<std::string> texts;
        for (const auto& label : cell.verticalAxis()->subviews()) {
            texts.push_back(label->displayedText());
        }
        return texts;
    }

    // A pointer instead of a plain member, so that a test can destroy the server and start a fresh
    // one halfway.
    std::unique_ptr<velmora::test::StandinServer> standin_;
    // Kept as a member because tests dismiss the screen through it after present() has returned.
    std::shared_ptr<ui::ViewController> presenter_;
    std::shared_ptr<ui::NavigationController> navigation_;
};

// Loads once with no saved model and once more after saving one, on the same screen, so the second
// half also shows that the saved choice is read again at each appearance.
TEST_F(ForecastScreenTest, ShowsTheFirstModelOrTheOneSavedForTheSpotInTheUsersUnits) {
    const auto station = seaStation();
    const std::string spotText = std::to_string(station->spotID());
    const auto screen = present<StationForecastTableViewController>(station);
    EXPECT_EQ(screen->title(), "Sea Station");
    // Checked before the wait on purpose: were the overlay not up yet, waitWhileBusy() would
    // return at once and the checks below would read a screen still loading.
    EXPECT_TRUE(kit::ProgressHUD::isVisible());
    ASSERT_TRUE(waitWhileBusy());

    // Several models differ at the spot; without a saved one the first is shown.
    ASSERT_GE(screen->availableModels().size(), 3u);
    EXPECT_EQ(sent(kModelsPath).back().at("spot_id"), spotText);
    EXPECT_EQ(sent(kDataBySpotPath).back().at("model_id"), screen->availableModelIds().front());
    EXPECT_EQ(sent(kDataBySpotPath).back().at("spot_id"), spotText);
    ASSERT_FALSE(screen->rawModelData().empty());
    // The lists of names and ids run in parallel: the entry at an index of one belongs to the same
    // index of the other. Here the first id was asked for, so the first name must be the one
    // stored.
    EXPECT_EQ(KRAPI::userDefaults()->stringForKey("currentModelName"), screen->availableModels().front());
    // The finest model runs over land too and has no waves: wind, gust,
    // temperature and sky give 170 + 110 + 30 + 30 + 30.
    EXPECT_EQ(screen->modelDataRowHeight(), 370);

    const auto cell = tableCell(*screen);
    ASSERT_TRUE(cell && cell->forecastTableScrollView());
    EXPECT_TRUE(cell->settingsButton()->isEnabled());
    // The whole list is compared, so a wave label that slipped in for a model without waves would
    // fail too. "Wind" and "(mph)" are two labels of one row, and "Hour" stands at both ends.
    EXPECT_EQ(axisTexts(*cell),
              (std::vector<std::string>{"Hour", "Wind", "(mph)", "Gust", "Sky", "°F", "Hour"}));
    std::vector<std::shared_ptr<ForecastColumn>> columns;
    for (const auto& view : cell->forecastTableScrollView()->subviews()) {
        // The scroll view may hold other views besides the columns; the cast picks out the
        // columns, and there must be one for each time step.
        if (auto column = std::dynamic_pointer_cast<ForecastColumn>(view)) {
            columns.push_back(column);
        }
    }
    ASSERT_EQ(columns.size(), screen->rawModelData().size());
    const KRModelData& first = *screen->rawModelData().front();
    EXPECT_NEAR(*columns.front()->windSpeed(), *first.windSpeed(), 1e-4) << "mph shown as sent";
    EXPECT_NEAR(*columns.front()->temperature(), *first.temperature(), 1e-4);
    // Position 0 means that the header starts with three spaces and the model's name, followed by
    // a new line with the same indent.
    EXPECT_EQ(cell->headerLabel()->displayedText().find("   " + screen->availableModels().front() + "\n   "),
              0u);

    // The table as the user sees it: the first column's wind bar in its colour.
    ui::Driver driver(window_);
    const auto shot = driver.screenshot(2);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->writePng(home_->path() / "forecast-screen.png"));
    // The point lies 15 across and 85 + 110 - 3 = 192 down in the column, three points above the
    // bar's foot at 195. Converting to a null view gives window coordinates, which the screenshot
    // uses.
    const gfx::Point barFoot = columns.front()->convertPointToView({15, 85 + 110 - 3}, nullptr);
    // A bar of more than 10 points surely covers a point three above its foot. With a lower bar,
    // or a point below the window's edge, there is nothing to compare and the colour is not
    // checked.
    if (*columns.front()->barHeight() > 10 && barFoot.y < window_->bounds().height()) {
        // The screenshot was taken at scale 2, so points are doubled to pixels: 30 across in the
        // window is pixel 60. A small difference in colour is allowed.
        EXPECT_TRUE(velmora::test::pixelIs(*shot, static_cast<int>(barFoot.x * 2),
                                           static_cast<int>(barFoot.y * 2),
                                           ForecastColumn::barFillForBar(*columns.front()->windSpeed()), 6))
            << velmora::test::describePixel(*shot, static_cast<int>(barFoot.x * 2),
                                            static_cast<int>(barFoot.y * 2));
    }

    // A model saved for this spot wins; the first matching pair decides.
    const std::string saved = screen->availableModelIds()[1];
    // The pairs hold a spot id and a model id, both as text. The lookup has to pass over the pair
    // of spot 12, take the second pair and leave the third, which names the same spot with model
    // 999.
    KRAPI::userDefaults()->setObject(
        "modelRequestParams",
        fnd::Value::array({fnd::Value::array({"12", "3"}), fnd::Value::array({spotText, saved}),
                           fnd::Value::array({spotText, "999"})}));
    EXPECT_EQ(SpotForecastRequests::savedModelIdForSpot(station->spotID()), saved);
    // Disappearing and appearing again makes the same screen load once more, this time with the
    // saved pair in place.
    screen->viewWillDisappear(false);
    screen->viewDidAppear(false);
    ASSERT_TRUE(waitWhileBusy());
    EXPECT_EQ(sent(kDataBySpotPath).back().at("model_id"), saved);
    EXPECT_EQ(screen->selectedModelID(), std::stoi(saved));
    EXPECT_EQ(KRAPI::userDefaults()->stringForKey("currentModelName"), screen->availableModels()[1]);
}

// Follows the user from the table to the settings, into the model list and the parameters, and
// back. The choices travel through the user defaults, and the table asks for the new model when it
// appears again; the last entry of the navigation stack is the screen on top.
TEST_F(ForecastScreenTest, TheSettingsScreensChangeTheModelAndTheRowsTheTableShows) {
    const auto station = seaStation();
    const std::string spotText = std::to_string(station->spotID());
    // Starts with a pair for this spot and one for spot 40, so that the later check can tell
    // replacing a pair from adding one or dropping the others.
    KRAPI::userDefaults()->setObject(
        "modelRequestParams",
        fnd::Value::array({fnd::Value::array({spotText, "1"}), fnd::Value::array({"40", "7"})}));
    const auto screen = present<StationForecastTableViewController>(station);
    ASSERT_TRUE(waitWhileBusy());
    // These are copies, so the settings screen and the stored choice are compared with the lists
    // as they were before anything was tapped.
    const auto models = screen->availableModels();
    const auto ids = screen->availableModelIds();
    ASSERT_GE(models.size(), 3u);

    ui::Driver driver(window_);
    ASSERT_TRUE(driver.tap(tableCell(*screen)->settingsButton()));
    advance(1);
    // The cast gives null when another screen is on top, so the assertion also proves that the
    // button led to the settings.
    const auto settings =
        std::dynamic_pointer_cast<ForecastTableSettingsViewController>(navigation_->viewControllers().back());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title(), "Model Settings");
    EXPECT_EQ(settings->availableModels(), models);
    EXPECT_EQ(settings->availableModelIds(), ids);
    EXPECT_EQ(settings->spotID(), station->spotID());
    EXPECT_EQ(settings->modelID(), screen->selectedModelID());
    EXPECT_TRUE(driver.findByText("Basic")) << "no \"modelViewParams\" reads as Basic";

    ASSERT_TRUE(driver.tapText("Model"));
    advance(1);
    const auto selection = std::dynamic_pointer_cast<ForecastTableModelSelectionViewController>(
        navigation_->viewControllers().back());
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->title(), "Model Selection");
    EXPECT_EQ(selection->tableView()->numberOfRowsInSection(0), static_cast<long>(models.size()));
    // Row 2 is the third model, at index 2 in both lists. This is why the test needs at least
    // three models.
    ASSERT_TRUE(driver.tapRow(selection->tableView(), {0, 2}));
    advance(1);
    // Tapping a model closes the list by itself; the test does not tap Back here.
    EXPECT_EQ(navigation_->viewControllers().back(), settings);
    // The spot's old pair is taken out and the new one goes to the end: with spot S, [[S, 1], [40,
    // 7]] becomes [[40, 7], [S, ids[2]]]. A spot thus keeps one pair, and the pair of the other
    // spot stays.
    EXPECT_EQ(*KRAPI::userDefaults()->objectForKey("modelRequestParams"),
              fnd::Value::array({fnd::Value::array({"40", "7"}), fnd::Value::array({spotText, ids[2]})}));
    EXPECT_EQ(KRAPI::userDefaults()->stringForKey("currentModelName"), models[2]);
    EXPECT_TRUE(driver.findByText(models[2]));

    ASSERT_TRUE(driver.tapText("Parameters"));
    advance(1);
    const auto parameters = std::dynamic_pointer_cast<ForecastTableParametersViewController>(
        navigation_->viewControllers().back());
    ASSERT_TRUE(parameters);
    EXPECT_EQ(parameters->title(), "Parameters");
    ASSERT_TRUE(driver.tapText("Advanced"));
    advance(1);
    // Advanced is stored as 1, while a missing value was read as Basic above.
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey("modelViewParams"), 1);
    EXPECT_EQ(navigation_->viewControllers().back(), settings);
    EXPECT_TRUE(driver.findByText("Advanced")) << "the row shows the new choice at once";

    // Back at the table: the chosen model, with the Advanced rows.
    ASSERT_TRUE(driver.tapBackButton());
    advance(1);
    ASSERT_TRUE(waitWhileBusy());
    // The latest request counts, since the first load of this test asked for a model as well.
    EXPECT_EQ(sent(kDataBySpotPath).back().at("model_id"), ids[2]);
    const auto cell = tableCell(*screen);
    ASSERT_TRUE(cell && cell->forecastTableScrollView());
    const auto texts = axisTexts(*cell);
    // Looked up one by one, because the wave labels share the axis with these and are checked
    // separately below.
    for (const char* advanced : {"Prec", "Cloud", "Pres (\"Hg)", "Run"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), advanced), texts.end()) << advanced;
    }
    // This model has waves with their period (60 + 30); Advanced adds
    // precipitation, cloud, pressure and 50.
    EXPECT_EQ(screen->modelDataRowHeight(), 370 + 60 + 30 + 60 + 30 + 30 + 50);
    for (const char* waves : {"Wave", "Ht(ft)", "Per(s)"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), waves), texts.end()) << waves;
    }
}

// An answer that there is nothing leaves the table empty; a reply that is
// no answer says besides that the forecast could not be loaded. No model
// at the spot says that there is no forecast; with models listed the
// settings stay reachable, so that another model can be chosen.
TEST_F(ForecastScreenTest, NoModelsOrABadReplyLeaveAnEmptyTableAndNoOverlay) {
    // A null body leaves the server's own reply for that path in place, so a case spoils one of
    // the two requests and the other works as usual.
    struct Case {
        const char* name;
        const char* modelsBody;
        const char* dataBody;
        // False where the models reply gives no list: without a model id there is nothing to ask
        // steps for.
        bool dataAsked;
        bool failureShown;
        bool settingsEnabled;
        bool noForecastShown;
    };
    // In a models reply, status 6 is an answer that there is nothing, so the failure text stays
    // away. Text that is no JSON and model data with status 1 count as failures, while status 0
    // with an empty list of steps is an answer again.
    const std::vector<Case> cases{
        {"no model at the spot", R"({"status":{"status_code":6,"status_message":"No data"}})", nullptr, false,
         false, false, true},
        {"models reply not JSON", "<html>busy</html>", nullptr, false, true, false, false},
        {"model data not JSON", nullptr, "{\"status\":", true, true, true, false},
        {"model data error status", nullptr, R"({"status":{"status_code":1,"status_message":"Error"}})", true,
         true, true, false},
        {"no steps", nullptr, R"({"status":{"status_code":0},"model_name":"Global","model_data":[]})", true,
         false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise a list cached in an earlier case could answer in place of the reply set below.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        // The old server is destroyed before the next one is made, so the two do not exist at
        // once. The fresh one has no replies left from the case before and an empty record, so
        // sent() speaks for this case alone.
        standin_.reset();
        standin_ = std::make_unique<velmora::test::StandinServer>();
        if (c.modelsBody) {
            server().setReply(kModelsPath, standin::Reply{.status = 200, .body = c.modelsBody});
        }
        if (c.dataBody) {
            server().setReply(kDataBySpotPath, standin::Reply{.status = 200, .body = c.dataBody});
        }
        const auto screen = present<StationForecastTableViewController>(seaStation());
        ASSERT_TRUE(waitWhileBusy());
        fnd::MainLoop::main().pumpUntil([] { return true; });
        // Both sides are negated: the record must be empty exactly when no data request is
        // expected.
        EXPECT_EQ(sent(kDataBySpotPath).empty(), !c.dataAsked);
        EXPECT_TRUE(screen->rawModelData().empty());
        EXPECT_EQ(screen->modelDataRowHeight(), StationForecastTableViewController::kInitialRowHeight);
        const auto cell = tableCell(*screen);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->settingsButton()->isEnabled(), c.settingsEnabled);
        // Passes when there is no scroll view and also when there is one that was taken out of the
        // cell; in both cases no table is on show.
        EXPECT_FALSE(cell->forecastTableScrollView() && cell->forecastTableScrollView()->superview());
        ui::Driver driver(window_);
        EXPECT_EQ(static_cast<bool>(driver.findByText(kFailureText)), c.failureShown);
        EXPECT_EQ(static_cast<bool>(driver.findByText(kNoForecastText)), c.noForecastShown);
        // The screen has to be gone before the next case presents its own. The overlay must not
        // stay behind after it.
        presenter_->dismissViewController(false);
        advance(1);
        EXPECT_FALSE(kit::ProgressHUD::isVisible());
    }
}

// A model saved for the spot that the server no longer lists there would
// never load: the first listed one is shown instead, and the saved choice
// can still be changed.
TEST_F(ForecastScreenTest, ASavedModelTheSpotNoLongerServesGivesWayToTheFirst) {
    const auto station = seaStation();
    // The test rests on 999 not being among the ids the server lists; were it listed, the request
    // below would carry it and nothing would give way.
    KRAPI::userDefaults()->setObject(
        "modelRequestParams",
        fnd::Value::array({fnd::Value::array({std::to_string(station->spotID()), "999"})}));
    const auto screen = present<StationForecastTableViewController>(station);
    ASSERT_TRUE(waitWhileBusy());
    ASSERT_FALSE(screen->availableModelIds().empty());
    // The request sent and the screen's own state have to agree; a screen that asked for the first
    // model but still held 999 would pass on to the settings a model that is not listed.
    EXPECT_EQ(sent(kDataBySpotPath).back().at("model_id"), screen->availableModelIds().front());
    EXPECT_EQ(screen->selectedModelID(), std::stoi(screen->availableModelIds().front()));
    EXPECT_FALSE(screen->rawModelData().empty());
    screen->tableView()->layoutIfNeeded();
    EXPECT_FALSE(ui::Driver(window_).findByText(kFailureText));
    const auto cell = tableCell(*screen);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->settingsButton()->isEnabled());
}

// The server lists a model (its list kept in the cache) whose steps it then
// refuses: the list is asked for again from the server, and the first
// model it serves besides the refused one shows; with none left, the screen
// says that the forecast could not be loaded, without the table of a model
// refused meanwhile.
TEST_F(ForecastScreenTest, AModelWhoseStepsAreRefusedGivesWayToTheFirstOtherOfAFreshList) {
    const auto station = seaStation();
    // This reply stays in force for both list requests. Model 42 is listed here but the server
    // refuses its steps, while it does serve those of model 7.
    server().setReply(kModelsPath, standin::Reply{.status = 200, .body = R"({"status":{"status_code":0},
        "model_summary":[{"model_id":7,"model_name":"Coastal HD"},{"model_id":42,"model_name":"Harbour Fine"}]})"});
    KRAPI::userDefaults()->setObject(
        "modelRequestParams",
        fnd::Value::array({fnd::Value::array({std::to_string(station->spotID()), "42"})}));
    const auto screen = present<StationForecastTableViewController>(station);
    ASSERT_TRUE(waitWhileBusy());
    fnd::MainLoop::main().pumpUntil([] { return true; });

    std::vector<std::string> asked;
    for (const auto& query : sent(kDataBySpotPath)) {
        asked.push_back(query.at("model_id"));
    }
    // The order tells the path: the saved 42 is in the list and is asked for first, its steps are
    // refused, the list is fetched again, and 7 is the first entry that is not 42.
    EXPECT_EQ(asked, (std::vector<std::string>{"42", "7"}));
    EXPECT_EQ(sent(kModelsPath).size(), 2u) << "the second list comes from the server, not from the cache";
    EXPECT_EQ(screen->selectedModelID(), 7);
    ASSERT_FALSE(screen->rawModelData().empty());
    EXPECT_EQ(screen->rawModelData().front()->modelName(), std::optional<std::string>("Coastal HD"));
    screen->tableView()->layoutIfNeeded();
    ui::Driver driver(window_);
    EXPECT_FALSE(driver.findByText(kFailureText));

    // Every model refused: no table stays under the message; Retry starts over.
    server().setReply(
        kDataBySpotPath,
        standin::Reply{.status = 200,
                       .body = R"({"status":{"status_code":11,"status_message":"Model not found"}})"});
    // Without this, the list and the steps of model 7 from the first half could come from the
    // cache, and the refusal would not be met.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    // The same screen is used again because it still holds the table of model 7; an empty one
    // afterwards proves that the table was taken away.
    screen->viewWillDisappear(false);
    screen->viewDidAppear(false);
    ASSERT_TRUE(waitWhileBusy());
    fnd::MainLoop::main().pumpUntil([] { return true; });
    screen->tableView()->layoutIfNeeded();
    EXPECT_TRUE(driver.findByText(kFailureText));
    EXPECT_TRUE(screen->rawModelData().empty());
    EXPECT_EQ(screen->modelDataRowHeight(), StationForecastTableViewController::kInitialRowHeight);
    const auto cell = tableCell(*screen);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->forecastTableScrollView() && cell->forecastTableScrollView()->superview());
    EXPECT_TRUE(cell->settingsButton()->isEnabled()) << "another model can still be chosen";
}

// A spot whose models have all gone takes the table of an earlier answer away.
TEST_F(ForecastScreenTest, ModelsGoneSinceTheLastAnswerEmptyTheTable) {
    const auto screen = present<StationForecastTableViewController>(seaStation());
    ASSERT_TRUE(waitWhileBusy());
    // Makes sure there is a table to lose; otherwise the checks for emptiness below would pass
    // without showing anything.
    ASSERT_FALSE(screen->rawModelData().empty());
    server().setReply(kModelsPath, standin::Reply{.status = 200, .body = R"({"status":{"status_code":6}})"});
    // The earlier list is in the cache and would hide the new reply.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    screen->viewWillDisappear(false);
    screen->viewDidAppear(false);
    ASSERT_TRUE(waitWhileBusy());
    fnd::MainLoop::main().pumpUntil([] { return true; });
    EXPECT_TRUE(screen->rawModelData().empty());
    EXPECT_EQ(screen->modelDataRowHeight(), StationForecastTableViewController::kInitialRowHeight);
    const auto cell = tableCell(*screen);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->forecastTableScrollView() && cell->forecastTableScrollView()->superview());
    // With no model listed there is nothing to choose, so the button is off, unlike after a
    // refused model.
    EXPECT_FALSE(cell->settingsButton()->isEnabled());
    EXPECT_TRUE(ui::Driver(window_).findByText(kNoForecastText));
}

// Whichever of the two requests fails, the screen says so and offers to
// ask again; once the server answers, Retry shows the table.
TEST_F(ForecastScreenTest, AFailedRequestSaysSoAndRetryShowsTheTable) {
    struct Case {
        const char* name;
        const char* path;
        standin::Fault fault;
    };
    // A 503 is a reply with an error status, while a dropped connection brings no reply at all;
    // the screen has to treat them alike.
    const std::vector<Case> cases{
        {"models unavailable", kModelsPath, standin::Fault{.httpStatus = 503}},
        {"model data unavailable", kDataBySpotPath, standin::Fault{.httpStatus = 503}},
        {"models connection dropped", kModelsPath, standin::Fault{.dropConnection = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with a successful load, whose list in the cache would keep the
        // request from reaching the fault.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().injectFault(c.path, c.fault);
        const auto screen = present<StationForecastTableViewController>(seaStation());
        ASSERT_TRUE(waitWhileBusy());
        screen->tableView()->layoutIfNeeded();
        ui::Driver driver(window_);
        ASSERT_TRUE(driver.findByText(kFailureText));
        EXPECT_TRUE(screen->rawModelData().empty());

        // Cleared before the tap, or Retry would run into the same fault. The screen stays up
        // between the two attempts.
        server().clearFaults();
        ASSERT_TRUE(driver.tapText("Retry"));
        ASSERT_TRUE(waitWhileBusy());
        screen->tableView()->layoutIfNeeded();
        EXPECT_FALSE(driver.findByText(kFailureText));
        EXPECT_FALSE(screen->rawModelData().empty());
        const auto cell = tableCell(*screen);
        ASSERT_TRUE(cell);
        // Here the scroll view must exist and also sit in the cell, the opposite of the check for
        // an empty table.
        EXPECT_TRUE(cell->forecastTableScrollView() && cell->forecastTableScrollView()->superview());
        presenter_->dismissViewController(false);
        advance(1);
    }
}

TEST_F(ForecastScreenTest, AFavouriteWithoutSpotIdIsAskedForByItsPosition) {
    // Fixes the list so that the first model is known to be 3, the id expected in the data
    // request.
    server().setReply(kModelsPath, standin::Reply{.status = 200, .body = R"({"status":{"status_code":0},
        "model_summary":[{"model_id":3,"model_name":"Regional"},{"model_id":4,"model_name":"Global"}]})"});
    // A spot_id of 0 counts as having none, which leaves the favourite's own id and its position
    // to identify it.
    const auto favourite = spot({{"spot_id", 0},
                                 {"fav_spot_id", 77},
                                 {"name", "My Beach"},
                                 {"type", 101},
                                 {"lat", 37.75},
                                 {"lon", -122.5}});
    const auto screen = present<StationForecastTableViewController>(favourite);
    ASSERT_TRUE(waitWhileBusy());
    ASSERT_FALSE(sent(kModelsPath).empty());
    EXPECT_EQ(sent(kModelsPath).back().at("fav_spot_id"), "77");
    // The parameter must be left out altogether; sending it as 0 would fail here.
    EXPECT_EQ(sent(kModelsPath).back().count("spot_id"), 0u);
    ASSERT_FALSE(sent(kDataByPositionPath).empty());
    // Coordinates go out as text with six decimals, so 37.75 becomes "37.750000".
    EXPECT_EQ(sent(kDataByPositionPath).back().at("lat"), "37.750000");
    EXPECT_EQ(sent(kDataByPositionPath).back().at("lon"), "-122.500000");
    EXPECT_EQ(sent(kDataByPositionPath).back().at("model_id"), "3");
    EXPECT_FALSE(screen->rawModelData().empty());
}

TEST_F(ForecastScreenTest, TheGraphScreenShowsOneRowAndALongSpotMessage) {
    // The two messages sit on either side of the limit: five characters bring no alert, six do.
    for (const auto& [message, alert] : {std::pair{"12345", false}, std::pair{"123456", true}}) {
        SCOPED_TRACE(message);
        const auto screen = present<StationForecastGraphViewController>(
            spot({{"spot_id", 5}, {"name", "Pier"}, {"type", 1}, {"spot_message", message}}));
        EXPECT_EQ(screen->title(), "Pier");
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
        EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 0}).height(), 280);
        const auto cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), StationForecastGraphViewController::kCellIdentifier);
        ui::Driver driver(window_);
        const auto shown = driver.visibleAlert();
        EXPECT_EQ(static_cast<bool>(shown), alert);
        if (shown) {
            // The alert has to show the message itself, and it is pressed away before Done is
            // tapped.
            EXPECT_TRUE(driver.findByText("123456"));
            EXPECT_TRUE(driver.pressAlertButton(0));
        }
        ASSERT_TRUE(driver.tapBarButton("Done"));
        advance(1);
        // Done closes the whole navigation controller, so the presenter is left with nothing
        // presented.
        EXPECT_FALSE(presenter_->presentedViewController());
    }
}

// Whatever keeps the graph from coming, the screen says so above its row
// and offers to ask again; once the server draws it, Retry shows it and the
// message goes.
TEST_F(ForecastScreenTest, AGraphThatDidNotComeSaysSoAndRetryShowsIt) {
    // The graph's row comes from the host, so the maker is set before the screen is presented.
    // With another kind of cell the cast in graphCell below would give null.
    ForecastScreensHost::current()->setGraphCellMaker(&StationWindGraphDynamicTableCell::graphRow);
    // The second case does bring a reply, but one that is no picture, so a good status alone must
    // not count as success.
    const std::vector<std::pair<const char*, standin::Fault>> cases{
        {"server error", standin::Fault{.httpStatus = 500}},
        {"no picture", standin::Fault{.malformedBody = true}},
        {"connection dropped", standin::Fault{.dropConnection = true}},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        server().injectFault(kGraphPath, fault);
        const auto screen = present<StationForecastGraphViewController>(seaStation());
        // Fetches the cell at each call, since a reload may put another one in the row.
        const auto graphCell = [&] {
            return std::dynamic_pointer_cast<StationWindGraphDynamicTableCell>(
                screen->tableView()->cellForRowAtIndexPath({0, 0}));
        };
        ASSERT_TRUE(graphCell());
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !graphCell()->isLoadingGraph(); }));
        window_->layoutIfNeeded();
        ui::Driver driver(window_);
        ASSERT_TRUE(driver.findByText(kGraphFailureText));
        EXPECT_FALSE(graphCell()->chartImage()->image());

        server().clearFaults();
        ASSERT_TRUE(driver.tapText("Retry"));
        // Waits for the image as well as for the end of loading: the loading flag alone may still
        // be off from the failed attempt. The null check covers a moment without a cell.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] {
            return graphCell() && !graphCell()->isLoadingGraph() && graphCell()->chartImage()->image();
        }));
        window_->layoutIfNeeded();
        EXPECT_FALSE(driver.findByText(kGraphFailureText));
        presenter_->dismissViewController(false);
        advance(1);
    }
}

// On a phone held sideways the graph's row is taller than the table shows
// above the banner's strip at its foot (45 points): a finger dragging up on
// the graph moves the table until the graph's foot, its hours and arrows,
// stands clear of the strip. Upright the foot is clear from the start.
TEST_F(ForecastScreenTest, SidewaysAFingerOnTheGraphBringsItsHoursClearOfTheBannerStrip) {
    constexpr double kPhoneStrip = 45;
    ForecastScreensHost::current()->setGraphCellMaker(&StationWindGraphDynamicTableCell::graphRow);
    // Sideways runs first, so the device is left upright when the test ends.
    for (const bool sideways : {true, false}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        // Set before the screen is presented, so that it is laid out for this orientation from the
        // start.
        fnd::Device::setStatusBarOrientation(sideways ? fnd::InterfaceOrientation::LandscapeLeft
                                                      : fnd::InterfaceOrientation::Portrait);
        const auto screen = present<StationForecastGraphViewController>(seaStation());
        const auto& table = screen->tableView();
        const auto cell =
            std::dynamic_pointer_cast<StationWindGraphDynamicTableCell>(table->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !cell->isLoadingGraph(); }));
        window_->layoutIfNeeded();
        ASSERT_TRUE(cell->chartImage()->image());
        // Worked out at each call because the drag moves the chart; the result is the chart's
        // lower edge in window coordinates.
        const auto graphFoot = [&] {
            const auto& chart = cell->chartImage();
            return chart->convertRectToView(chart->bounds(), nullptr).maxY();
        };
        // The table itself stays in place while its content scrolls, so one reading is enough.
        // Were its foot at 320, the strip would begin at 320 - 45 = 275.
        const double stripTop = table->convertRectToView(table->bounds(), nullptr).maxY() - kPhoneStrip;
        // Window coordinates grow downwards, so a greater value means that the foot lies under the
        // strip. This must hold sideways and must not hold upright.
        EXPECT_EQ(graphFoot() > stripTop, sideways);
        const auto& graph = cell->graphScrollView();
        const gfx::Point middle =
            graph->convertPointToView({graph->bounds().midX(), graph->bounds().midY()}, nullptr);
        const gfx::Point graphOffset = graph->contentOffset();
        // The drag starts in the middle of the graph, on its own scroll view, and goes 150 points
        // straight up; that movement has to reach the table around it. Upright it must not bring
        // the foot back under the strip.
        ui::Driver(window_).drag(middle, {middle.x, middle.y - 150}, 10);
        window_->layoutIfNeeded();
        EXPECT_LE(graphFoot(), stripTop);
        EXPECT_EQ(graph->contentOffset(), graphOffset) << "the graph itself does not move up";
        presenter_->dismissViewController(false);
        advance(1);
    }
}

} // namespace forecast_table_screen_test
