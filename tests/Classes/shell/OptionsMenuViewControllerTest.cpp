/*
 * Drives the Customize dialog through a simulated UI and checks what a user's taps do to the
 * stored settings, the active map view's options, the posted notifications and the side menu. The
 * fixture installs a fresh app, replaces the side menu with a recorder and logs the notifications
 * the map listens for. A test stores its starting settings first, then builds and presents a form,
 * because the rows take their state from the settings. After that it flips switches or picks list
 * items by their visible text and reads the results back.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelSet.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ChoiceListViewController.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/LabelElement.h"
#include "platform/kit/RadioElement.h"
#include "platform/kit/SliderElement.h"
#include "platform/kit/SwitchElement.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

using velmora::test::EventLog;

namespace options_menu_test {

// Stands in for the side menu and logs calls as short strings instead of navigating, so that tests
// can compare both the calls and their order. The bool prints as 0 or 1, giving entries such as
// "forecast keep 1". Coordinates and the integer argument are ignored and never checked.
class RecordingSideMenu : public SideMenuScreen {
public:
    void setCustomizeChanged(bool changed) override {
        events.push_back("customized " + std::to_string(changed));
    }
    void navigateToObservationsMapWithOptions(double, double, std::int64_t, bool keep) override {
        events.push_back("observations keep " + std::to_string(keep));
    }
    void navigateToForecastMapWithOptions(double, double, std::int64_t, bool keep) override {
        events.push_back("forecast keep " + std::to_string(keep));
    }
    EventLog events;
};

// Builds a model from the two fields these tests use: the id that reaches the map and the name
// shown in the list.
std::shared_ptr<Model> makeModel(int id, const char* name) {
    return Model::initWithDictionary(fnd::Value{{"model_id", id}, {"model_name", name}});
}

// The fixture owns the app, the window and the dialog for one test. GoogleTest makes a new fixture
// object per test, so both logs start empty.
class OptionsMenuTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The KRAPI object is shared by the whole process, so the access level is put to guest
        // here and again in TearDown. A test that signs in would otherwise change the outcome of
        // later ones.
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        app = AppDelegate::make();
        app->install();
        app->initializeActiveMapContainer();
        // The recorder and the observer are attached after the map view is set up, so nothing sent
        // during that setup lands in the logs.
        app->setLeftSideMenuController(sideMenu);
        // The callback keeps four notification names and logs them as name and object, for example
        // "ForecastModelID 9". Other notifications have to be dropped, since tests compare the log
        // as a whole.
        fnd::NotificationCenter::defaultCenter().addObserver(this, "", [this](const fnd::Notification& n) {
            if (n.name == "ActionSheetNotification" || n.name == "OptionsMenuNotification" ||
                n.name == "ForecastModelID" || n.name == "MessageNotification") {
                posted.push_back(n.name + " " + fnd::description(n.object));
            }
        });
    }
    void TearDown() override {
        // Comes first because the callback captures this fixture: closing the window must not add
        // to the log, and the centre must not keep a callback into a destroyed object.
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        window.reset();
        // Cleared while the app still exists, before the fixture gives up its reference to it.
        KRApplicationServices::setCurrent(nullptr);
        app.reset();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        UiTest::TearDown();
    }

    // The app's own settings object, not a copy, so a value written here is what the form reads.
    // Valid between SetUp and the reset of app in TearDown.
    fnd::SettingsSuite& settings() { return *app->userDefaults(); }

    // The Customize dialog as the map presents it: mode 0, in a navigation
    // controller, over a root screen.
    void presentCustomize(std::shared_ptr<kit::FormRoot> form) {
        base = fnd::make<ui::ViewController>();
        window = showWindow(base);
        screen = fnd::make<OptionsMenuViewController>(std::move(form));
        // The mode is set before the screen is presented. Mode 0 gives the dialog its Cancel and
        // Apply buttons, while mode 1 has neither.
        screen->setMode(0);
        base->presentViewController(fnd::make<ui::NavigationController>(screen), false);
        // Time is advanced and the layout run so that the rows have cells before a test looks for
        // text or taps.
        advance(1);
        window->layoutIfNeeded();
    }

    // Finds a row by its title in the form, not on the screen, so it also works for rows without a
    // cell. The first match decides: if that element is not an E, the result is null and the
    // search does not go on. Elements that are not labels are skipped.
    template <class E = kit::LabelElement> std::shared_ptr<E> row(const std::string& title) {
        for (const auto& section : screen->root()->sections()) {
            for (const auto& element : section->elements()) {
                auto label = std::dynamic_pointer_cast<kit::LabelElement>(element);
                if (label && label->title() == title) {
                    return std::dynamic_pointer_cast<E>(element);
                }
            }
        }
        return nullptr;
    }

    // Moves the switch in the row's cell as a user would, so the row's own handlers run. Returns
    // false if the row is missing, is not a switch, has no cell, or the driver cannot set it.
    bool flip(const std::string& title, bool on) {
        const auto element = row<kit::SwitchElement>(title);
        const auto cell = element ? screen->cellForElement(*element) : nullptr;
        return cell && driver.setSwitch(cell->switchControl(), on);
    }

    // Opens the list behind a row and taps an item in it. Returns false when the row is not in the
    // form or cannot be tapped, or when the item's text is not found.
    bool choose(const std::string& title, const std::string& item) {
        const auto element = row(title);
        const auto path = element ? screen->root()->indexPathOfElement(*element) : std::nullopt;
        if (!path || !driver.tapRow(screen->tableView(), *path)) {
            return false;
        }
        // The list needs time to appear before its text can be tapped. The second advance lets the
        // choice take effect and the list close before the caller checks anything.
        advance(1);
        const bool chosen = driver.tapText(item);
        advance(1);
        return chosen;
    }

    // Reads the active view afresh at each call, so a test has to call it after the change it
    // wants to see. A value kept from earlier does not follow later changes.
    fnd::Value options() { return app->activeMapContainer()->options()->dictionaryRepresentation(); }

    // Declared before the app and the screens, so it is destroyed after them.
    velmora::test::TempHome home;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<RecordingSideMenu> sideMenu = std::make_shared<RecordingSideMenu>();
    std::shared_ptr<ui::ViewController> base;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OptionsMenuViewController> screen;
    ui::Driver driver;
    EventLog posted;
};

// The starting settings are picked so that rows show something other than the first choice:
// duration 2 reads "Last 24 Hours", map type 1 reads "Satellite" and map layer 2 turns Nautical
// Charts on. Onsite Reports is on, which is what brings in the Duration row.
TEST_F(OptionsMenuTest, ObservationFormShowsItsRowsFromTheSettings) {
    settings().setObject("weather_stations", 1);
    settings().setObject("onsite_reports", 1);
    settings().setObject("onsite_report_duration", 2);
    settings().setObject("map_layer", 2);
    settings().setObject("map_type", 1);
    presentCustomize(OptionsMenuBuilder::createCustomizeObservation());

    // Nothing above stored this value, so it comes from creating or presenting the observation
    // form. The forecast form leaves 2 instead.
    EXPECT_EQ(settings().integerForKey("customize_mode"), 1);
    EXPECT_EQ(screen->title(), "Customize");
    struct Case {
        const char* title;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{"Weather Stations", true},
                                           {"Nowcast Spots", true},
                                           {"Onsite Reports", true},
                                           {"Duration", true},
                                           {"Last 24 Hours", true},
                                           {"Radar", true},
                                           {"SST", true},
                                           {"Map Type", true},
                                           {"Satellite", true},
                                           {"Nautical Charts", true},
                                           {"Legend", true},
                                           {"Forecast Model", false},
                                           {"Overlay Opacity", false}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(driver.findByText(c.title) != nullptr, c.shown);
    }
    // A stored 1 means off for Weather Stations. Nowcast Spots was never stored in this test and
    // reads as on.
    EXPECT_FALSE(row<kit::SwitchElement>("Weather Stations")->boolValue());
    EXPECT_TRUE(row<kit::SwitchElement>("Nowcast Spots")->boolValue());
    EXPECT_TRUE(row<kit::SwitchElement>("Nautical Charts")->boolValue());
    // Looked up by key, since the row's identity is what matters here. Its deeper indentation sets
    // it below the Onsite Reports switch.
    const auto duration = screen->root()->elementWithKey(OptionsMenuBuilder::kDurationRowKey);
    EXPECT_EQ(screen->cellForElement(*duration)->indentationLevel(), 2);
    EXPECT_EQ(screen->cellForElement(*row("Radar"))->frame().height(), 40);
    EXPECT_TRUE(screen->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(), "Apply");
}

// Row positions and ids are kept apart on purpose: the models have ids 3, 9 and 12 at positions 0,
// 1 and 2. A mix-up between the two would show in the stored settings or in the posted id.
TEST_F(OptionsMenuTest, ForecastFormSelectsTheActiveModelAndParameter) {
    auto set = ModelSet::initWithDictionary(fnd::Value::object());
    set->setModels({makeModel(3, "GFS"), makeModel(9, "NAM"), makeModel(12, "WRF")});
    app->setCurrentModelSet(set);
    // Position 7 does not exist in a list of three models. The active model id 9 then moves the
    // selection to "NAM" once the form is presented.
    settings().setObject("model_setting", 7);
    KRAPI::sharedKRAPI()->saveSettingsValue(9, "active_model_setting");
    // Stored as text, yet the slider must show it as the number 0.25.
    KRAPI::sharedKRAPI()->saveSettingsValue("0.25", "overlay_opacity_setting");
    auto form = OptionsMenuBuilder::createCustomizeForecast();
    // Out of range: the first model until the active one decides.
    EXPECT_EQ(form->elementWithKey<kit::RadioElement>(OptionsMenuBuilder::kModelRowKey)->selected(), 0);
    presentCustomize(form);

    EXPECT_EQ(settings().integerForKey("customize_mode"), 2);
    EXPECT_FALSE(driver.findByText("Weather Stations"));
    EXPECT_TRUE(driver.findByText("NAM"));
    EXPECT_TRUE(driver.findByText("Wind")) << "no stored parameter reads as wind";
    EXPECT_DOUBLE_EQ(form->elementWithKey<kit::SliderElement>("opacity")->floatValue(), 0.25);

    ASSERT_TRUE(choose("Parameter", "Pressure"));
    // The position in the list and the parameter's own number are stored under separate keys:
    // "Pressure" is position 2 but parameter 4.
    EXPECT_EQ(settings().integerForKey("model_parameter_setting"), 2);
    EXPECT_EQ(settings().integerForKey("active_model_parameter_setting"), 4);
    EXPECT_EQ(posted, EventLog{"ForecastModelID 9"});
    EXPECT_EQ(options()["mapMode"], "fx");
    // The overlay is built from the values stored before the change.
    EXPECT_EQ(options()["overlays"]["fx"], (fnd::Value{{"modelId", 9}, {"param", "1"}}));

    posted.clear();
    ASSERT_TRUE(choose("Forecast Model", "WRF"));
    // Again position against id: "WRF" is stored as position 2, while the map is told id 12.
    EXPECT_EQ(settings().integerForKey("model_setting"), 2);
    EXPECT_EQ(posted, EventLog{"ForecastModelID 12"});
}

// No model set is given to the app here, so the list falls back to one placeholder entry. Choosing
// it stores position 0 but must not post a model id, as there is none.
TEST_F(OptionsMenuTest, ForecastModelRowOffersQuicklookWithoutModels) {
    EXPECT_EQ(OptionsMenuBuilder::getModels(), std::vector<std::string>{"Quicklook"});
    presentCustomize(OptionsMenuBuilder::createCustomizeForecast());
    ASSERT_TRUE(choose("Forecast Model", "Quicklook"));
    EXPECT_TRUE(posted.empty()) << "no model, nothing for the map";
    EXPECT_EQ(settings().integerForKey("model_setting"), 0);
}

// Runs in one dialog from top to bottom, so later checks depend on what the earlier switches left
// behind. The stored value is not simply the switch state: for most rows on is 0 and off is 1,
// Onsite Reports stores 1 for on, and Nautical Charts stores 2 for on.
TEST_F(OptionsMenuTest, EachSwitchWritesItsSettingAndTellsTheMap) {
    // SST and Nautical Charts need this level. As a guest they spring back and ask for a sign-in.
    KRAPI::sharedKRAPI()->setAccessLevel(1);
    // Each switch starts from the other state than the one it is set to.
    for (const char* key : {"virtual_stations", "radar_layer", "sst_layer"}) {
        settings().setObject(key, 1);
    }
    presentCustomize(OptionsMenuBuilder::createCustomizeObservation());
    struct Case {
        const char* title;
        bool on;
        const char* key;
        int stored;
        EventLog posts;
    };
    const std::vector<Case> cases = {
        {"Weather Stations", false, "weather_stations", 1, {"ActionSheetNotification WeatherStationsToggle"}},
        {"Nowcast Spots", true, "virtual_stations", 0, {"ActionSheetNotification VirtualStationsToggle"}},
        {"Radar", true, "radar_layer", 0, {"ActionSheetNotification RadarOverlayToggle"}},
        {"SST", true, "sst_layer", 0, {"ActionSheetNotification SSTOverlayToggle"}},
        {"Legend", false, "legend_setting_key", 1, {"ActionSheetNotification ToggleLegend"}},
        {"Nautical Charts", true, "map_layer", 2, {"ActionSheetNotification StaticOverlaysToggle"}},
        {"Onsite Reports",
         true,
         "onsite_reports",
         1,
         {"ActionSheetNotification VirtualStationsToggle",
          "OptionsMenuNotification ReloadCustomizeMenu-Obs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Clears what the previous switch posted, so the comparison below covers exactly one flip.
        posted.clear();
        ASSERT_TRUE(flip(c.title, c.on));
        EXPECT_EQ(settings().integerForKey(c.key), c.stored);
        EXPECT_EQ(posted, c.posts);
    }
    // The on-disk suite holds what the switches wrote.
    fnd::SettingsSuite reread(settings().filePath());
    EXPECT_EQ(reread.integerForKey("legend_setting_key"), 1);

    const fnd::Value overlays = options()["overlays"];
    // Weather Stations was switched off first, which removed the default view's markers. Nowcast
    // Spots then added 100, so 100 is alone in both lists.
    EXPECT_EQ(overlays["markers"]["data"], (fnd::Value{100}));
    EXPECT_EQ(overlays["markers"]["loc"], (fnd::Value{100}));
    EXPECT_EQ(overlays["radar"], (fnd::Value{{"product", "N0Q"}}));
    // The offset is the reporting period in minutes: 4320 is 72 hours, used while no duration has
    // been chosen.
    EXPECT_EQ(overlays["onsite-reports"], (fnd::Value{{"time_start_offset_minutes", 4320}}));
    EXPECT_TRUE(overlays.contains("sst"));
    EXPECT_TRUE(overlays.contains("nautical"));
    // The Onsite Reports switch showed the Duration row at once.
    EXPECT_TRUE(driver.findByText("Duration"));
    // The ends of the log are checked, not its full content, because several switches have written
    // to it by now.
    EXPECT_EQ(sideMenu->events.front(), "customized 1");
    EXPECT_EQ(sideMenu->events.back(), "observations keep 1");

    posted.clear();
    ASSERT_TRUE(choose("Duration", "Last 48 Hours"));
    // "Last 48 Hours" is stored as position 1 and reaches the map as 48 * 60 = 2880 minutes.
    EXPECT_EQ(settings().integerForKey("onsite_report_duration"), 1);
    EXPECT_EQ(options()["overlays"]["onsite-reports"], (fnd::Value{{"time_start_offset_minutes", 2880}}));
    EXPECT_EQ(posted, EventLog{"ActionSheetNotification RefreshMap"});

    ASSERT_TRUE(choose("Map Type", "Hybrid"));
    // Stored as a position in the list, whereas the map's options carry the name itself.
    EXPECT_EQ(settings().integerForKey("map_type"), 2);
    EXPECT_EQ(options()["mapBackground"], "Hybrid");
}

// The setting starts as off while the default view already holds marker 1. Switching on appends
// without looking for an existing entry, which gives [1, 1]. Switching off must therefore remove
// all copies, and the markers object goes with them rather than staying behind empty.
TEST_F(OptionsMenuTest, WeatherStationsOnAppendsAndOffRemovesEveryMarker) {
    settings().setObject("weather_stations", 1);
    presentCustomize(OptionsMenuBuilder::createCustomizeObservation());
    // The default map view already shows weather stations (marker 1).
    ASSERT_TRUE(flip("Weather Stations", true));
    EXPECT_EQ(options()["overlays"]["markers"]["data"], (fnd::Value{1, 1}));
    ASSERT_TRUE(flip("Weather Stations", false));
    EXPECT_FALSE(options()["overlays"].contains("markers")) << fnd::toJson(options());
}

// SetUp leaves the access level at 0, which makes this a guest. A refused switch has to be undone
// in three places: the form element, the visible switch and the stored setting. The map's overlays
// must not change either.
TEST_F(OptionsMenuTest, GuestSeaTemperatureAndChartsAskForSignInAndStayOff) {
    settings().setObject("sst_layer", 1);
    presentCustomize(OptionsMenuBuilder::createCustomizeObservation());
    for (const char* title : {"SST", "Nautical Charts"}) {
        SCOPED_TRACE(title);
        posted.clear();
        ASSERT_TRUE(flip(title, true));
        // Only the first entry is checked, so this pins that the sign-in request comes before
        // anything else that is posted.
        EXPECT_EQ(posted.front(), "MessageNotification SignInRequired");
        EXPECT_FALSE(row<kit::SwitchElement>(title)->boolValue());
        // The cell is laid out again before its switch is read, so the check sees what the user
        // would see.
        window->layoutIfNeeded();
        EXPECT_FALSE(screen->cellForElement(*row(title))->switchControl()->isOn());
    }
    // 1 means off for both keys here: the sea temperature layer hidden and the map without
    // nautical charts.
    EXPECT_EQ(settings().integerForKey("sst_layer"), 1);
    EXPECT_EQ(settings().integerForKey("map_layer"), 1);
    const fnd::Value overlays = options()["overlays"];
    EXPECT_FALSE(overlays.contains("sst"));
    EXPECT_FALSE(overlays.contains("nautical"));
}

// Switches write their setting when they are flipped, so Cancel does not take anything back. The
// difference between the buttons is that Apply also posts RefreshCustom.
TEST_F(OptionsMenuTest, ApplyAndCancelCloseTheDialogAndKeepTheChanges) {
    for (const char* button : {"Cancel", "Apply"}) {
        SCOPED_TRACE(button);
        // The round before left this at 1, so the switch is put back to on and flipping it off is
        // a real change again.
        settings().setObject("legend_setting_key", 0);
        presentCustomize(OptionsMenuBuilder::createCustomizeObservation());
        ASSERT_TRUE(flip("Legend", false));
        // Drops the ToggleLegend entry from the flip, leaving just what the button itself posts.
        posted.clear();
        ASSERT_TRUE(driver.tapBarButton(button));
        advance(1);
        EXPECT_FALSE(base->presentedViewController());
        EXPECT_EQ(settings().integerForKey("legend_setting_key"), 1);
        EXPECT_EQ(posted, std::string(button) == "Apply" ? EventLog{"ActionSheetNotification RefreshCustom"}
                                                         : EventLog{});
    }
}

// Covers both directions with the same steps, taking the start from one Mode and the expected
// outcome from the other. The stored mode counts from 1 and the segments from 0, hence the "- 1"
// wherever a segment is addressed.
TEST_F(OptionsMenuTest, ModeRowSwitchesBetweenObservationAndForecastSections) {
    struct Mode {
        const char* segment;
        int stored;
        const char* shownRow;
        const char* hiddenRow;
        const char* reload;
        const char* mapMode;
        const char* navigation;
    };
    const Mode observation{
        "Observation",        1, "Weather Stations", "Forecast Model", "ReloadCustomizeMenu-Obs", "obs",
        "observations keep 1"};
    const Mode forecast{
        "Forecast",       2, "Forecast Model", "Weather Stations", "ReloadCustomizeMenu-Forecast", "fx",
        "forecast keep 1"};
    // The form opens on the stored mode, and the row switches to the other.
    for (const auto& [from, to] : {std::pair{observation, forecast}, std::pair{forecast, observation}}) {
        SCOPED_TRACE(std::string(from.segment) + " to " + to.segment);
        settings().setObject("customize_mode", from.stored);
        settings().setObject("weather_stations", 0);
        // Called again in each round because the round before has rewritten the options of the
        // active view.
        app->initializeActiveMapContainer();
        presentCustomize(OptionsMenuBuilder::createCustomize(true, true));
        const auto control = driver.findOfType<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        ASSERT_EQ(control->numberOfSegments(), 2);
        EXPECT_EQ(control->titleForSegmentAtIndex(from.stored - 1), from.segment);
        EXPECT_EQ(control->selectedSegmentIndex(), from.stored - 1);
        EXPECT_TRUE(driver.findByText(from.shownRow));
        EXPECT_FALSE(driver.findByText(from.hiddenRow));

        posted.clear();
        sideMenu->events.clear();
        const gfx::Rect segment = control->rectForSegmentAtIndex(to.stored - 1);
        // Taps the middle of the segment instead of setting the index, so the control's own touch
        // handling is part of the test. The segment's rectangle is in the control's coordinates
        // and has to be converted first.
        ASSERT_TRUE(driver.tapPoint(control->convertPointToView(segment.center(), nullptr)));
        advance(1);
        window->layoutIfNeeded();

        EXPECT_EQ(control->selectedSegmentIndex(), to.stored - 1);
        EXPECT_TRUE(driver.findByText(to.shownRow));
        EXPECT_FALSE(driver.findByText(to.hiddenRow));
        EXPECT_EQ(settings().integerForKey("customize_mode"), to.stored);
        // A second suite opened on the same file shows that the new mode has reached the disk, not
        // just memory.
        EXPECT_EQ(fnd::SettingsSuite(settings().filePath()).integerForKey("customize_mode"), to.stored);
        EXPECT_EQ(posted, EventLog{std::string("OptionsMenuNotification ") + to.reload});
        // The full log in order: the map is sent to the new mode first, then the view is marked as
        // customized.
        EXPECT_EQ(sideMenu->events, (EventLog{to.navigation, "customized 1"}));

        const fnd::Value mapOptions = options();
        EXPECT_EQ(mapOptions["mapMode"], to.mapMode);
        if (to.stored == 2) {
            // No model chosen yet: the area's first model, wind; no markers.
            EXPECT_EQ(mapOptions["overlays"]["fx"], (fnd::Value{{"modelId", "-1"}, {"param", "1"}}));
            EXPECT_FALSE(mapOptions["overlays"].contains("markers")) << fnd::toJson(mapOptions);
        } else {
            EXPECT_FALSE(mapOptions["overlays"].contains("fx")) << fnd::toJson(mapOptions);
        }
        // Closes this round's dialog before the next round builds a new window.
        ASSERT_TRUE(driver.tapBarButton("Cancel"));
        advance(1);
    }
}

// Mode 1 is the panel beside the map, where the form is the root of its navigation controller and
// is not presented. It therefore has no dialog buttons, and its content can be swapped in place
// with setRoot.
TEST_F(OptionsMenuTest, RightHandPanelHasNoButtonsAndTakesAPlaceholder) {
    screen = fnd::make<OptionsMenuViewController>(OptionsMenuBuilder::createCustomizeObservation());
    screen->setMode(1);
    window = showWindow(fnd::make<ui::NavigationController>(screen));
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());

    // Replacing the form must renew both the title and the rows. The check for "Radar" makes sure
    // no row of the old form is left on screen.
    screen->setRoot(OptionsMenuBuilder::createNoOptionsMenu());
    window->layoutIfNeeded();
    EXPECT_EQ(screen->title(), "Options");
    EXPECT_TRUE(driver.findByText("Tap any spot on the map to view details about that spot."));
    EXPECT_FALSE(driver.findByText("Radar"));

    // On screen it answers the map's reload by taking the map to forecasts.
    fnd::NotificationCenter::defaultCenter().post("OptionsMenuNotification", "ReloadCustomizeMenu-Forecast");
    fnd::NotificationCenter::defaultCenter().post("OptionsMenuNotification", "ReloadTableView");
    // Two notifications were posted but one entry is expected, so ReloadTableView must not
    // navigate.
    EXPECT_EQ(sideMenu->events, EventLog{"forecast keep 1"});
    EXPECT_EQ(OptionsMenuBuilder::createNoDetail()->title(), "No Detail Available");
}

// Checks the drawn result by sampling one pixel of the "Radar" row. The screenshot is also written
// as a PNG, which tests the encoder's success and nothing about the file's content.
TEST_F(OptionsMenuTest, RendersTheFormOnItsRowBackground) {
    presentCustomize(OptionsMenuBuilder::createCustomizeObservation());
    const auto image = driver.screenshot(2);
    ASSERT_TRUE(image);
    const auto dir = velmora::test::TempHome::makeTemporaryFolder("velmora-options-render");
    EXPECT_TRUE(image->writePng(dir / "customize.png"));
    const auto cell = screen->cellForElement(*row("Radar"));
    ASSERT_TRUE(cell);
    // Left of the title, near the top of the row: the row gradient's light end.
    const gfx::Point point = cell->convertPointToView({4, 2}, nullptr);
    // The screenshot is taken at scale 2, so a position in points is doubled to find its pixel.
    const int px = static_cast<int>(point.x * 2), py = static_cast<int>(point.y * 2);
    const gfx::Color pixel = image->colorAtPixel(px, py);
    // Nearly equal red and blue mean a neutral grey, and the bounds below keep it dark: between 40
    // and 70 on a scale of 255. A plain black or white background would fail.
    EXPECT_NEAR(pixel.red(), pixel.blue(), 0.02) << velmora::test::describePixel(*image, px, py);
    EXPECT_GT(pixel.red() * 255, 40) << velmora::test::describePixel(*image, px, py);
    EXPECT_LT(pixel.red() * 255, 70) << velmora::test::describePixel(*image, px, py);
    std::filesystem::remove_all(dir);
}

} // namespace options_menu_test
