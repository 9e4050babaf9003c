/*
 * Opens the station page through the fixture and follows what its rows and its alert action put on
 * screen: modal screens, prompts and, on a tablet, the dashboard. Presented screens arrive inside
 * a navigation controller, so the helpers look through it to the first controller in its stack.
 * Access level, user name and saved model are written through the shared KRAPI object before the
 * step that depends on them. After each change the clock is advanced or the loop pumped, because
 * screens and forecast data do not appear at once. The forecast row's height is checked apart from
 * all this, on steps made by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/alerts/KRAlertViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRModelData.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/ForecastTableSettingsViewController.h"
#include "Classes/station/MetaDataViewController.h"
#include "Classes/station/StationDetailViewController.h"
#include "Classes/station/StationForecastGraphViewController.h"
#include "Classes/station/StationForecastTableCell.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "Classes/station/StationPageActions.h"
#include "Classes/station/TideStationViewController.h"
#include "StationPageTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace station_actions_test {

class StationPageActionsTest : public velmora::test::StationPageTest {
protected:
    // Gives null when nothing is presented, when the presented controller is not a navigation
    // controller, or when its stack is empty. It returns the bottom of the stack, so a settings
    // screen pushed on top does not change the answer.
    std::shared_ptr<ui::ViewController> presentedScreen(ui::ViewController& presenter) {
        const auto presented =
            std::dynamic_pointer_cast<ui::NavigationController>(presenter.presentedViewController());
        return presented && !presented->viewControllers().empty() ? presented->viewControllers().front()
                                                                  : nullptr;
    }
    // The second of advanced time lets the dismissal settle, so that the next tap reaches the page
    // underneath.
    void dismissPresented(ui::ViewController& presenter) {
        presenter.dismissViewController(false);
        advance(1);
    }
    // Null stands both for no alert and for an alert that is not an AlertView, which lets tests
    // use it to check that a prompt has gone.
    std::shared_ptr<ui::AlertView> visibleAlertView() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }
    // A field whose flag is false is never set, so a case decides exactly which fields its step
    // carries.
    static std::shared_ptr<KRModelData> step(bool wind, bool gust, bool temperature, bool wave,
                                             bool pressure) {
        auto data = KRModelData::init();
        if (wind) {
            data->setWindSpeed(5);
        }
        if (gust) {
            data->setWindGust(7);
        }
        if (temperature) {
            data->setTemperature(15);
        }
        if (wave) {
            data->setWaveHeight(1.2f);
        }
        if (pressure) {
            data->setPressure(1012);
        }
        return data;
    }
};

TEST_F(StationPageActionsTest, EachRowOpensExactlyItsScreen) {
    // The second argument asks for a station whose provider is not 1.
    const auto& record = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto page = openFromMap(listSpot(record));
    struct Case {
        long row;
        const char* screen;
    };
    // Rows count from 0 within section 0. Row 5, which opens the dashboard, is left to the tablet
    // tests below.
    for (const auto& c : std::vector<Case>{{1, "StationForecastGraphViewController"},
                                           {2, "StationForecastTableViewController"},
                                           {3, "TideStationViewController"},
                                           {4, "MetaDataViewController"}}) {
        SCOPED_TRACE(c.screen);
        ASSERT_TRUE(ui::Driver(window_).tapRow(page->tableView(), {0, c.row}));
        advance(1);
        const auto screen = presentedScreen(*navigation_);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), c.screen);
        // The page may have refreshed its spot meanwhile: the same station,
        // a newer record.
        if (const auto graph = std::dynamic_pointer_cast<StationForecastGraphViewController>(screen)) {
            ASSERT_TRUE(graph->spot());
            EXPECT_EQ(graph->spot()->spotID(), page->spot()->spotID())
                << "the forecast screens show the page's spot";
        }
        // The casts give null for the tide and metadata screens, so those two rows are checked by
        // class name alone.
        if (const auto table = std::dynamic_pointer_cast<StationForecastTableViewController>(screen)) {
            ASSERT_TRUE(table->spot());
            EXPECT_EQ(table->spot()->spotID(), page->spot()->spotID());
        }
        // The screen has to go before the next pass, which taps a row of the page it covers and
        // expects a different screen.
        dismissPresented(*navigation_);
    }
}

TEST_F(StationPageActionsTest, AGuestGetsTheSignInPromptInsteadOfTheEditor) {
    const auto& record = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto page = openFromMap(listSpot(record));
    struct Case {
        const char* name;
        std::uint64_t accessLevel;
        const char* username;
    };
    // Each case meets just one of the two conditions: level 0 with an ordinary name, then level 1
    // with the name Guest. Either one alone must bring up the prompt.
    for (const auto& c :
         std::vector<Case>{{"access level 0", 0, "someone"}, {"the Guest user", 1, "Guest"}}) {
        SCOPED_TRACE(c.name);
        const auto api = KRAPI::sharedKRAPI();
        api->setAccessLevel(c.accessLevel);
        api->saveSettingsValue(c.username, "credentials_username");
        page->showAddAlert();
        auto prompt = visibleAlertView();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->message(), "Please sign in to use this feature.");
        // The order matters to the rest of the test, which presses the buttons by index: 0 cancels
        // and 1 goes on to signing in.
        EXPECT_EQ(prompt->buttonTitleAtIndex(0), "Cancel");
        EXPECT_EQ(prompt->buttonTitleAtIndex(1), "Sign In");
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        advance(0.5);
        EXPECT_FALSE(visibleAlertView()) << "Cancel only closes the prompt";
        EXPECT_FALSE(navigation_->presentedViewController());

        // The first prompt was used up by Cancel, so a second one is raised to follow the other
        // button.
        page->showAddAlert();
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1));
        advance(0.5);
        // Signing in is an alert as well, so the same helper finds it; its title tells it apart
        // from the prompt.
        const auto signIn = visibleAlertView();
        ASSERT_TRUE(signIn) << "the sign-in dialog";
        EXPECT_EQ(signIn->title(), "Sign In");
        // Closes the sign-in dialog, so that the next case starts with no alert in the way. After
        // both routes the page must still hold no alert editor.
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        advance(0.5);
        EXPECT_FALSE(page->alertViewController());
    }
}

TEST_F(StationPageActionsTest, TheForecastRowGrowsWithTheFieldsTheStepsCarry) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<KRModelData>> steps;
        bool advanced;
        double height;
    };
    // A bare row is 170 high and waves add 60, giving 230. Wind, gust and temperature together add
    // another 170, giving 400, even though they sit in a different step from the waves: a field
    // counts once any step carries it. The advanced row with pressure adds 80 more and reaches
    // 480.
    const std::vector<Case> cases{
        {"no steps", {}, false, 170},
        {"waves only", {step(false, false, false, true, false)}, false, 230},
        {"wind, gust, temperature and waves",
         {step(true, true, true, false, false), step(false, false, false, true, false)},
         false,
         400},
        {"the same, advanced, with pressure", {step(true, true, true, true, true)}, true, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpotForecastRequests::rowHeight(c.steps, c.advanced), c.height);
    }
}

TEST_F(StationPageActionsTest, TheDashboardShowsTheSavedModelsForecastAndOpensItsSettings) {
    // The idiom is set before the page is opened, so that the page is built as a tablet's from the
    // start.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    const auto& record = stationWithStatus(standin::SpotCodes::reporting, true);
    const auto page = openFromMap(listSpot(record));
    ASSERT_TRUE(ui::Driver(window_).tapRow(page->tableView(), {0, 5}));
    advance(1);
    const auto dashboard =
        std::dynamic_pointer_cast<StationDetailViewController>(presentedScreen(*navigation_));
    // The dashboard is the same class as the station page, so the cast alone would not tell them
    // apart; isDashboard does.
    ASSERT_TRUE(dashboard && dashboard->isDashboard());
    ASSERT_TRUE(waitForSpot(*dashboard));
    ASSERT_TRUE(pumpUntil([&] { return !dashboard->rawModelData().empty(); })) << "the first model's steps";
    // Two models are needed because the second one is saved further down. With a single model, the
    // saved choice and the default would be the same and the last check would prove nothing.
    ASSERT_GE(dashboard->availableModelIds().size(), 2u);
    // The list holds the ids as strings and the selection is a number, hence the conversion. With
    // nothing saved for this spot, the first model is the one chosen.
    EXPECT_EQ(std::to_string(dashboard->selectedModelID()), dashboard->availableModelIds().front());
    EXPECT_EQ(dashboard->modelDataRowHeight(),
              SpotForecastRequests::rowHeight(dashboard->rawModelData(), false));
    // 170 is the height of a row without any steps, so anything above it shows that the loaded
    // fields were counted.
    EXPECT_GT(dashboard->modelDataRowHeight(), 170);
    // Laying the table out creates its visible cells, so that the row asked for next has one.
    dashboard->tableView()->layoutIfNeeded();
    const auto forecastRow = std::dynamic_pointer_cast<StationForecastTableCell>(
        dashboard->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(forecastRow);
    EXPECT_EQ(forecastRow, dashboard->dashboardForecastCell());
    // An empty result refuses the selection, so a tap on the forecast row opens nothing.
    EXPECT_FALSE(dashboard->tableViewWillSelectRowAtIndexPath(*dashboard->tableView(), {0, 1}));

    // The forecast table's settings button asks through "detailPage".
    fnd::NotificationCenter::defaultCenter().post("detailPage", fnd::Value("presentSettings"));
    advance(1);
    // Settings are pushed onto the dashboard's own navigation stack, not presented over it, so
    // they are looked for at the top of that stack.
    const auto settings = std::dynamic_pointer_cast<ForecastTableSettingsViewController>(
        dashboard->navigationController()->topViewController());
    ASSERT_TRUE(settings);
    dashboard->navigationController()->popViewController(false);
    advance(1);

    // A model saved for the spot is the one asked for on the next appearance.
    const std::string saved = dashboard->availableModelIds()[1];
    // The setting is a list of pairs, each a spot id followed by a model id, both written as
    // strings.
    KRAPI::sharedKRAPI()->saveSettingsValue(
        fnd::Value::array({fnd::Value::array({std::to_string(record.id), saved})}), "modelRequestParams");
    // The saved model is picked up when a dashboard opens, so this one is closed and another
    // opened from the same row.
    navigation_->dismissViewController(false);
    advance(1);
    ASSERT_TRUE(ui::Driver(window_).tapRow(page->tableView(), {0, 5}));
    advance(1);
    const auto second = std::dynamic_pointer_cast<StationDetailViewController>(presentedScreen(*navigation_));
    ASSERT_TRUE(second);
    ASSERT_TRUE(pumpUntil([&] { return !second->rawModelData().empty(); }));
    EXPECT_EQ(std::to_string(second->selectedModelID()), saved);
}

// As on the phone's forecast table: a saved model the spot no longer serves
// gives way to the first one, and no model at all is said in words.
TEST_F(StationPageActionsTest, TheDashboardShowsTheFirstModelForOneGoneAndSaysWhenThereIsNone) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    const auto& record = stationWithStatus(standin::SpotCodes::reporting, true);
    // Saves model 999 for this spot before any dashboard exists, so the first one to open already
    // finds a choice that its list of models does not offer.
    KRAPI::sharedKRAPI()->saveSettingsValue(
        fnd::Value::array({fnd::Value::array({std::to_string(record.id), "999"})}), "modelRequestParams");
    const auto page = openFromMap(listSpot(record));
    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // lambda that returns one. If the tap or the cast fails, the caller's ASSERT_TRUE stops on the
    // null pointer.
    const auto openDashboard = [&] {
        EXPECT_TRUE(ui::Driver(window_).tapRow(page->tableView(), {0, 5}));
        advance(1);
        return std::dynamic_pointer_cast<StationDetailViewController>(presentedScreen(*navigation_));
    };
    const auto dashboard = openDashboard();
    ASSERT_TRUE(dashboard && waitForSpot(*dashboard));
    ASSERT_TRUE(pumpUntil([&] { return !dashboard->rawModelData().empty(); })) << "the first model's steps";
    EXPECT_EQ(std::to_string(dashboard->selectedModelID()), dashboard->availableModelIds().front());
    dashboard->tableView()->layoutIfNeeded();
    ASSERT_TRUE(dashboard->dashboardForecastCell());
    // Models are on offer, so the settings stay within reach even though the saved one was passed
    // over.
    EXPECT_TRUE(dashboard->dashboardForecastCell()->settingsButton()->isEnabled());
    navigation_->dismissViewController(false);
    advance(1);

    server().setReply("/krengine/rest/model/getAvailableModelsBySpot",
                      standin::Reply{.status = 200, .body = R"({"status":{"status_code":6}})"});
    // The first dashboard already asked for this spot's models. Without clearing the cache, the
    // second could be given that earlier answer and never see the reply set above.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    const auto bare = openDashboard();
    ASSERT_TRUE(bare && waitForSpot(*bare));
    // No steps will ever arrive here, so the test waits for the state that says the list came back
    // without models.
    ASSERT_TRUE(pumpUntil(
        [&] { return bare->modelsAtSpot() == StationForecastTableCell::ModelsAtSpot::NoneListed; }));
    bare->tableView()->layoutIfNeeded();
    const auto cell = bare->dashboardForecastCell();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->settingsButton()->isEnabled());
    EXPECT_TRUE(ui::Driver(window_).findByText("No forecast is available for this spot."));
}

} // namespace station_actions_test
