#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/AnemometerSDK/EditTempViewController.h"
#include "Classes/AnemometerSDK/EditWindViewController.h"
#include "Classes/AnemometerSDK/OnsiteReportTestSupport.h"
#include "Classes/AnemometerSDK/SQLiteDatabase.h"
#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Tallomir.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/OnsiteReportService.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SpotService.h"

namespace onsite_composer_test {

using Composer = SampleHistoryDetailTableViewController;

constexpr const char* kNowcastPath = "/krengine/rest/spot/getSpotSetByList";
constexpr const char* kReportUploadPath = "/krengine/rest/collection/onsiteReport";

class SampleHistoryDetailTableViewControllerTest : public velmora::test::OnsiteReportTest {
protected:
    // The locale override is static and outlives a test, so it is undone here; otherwise the
    // country set by one test would decide the units in the next. The base class tears down last,
    // after this class's own change is gone.
    void TearDown() override {
        fnd::Locale::setCurrentForTests("");
        OnsiteReportTest::TearDown();
    }

    // Opened on first use rather than as a member initializer, because members are built before
    // the base fixture's SetUp has run. Later calls return the same object. It reads the rows that
    // the composer stores, and calling it early also makes sure the database exists.
    std::shared_ptr<TLSensorHistory> store() {
        if (!store_) {
            store_ = TLSensorHistory::init();
        }
        return store_;
    }
    // Types as a user would, so the composer's own text handling updates the setting, the counter
    // and the placeholder. The tap comes first to give the text view the focus. A failed ASSERT
    // leaves just this helper, not the calling test, which then goes on with its next line.
    void typeDescription(const std::string& text) {
        ui::Driver driver(window);
        ASSERT_TRUE(driver.tap(composer->descriptionTextView()));
        ASSERT_TRUE(driver.typeText(text));
    }
    std::shared_ptr<standin::OnsiteReportService> reports() {
        return server().service<standin::OnsiteReportService>();
    }

    // Null until store() is called for the first time.
    std::shared_ptr<TLSensorHistory> store_;
};

TEST_F(SampleHistoryDetailTableViewControllerTest, ItOpensEmptyAndKeepsTheNowcastThereAsSuggestedValues) {
    // Leftovers of an earlier session: an old suggestion, the wind meter flag and an observation
    // id. Opening must replace the first and clear the other two, so the checks below could not
    // pass on untouched defaults.
    setSetting(Composer::kSuggestedAverageKey, "1.000000");
    KRAPI::userDefaults()->setObject(Composer::kUsesWindMeterKey, true);
    setSetting(Composer::kMobileObsIdKey, "obs-41");
    openComposer(37.8, -122.45);

    // The position goes out as single-precision numbers, once escaped: the
    // server reads it back whole.
    const std::string position = fnd::format("%f:%f", 37.8f, -122.45f);
    // A float holds 37.8 as about 37.7999992 and -122.45 as about -122.4499969, so the expected
    // text is "37.799999:-122.449997". Formatting doubles would give "37.800000:-122.450000" and
    // the comparison would fail.
    const auto asked = server().recordedRequests(kNowcastPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back().queryValue("spot_list"), position);
    EXPECT_EQ(asked.back().queryValue("spot_types"), "101");
    EXPECT_EQ(asked.back().queryValue("units_wind"), "mps");

    // What the server says there, through the wind-meter unit (mph): whole
    // display values, the gust a fifth above the average.
    auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
    // The same units and spot type as in the composer's request, so that this second query yields
    // figures that can be compared with the stored suggestions.
    client->setWindUnit("mps");
    client->setTempUnit("f");
    client->setSpotTypes("101");
    const auto set = client->getSpotSetByList(position);
    ASSERT_TRUE(set && !set->spots().empty());
    // The last spot of the set is the one the suggestions are taken from; the check for a
    // non-empty set above must come first, since back() on an empty one is undefined.
    const auto& spot = *set->spots().back();
    const double display = fnd::doubleValue(fnd::Value(TLUtils::init()->windSpeedPerUnitSetting(spot.avg())));
    // Adding 0.5 before the cast rounds a positive speed to the nearest whole. The gust starts
    // from the unrounded speed: 7.4 gives an average of 7 and a gust of 8.88, rounded to 9,
    // whereas 1.2 times the rounded 7 is 8.4 and would end as 8.
    const int average = static_cast<int>(display + 0.5);
    const int gust = static_cast<int>(display * 1.2 + 0.5);
    // Suggestions are kept in metres per second with six decimals, whatever unit is displayed. A
    // whole 10 mph becomes 10 * 0.44704, stored as "4.470400". The factor is a float here as well,
    // because a double could differ in the last printed digit.
    EXPECT_EQ(setting(Composer::kSuggestedAverageKey), fnd::format("%f", average * 0.44704f));
    EXPECT_EQ(setting(Composer::kSuggestedGustKey), fnd::format("%f", gust * 0.44704f));
    EXPECT_EQ(setting(Composer::kSuggestedDirectionKey), std::to_string(spot.dir()));
    EXPECT_EQ(setting(Composer::kSuggestedTemperatureKey), fnd::shortestText(spot.atemp()));
    EXPECT_FALSE(KRAPI::userDefaults()->boolForKey(Composer::kUsesWindMeterKey));
    EXPECT_EQ(setting(Composer::kMobileObsIdKey), "");

    // The report itself is still empty, and the rows say so.
    for (const auto& [key, value] : pendingReport()) {
        EXPECT_EQ(value, "") << key;
    }
    EXPECT_EQ(composer->title(), "Onsite Report");
    // Rows are addressed by section and row: (0, 2) is the wind, (0, 4) the temperature, (1, 1)
    // posts and (1, 3) cancels. An empty entry shows an invitation to add it instead of a value.
    EXPECT_EQ(composerRowText(0, 2), "Add Wind");
    EXPECT_EQ(composerRowText(0, 4), "Add Temperature");
    EXPECT_EQ(composer->characterCount()->text(), "0/256");
    EXPECT_EQ(composer->placeholderText()->text(), "Enter onsite report description.");

    // The wind editor starts from the suggestion.
    ASSERT_TRUE(tapComposerRow(0, 2));
    // The cast yields null if some other screen is on top, so the assertion after it proves that
    // the row opened the wind editor before its controls are read.
    const auto editor = std::dynamic_pointer_cast<EditWindViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->lowRangeValueLabel()->text(), std::to_string(average));
    EXPECT_EQ(editor->highRangeValueLabel()->text(), std::to_string(gust));
    EXPECT_EQ(static_cast<std::int64_t>(editor->windDirectionValueSlider()->value()), spot.dir());
}

TEST_F(SampleHistoryDetailTableViewControllerTest, ANowcastAnsweringAfterTheComposerClosedIsDropped) {
    // Values that a late answer would overwrite. They have to survive unchanged for the answer to
    // count as dropped.
    setSetting(Composer::kSuggestedAverageKey, "1.000000");
    setSetting(Composer::kSuggestedDirectionKey, "90");
    // With false the nowcast is still unanswered when the call returns, which leaves room to
    // cancel before finishNowcasts lets the answer in.
    openComposer(37.8, -122.45, false);
    ASSERT_TRUE(tapComposerRow(1, 3));
    EXPECT_TRUE(composer->isClosed());
    finishNowcasts();
    // Shows that a nowcast really was requested; without this, the unchanged suggestions could
    // simply mean that nothing had been asked.
    EXPECT_EQ(server().recordedRequests(kNowcastPath).size(), 1u);
    EXPECT_EQ(setting(Composer::kSuggestedAverageKey), "1.000000");
    EXPECT_EQ(setting(Composer::kSuggestedDirectionKey), "90");

    // Cancel stores nothing; destroying the composer resets the report.
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    // With nothing stored, getLatestSample still returns an object, but one without an
    // internal_id. The missing id is therefore the test for an empty store throughout these tests.
    EXPECT_FALSE(store()->getLatestSample()->internal_id());
    setSetting(Composer::kPendingDescriptionKey, "typed");
    // Both references have to go: the navigation controller holds the composer on its stack, and
    // the fixture holds it too. The composer is destroyed when the last owner lets go, and that is
    // when the typed text is cleared.
    navigation.reset();
    composer.reset();
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), "");
    EXPECT_EQ(setting(Composer::kPendingAverageKey), "");
}

// Pending wind is held in metres per second and pending temperature in Fahrenheit, both as text,
// and converted when a row is drawn. For example, "5.144" is 10 knots and "4.4704" is 10 mph,
// while "50" shows as (50 - 32) * 5 / 9 = 10.0 °C. A missing gust hides the whole wind entry, even
// with an average and a direction present, but a direction of "0" is a real one and reads N.
TEST_F(SampleHistoryDetailTableViewControllerTest, TheRowsShowThePendingReportInTheUsersUnits) {
    struct Case {
        const char* name;
        const char* average;
        const char* gust;
        const char* direction;
        const char* temperature;
        int temperatureUnit;
        int speedUnit;
        const char* windRow;
        const char* temperatureRow;
    };
    const Case cases[] = {
        {"knots, Fahrenheit", "5.144", "7.716", "270", "", 1, 1, "W 10 - 15 kts", "Add Temperature"},
        {"after a reset", "0", "0", "", "50", 0, 0, "Add Wind", "10.0 °C"},
        {"mph, Fahrenheit", "4.4704", "8.9408", "0", "50", 1, 0, "N 10 - 20 mph", "50.0 °F"},
        {"no gust yet", "4.4704", "", "180", "-4", 0, 3, "Add Wind", "-20.0 °C"},
    };
    openComposer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting(Composer::kPendingAverageKey, c.average);
        setSetting(Composer::kPendingGustKey, c.gust);
        setSetting(Composer::kPendingDirectionKey, c.direction);
        setSetting(Composer::kPendingTemperatureKey, c.temperature);
        KRAPI::sharedKRAPI()->saveSettingsValue(c.temperatureUnit, "units_temperature");
        KRAPI::userDefaults()->setObject(TLUtils::kSpeedSettingKey, c.speedUnit);
        // The settings were changed behind the composer's back, so the rows have to be rebuilt
        // before their text is read.
        composer->tableView()->reloadData();
        EXPECT_EQ(composerRowText(0, 2), c.windRow);
        EXPECT_EQ(composerRowText(0, 4), c.temperatureRow);
    }
}

TEST_F(SampleHistoryDetailTableViewControllerTest, TheDescriptionKeepsToTwoHundredFiftySixCharacters) {
    openComposer();
    typeDescription("Gusty");
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), "Gusty");
    EXPECT_EQ(composer->characterCount()->text(), "5/256");
    EXPECT_EQ(composer->placeholderText()->text(), "");
    // One deletion for each letter of "Gusty". The placeholder must return with the last of them,
    // not just on a reload.
    ASSERT_TRUE(ui::Driver(window).deleteBackward(5));
    EXPECT_EQ(composer->placeholderText()->text(), "Enter onsite report description.");
    EXPECT_EQ(composer->characterCount()->text(), "0/256");

    const auto text = composer->descriptionTextView();
    // Exactly at the limit is accepted; a paste beyond it is cut to fit,
    // counting characters rather than bytes.
    EXPECT_TRUE(text->replaceText({0, 0}, std::string(250, 'a')));
    // Six of the eight letters fit after the 250 already there. The result is false although part
    // of the paste arrives, since the composer puts in the shortened text itself and refuses the
    // original replacement. Each é takes two bytes in UTF-8, so the accepted text is 256
    // characters but 262 bytes long.
    EXPECT_FALSE(text->replaceText({250, 0}, "éééééééé"));
    EXPECT_EQ(text->text(), std::string(250, 'a') + "éééééé");
    EXPECT_EQ(composer->characterCount()->text(), "256/256");
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), text->text());
    // At the limit nothing more fits, and the refused letter must leave the stored text equal to
    // the one on screen.
    EXPECT_FALSE(text->replaceText({256, 0}, "x"));
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), text->text());

    // The return key closes the keyboard; its line break still counts.
    text->setText(std::string(255, 'b'));
    // Setting the text does not start editing. The focus is taken here so that the later isEditing
    // check shows the return key ending it.
    ASSERT_TRUE(text->becomeFirstResponder());
    EXPECT_TRUE(text->pressReturn());
    EXPECT_FALSE(text->isEditing());
    EXPECT_EQ(text->text(), std::string(255, 'b') + "\n");
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), std::string(255, 'b') + "\n");
    EXPECT_EQ(composer->characterCount()->text(), "256/256");
}

// Follows one report all the way: both editors write to the pending settings, Post turns those
// into a stored row, the upload sends the row, and the server's answer is written back into it.
TEST_F(SampleHistoryDetailTableViewControllerTest, APostIsStoredSentAndShownOnTheOnsiteMap) {
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_temperature");
    openComposer(37.8, -122.45);
    ui::Driver driver(window);

    ASSERT_TRUE(tapComposerRow(0, 2));
    auto wind = std::dynamic_pointer_cast<EditWindViewController>(navigation->topViewController());
    ASSERT_TRUE(wind);
    // Wind the server takes (it drops a calm report's wind): a step up each.
    const auto stepUp = [&](const std::shared_ptr<ui::Stepper>& stepper) {
        // A stepper changes by a tap on one of its halves, so the centre of the increment half is
        // converted to window coordinates and tapped there.
        return driver.tapPoint(stepper->convertPointToView(stepper->incrementRect().center(), nullptr));
    };
    ASSERT_TRUE(stepUp(wind->highRangeValueStepper()));
    ASSERT_TRUE(stepUp(wind->highRangeValueStepper()));
    ASSERT_TRUE(stepUp(wind->lowRangeValueStepper()));
    ASSERT_TRUE(driver.slide(wind->windDirectionValueSlider(), 270));
    // The slider may stop at a fraction near 270. The expected values are read back from the
    // controls instead of being assumed, and the direction is cut to whole degrees as it is in the
    // report.
    const int direction = static_cast<int>(wind->windDirectionValueSlider()->value());
    const double averageShown = wind->lowRangeValueStepper()->value();
    const double gustShown = wind->highRangeValueStepper()->value();
    ASSERT_TRUE(driver.tapBarButton("Save"));
    // Gives the transition back from the editor time to finish; the rows can be tapped again once
    // the composer is on top.
    advance(1);
    ASSERT_EQ(navigation->topViewController(), composer);

    ASSERT_TRUE(tapComposerRow(0, 4));
    auto temperature = std::dynamic_pointer_cast<EditTempViewController>(navigation->topViewController());
    ASSERT_TRUE(temperature);
    ASSERT_TRUE(driver.slide(temperature->tempValueSlider(), 68.4));
    // The slide aims at 68.4, between two whole degrees, to show that the report carries the whole
    // number that the row displays with ".0".
    const int fahrenheit = static_cast<int>(temperature->tempValueSlider()->value());
    ASSERT_TRUE(driver.tapBarButton("Save"));
    advance(1);
    ASSERT_EQ(navigation->topViewController(), composer);
    EXPECT_EQ(composerRowText(0, 4), fnd::format("%.1f °F", static_cast<double>(fahrenheit)));

    // Return closes the keyboard; its line break and the blanks around the
    // words are not sent.
    typeDescription("  Steady breeze at the pier \n");
    // The pending text keeps its blanks and its line break. They are removed when the report is
    // posted, not while it is typed, so the counter and the text view agree with what the user
    // entered.
    ASSERT_EQ(setting(Composer::kPendingDescriptionKey), "  Steady breeze at the pier \n");
    ASSERT_TRUE(tapComposerRow(1, 1));

    // Stored at once, the report reset, the upload under way.
    const auto row = store()->getLatestSample();
    ASSERT_TRUE(row->internal_id());
    const float average = static_cast<float>(averageShown) * 0.44704f;
    // A missing value becomes -1 and fails the comparison instead of throwing. The small tolerance
    // covers the trip through text with six decimals that the speeds make between the editor and
    // the row.
    EXPECT_NEAR(row->report_avg().value_or(-1), average, 1e-4);
    EXPECT_NEAR(row->report_gust().value_or(-1), static_cast<float>(gustShown) * 0.44704f, 1e-4);
    EXPECT_EQ(row->report_direction(), static_cast<float>(direction));
    EXPECT_EQ(row->report_air_temp(), static_cast<float>(fahrenheit));
    EXPECT_EQ(row->latitude(), 37.8f);
    EXPECT_EQ(row->longitude(), -122.45f);
    EXPECT_EQ(row->user_notes(), "Steady breeze at the pier");
    // Comparing the whole map checks the set of keys as well as the empty values, so a pending
    // entry added later has to be listed here too.
    EXPECT_EQ(pendingReport(), (std::map<std::string, std::string>{{Composer::kPendingAverageKey, ""},
                                                                   {Composer::kPendingGustKey, ""},
                                                                   {Composer::kPendingDirectionKey, ""},
                                                                   {Composer::kPendingTemperatureKey, ""},
                                                                   {Composer::kPendingSkyKey, ""},
                                                                   {Composer::kPendingDescriptionKey, ""}}));
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Progress);
    EXPECT_EQ(server().requestCount(kReportUploadPath), 0u) << "the upload waits two seconds";

    ASSERT_TRUE(waitFor([&] { return visibleAlertView() != nullptr; }));
    const auto alert = visibleAlertView();
    EXPECT_EQ(alert->title(), "Onsite Report");
    EXPECT_EQ(alert->message(), "Your onsite report has sucessfully been submitted.");
    EXPECT_EQ(alert->tag(), Composer::kSubmittedAlertTag);
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "View on Map");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Dismiss");
    EXPECT_FALSE(kit::ProgressHUD::isVisible());

    // What the server received, and its answer kept in the row.
    const auto received = reports()->reports();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].note, "Steady breeze at the pier");
    EXPECT_NEAR(received[0].latitude, 37.8, 1e-4);
    EXPECT_NEAR(received[0].longitude, -122.45, 1e-4);
    EXPECT_EQ(received[0].windDir, direction);
    EXPECT_EQ(received[0].airTemp, fahrenheit);
    // Read again by its id, because the row fetched earlier is a copy from before the upload and
    // would not show the transmitted mark or the id the server gave.
    const auto sent = store()->getReportById(*row->internal_id());
    EXPECT_EQ(sent->report_is_transmitted(), 1);
    EXPECT_EQ(sent->report_id(), received[0].id);

    // "View on Map": the onsite map around the position, zooming in once
    // its pins are loaded.
    ASSERT_TRUE(driver.pressAlertButton(0));
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(menu->commands, (std::vector<velmora::test::MapCommandSideMenu::MapCommand>{
                                  {"os", 37.8f, -122.45f, 8, false}}));
    EXPECT_TRUE(KRAPI::userDefaults()->boolForKey(Composer::kShouldZoomKey));
}

// "Post" stores one report. The overlay of its upload lets touches through:
// a second tap meanwhile stores nothing, and the composer shows the emptied
// report at once.
TEST_F(SampleHistoryDetailTableViewControllerTest, ASecondPostWhileUploadingStoresNoBlankReport) {
    openComposer();
    typeDescription("Windy at the pier");
    ASSERT_TRUE(tapComposerRow(1, 1));
    // The id of the first stored report. If the second tap stored a row of its own, the latest
    // sample would carry a different id.
    const auto posted = store()->getLatestSample()->internal_id();
    ASSERT_TRUE(posted);
    ASSERT_TRUE(tapComposerRow(1, 1));
    EXPECT_EQ(store()->getLatestSample()->internal_id(), posted) << "the second tap stored a report";
    for (const auto& [key, value] : pendingReport()) {
        EXPECT_EQ(value, "") << key;
    }
    EXPECT_EQ(composer->descriptionTextView()->text(), "") << "the rows show the emptied report";
    EXPECT_EQ(composer->placeholderText()->text(), "Enter onsite report description.");
    EXPECT_EQ(composerRowText(0, 2), "Add Wind");

    ASSERT_TRUE(waitFor([&] { return visibleAlertView() != nullptr; }));
    const auto received = reports()->reports();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].note, "Windy at the pier");
}

// The pending report belongs to the composer on screen. One closed while
// its report uploads neither empties the next one's report when its upload
// ends nor puts its alert over it.
TEST_F(SampleHistoryDetailTableViewControllerTest, AComposerClosedWhileUploadingLeavesTheNextOneAlone) {
    openComposer();
    typeDescription("First");
    ASSERT_TRUE(tapComposerRow(1, 1));
    ASSERT_TRUE(tapComposerRow(1, 3));
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(kit::ProgressHUD::isVisible()) << "the upload's overlay went with its composer";

    // A weak reference watches the first composer without keeping it alive. It must be taken
    // before openComposer puts the next one into the fixture's member.
    const std::weak_ptr<Composer> first = composer;
    openComposer();
    ASSERT_FALSE(first.expired()) << "its upload still holds the first composer";
    typeDescription("Second");
    // The first composer expires when its upload lets go of it, which makes this the moment after
    // which its completion can do no more harm to "Second". The checks that follow would prove
    // little any earlier.
    ASSERT_TRUE(waitFor([&] { return first.expired(); }));
    EXPECT_EQ(reports()->reports().size(), 1u);
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), "Second");
    EXPECT_FALSE(visibleAlertView());

    ASSERT_TRUE(tapComposerRow(1, 1));
    ASSERT_TRUE(waitFor([&] { return visibleAlertView() != nullptr; }));
    const auto received = reports()->reports();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].note, "First");
    EXPECT_EQ(received[1].note, "Second");
}

// Speeds that no integer holds, from the server's nowcast or a stored
// text, show and suggest no wind.
TEST_F(SampleHistoryDetailTableViewControllerTest, SpeedsNoIntegerHoldsShowAsNoWind) {
    const auto spots = server().service<standin::SpotService>();
    // Passes the request on to the normal spot service and changes just the average in its answer.
    // The rest of the reply keeps its usual shape, so the composer parses it as it would any
    // nowcast.
    server().setRoute(kNowcastPath, [spots](const standin::Request& request) {
        standin::Reply reply = spots->getSpotSetByList(request);
        auto body = nlohmann::json::parse(reply.body);
        const auto& names = body.at("data_names");
        // The rows are plain arrays whose columns are named in data_names, so the position of
        // "avg" there is its index in each row. If the name were missing, the index would equal
        // the size and at() would throw.
        const auto average = std::find(names.begin(), names.end(), "avg") - names.begin();
        for (auto& row : body.at("data_values")) {
            row.at(static_cast<std::size_t>(average)) = 1e300;
        }
        reply.body = body.dump();
        return reply;
    });
    openComposer();
    // Converting 1e300 to an integer is undefined behaviour in C++, so the speed has to be checked
    // before the cast. The gust becomes 0 as well, since it is worked out from the same average.
    EXPECT_EQ(setting(Composer::kSuggestedAverageKey), "0.000000");
    EXPECT_EQ(setting(Composer::kSuggestedGustKey), "0.000000");

    setSetting(Composer::kPendingAverageKey, "1e300");
    setSetting(Composer::kPendingGustKey, "-1e300");
    setSetting(Composer::kPendingDirectionKey, "90");
    composer->tableView()->reloadData();
    // The entry still counts as filled in because its three texts are present; the speeds that
    // cannot be shown, one of them negative, read 0 and the direction keeps its E.
    EXPECT_EQ(composerRowText(0, 2), "E 0 - 0 mph");

    setSetting(Composer::kSuggestedAverageKey, "1e300");
    setSetting(Composer::kSuggestedGustKey, "1e300");
    // 1e12 is beyond a 32-bit integer. The editor starts at north instead of at a wrapped number
    // or the remainder of a division by 360, which would be 280.
    setSetting(Composer::kSuggestedDirectionKey, "1e12");
    ASSERT_TRUE(tapComposerRow(0, 2));
    const auto editor = std::dynamic_pointer_cast<EditWindViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->lowRangeValueLabel()->text(), "0");
    EXPECT_EQ(editor->highRangeValueLabel()->text(), "0");
    EXPECT_EQ(editor->windDirectionValueLabel()->text(), "N / 0°");
}

TEST_F(SampleHistoryDetailTableViewControllerTest, AReportNeedsWindTemperatureOrADescription) {
    openComposer();
    ASSERT_TRUE(tapComposerRow(1, 1));
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Error);
    EXPECT_EQ(kit::ProgressHUD::state().status, Composer::kNothingToReportMessage);
    EXPECT_FALSE(store()->getLatestSample()->internal_id());
    // Blanks and a line break describe nothing.
    kit::ProgressHUD::clearHistory();
    setSetting(Composer::kPendingDescriptionKey, " \n ");
    ASSERT_TRUE(tapComposerRow(1, 1));
    EXPECT_EQ(kit::ProgressHUD::state().status, Composer::kNothingToReportMessage);
    EXPECT_FALSE(store()->getLatestSample()->internal_id());
    // A refused post leaves the pending report as it was, so the blanks are taken out by hand to
    // make the temperature the sole entry.
    setSetting(Composer::kPendingDescriptionKey, "");

    // A temperature alone is enough; the wind goes as 0.
    setSetting(Composer::kPendingTemperatureKey, "50");
    ASSERT_TRUE(tapComposerRow(1, 1));
    const auto row = store()->getLatestSample();
    ASSERT_TRUE(row->internal_id());
    EXPECT_EQ(row->report_air_temp(), 50.0f);
    // Wind that was not entered is stored as 0, not left without a value; the comparison would
    // fail on an empty optional.
    EXPECT_EQ(row->report_avg(), 0.0f);
    EXPECT_EQ(row->report_gust(), 0.0f);
    EXPECT_EQ(row->report_direction(), 0.0f);
    ASSERT_TRUE(waitFor([&] { return visibleAlertView() != nullptr; }));

    // "Dismiss" closes the composer and leaves the centre screen alone.
    ASSERT_TRUE(ui::Driver(window).pressAlertButton(1));
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(menu->commands.empty());
    EXPECT_FALSE(KRAPI::userDefaults()->boolForKey(Composer::kShouldZoomKey));
}

TEST_F(SampleHistoryDetailTableViewControllerTest, AReportThatCannotBeStoredStaysPendingAndIsNotSent) {
    {
        // Creates the database and its onsite_report table first, since SQLite cannot put a
        // trigger on a table that does not exist. The inner block ends the second connection's
        // life before the composer stores anything.
        store();
        SQLiteDatabase file(fnd::AppDirectories::documents() / "observations.db");
        ASSERT_TRUE(file.open());
        // The trigger aborts each insert into onsite_report, so storing fails while the database
        // can still be opened and read.
        ASSERT_TRUE(file.executeUpdate("create trigger refuse_reports before insert on onsite_report begin "
                                       "select raise(abort, 'full'); end"));
    }
    openComposer();
    typeDescription("kept for later");
    ASSERT_TRUE(tapComposerRow(1, 1));
    // Told until the rider has seen it, not by an overlay that goes by itself.
    ASSERT_TRUE(waitFor([&] { return visibleAlertView() != nullptr; }));
    const auto alert = visibleAlertView();
    EXPECT_EQ(alert->tag(), Composer::kNotStoredAlertTag);
    EXPECT_EQ(alert->message(), Composer::kNotStoredMessage);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Dismiss");
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), "kept for later");
    // Longer than the two seconds an upload waits, so the zero requests below mean that none was
    // planned, not that it is still to come.
    advance(5);
    EXPECT_EQ(visibleAlertView(), alert);
    EXPECT_EQ(server().requestCount(kReportUploadPath), 0u);

    ASSERT_TRUE(ui::Driver(window).pressAlertButton(0));
    advance(1);
    EXPECT_FALSE(visibleAlertView());
    EXPECT_TRUE(root->presentedViewController()) << "the composer stays, to post the report again";
    EXPECT_EQ(setting(Composer::kPendingDescriptionKey), "kept for later");
}

TEST_F(SampleHistoryDetailTableViewControllerTest, AnUploadTheServerRefusesIsNotReportedAsSubmitted) {
    // The request reaches the server and is answered with status 500, so this covers a refused
    // upload rather than one that could not be sent.
    standin::Fault refusal;
    refusal.httpStatus = 500;
    server().injectFault(kReportUploadPath, refusal);
    openComposer();
    typeDescription("Offshore and building");
    ASSERT_TRUE(tapComposerRow(1, 1));
    ASSERT_TRUE(waitFor([&] { return visibleAlertView() != nullptr; }));
    const auto alert = visibleAlertView();
    EXPECT_EQ(alert->tag(), Composer::kNotSubmittedAlertTag);
    EXPECT_EQ(alert->message(), Composer::kNotSubmittedMessage);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Dismiss");
    EXPECT_EQ(server().requestCount(kReportUploadPath), 1u);
    const auto row = store()->getLatestSample();
    EXPECT_EQ(row->user_notes(), "Offshore and building");
    // The row stays in the store, marked 0 where a successful upload marks 1. The user's report is
    // thus kept although the server did not take it.
    EXPECT_EQ(row->report_is_transmitted(), 0);

    ASSERT_TRUE(ui::Driver(window).pressAlertButton(0));
    advance(1);
    // Here the composer closes with the alert, unlike after a failed store: the report is already
    // in the database and no longer pending.
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(menu->commands.empty());
}

TEST_F(SampleHistoryDetailTableViewControllerTest, TheWindMeterUnitIsChosenOnceByTheCountry) {
    struct Case {
        const char* locale;
        std::int64_t unit;
    };
    // Unit 0 is mph and 2 is km/h. The country decides, not the language: en_US and en_GB differ,
    // and a locale without a country, such as "en", gets km/h.
    const Case cases[] = {{"en_US", 0}, {"en_IE", 0}, {"en_AU", 0}, {"en_GB", 2}, {"de_CH", 2}, {"en", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Marks the units as not yet chosen, so that each locale gets its turn; opening a composer
        // sets the mark to 1 again.
        KRAPI::userDefaults()->setObject(Composer::kUnitsInitializedKey, 0);
        fnd::Locale::setCurrentForTests(c.locale);
        openComposer(37.8, -122.45, false);
        EXPECT_EQ(KRAPI::userDefaults()->integerForKey(TLUtils::kSpeedSettingKey), c.unit);
        EXPECT_EQ(KRAPI::userDefaults()->integerForKey(Composer::kUnitsInitializedKey), 1);
        // The nowcast was left open above. It is finished before the composer is dismissed so that
        // no answer is left over for the next round.
        finishNowcasts();
        root->dismissViewController(false);
    }
    // Once chosen, another country changes nothing.
    fnd::Locale::setCurrentForTests("en_US");
    openComposer(37.8, -122.45, false);
    // The last round, "en", left 2 and the mark at 1. A new choice for en_US would have given 0,
    // so the 2 shows that none was made.
    EXPECT_EQ(KRAPI::userDefaults()->integerForKey(TLUtils::kSpeedSettingKey), 2);
}

TEST_F(SampleHistoryDetailTableViewControllerTest, TheComposerRendersItsRows) {
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_temperature");
    openComposer();
    // 4.4704 and 6.7056 metres per second are 10 and 15 mph, 225 degrees is SW, and the
    // description has 22 characters, which gives the texts looked for below.
    setSetting(Composer::kPendingAverageKey, "4.4704");
    setSetting(Composer::kPendingGustKey, "6.7056");
    setSetting(Composer::kPendingDirectionKey, "225");
    setSetting(Composer::kPendingTemperatureKey, "61");
    setSetting(Composer::kPendingDescriptionKey, "Chop at the outer buoy");
    composer->tableView()->reloadData();
    window->layoutIfNeeded();
    const auto image = renderToPng("onsite-composer");
    ASSERT_TRUE(image);
    for (const char* text : {"Onsite Report", "SW 10 - 15 mph", "61.0 °F", "Post", "Cancel",
                             "Chop at the outer buoy", "22/256"}) {
        EXPECT_TRUE(shows(text)) << text;
    }
    EXPECT_FALSE(shows("Enter onsite report description."));

    // The Post button's green, left of its title.
    ui::Driver driver(window);
    const auto post = driver.findByText("Post");
    ASSERT_TRUE(post);
    const gfx::Rect rect = driver.visibleRect(*post);
    // Pixels per point. View rectangles are in points but the image is read in pixels, so both
    // coordinates are multiplied by this before a pixel is picked.
    const double scale = image->pixelWidth() / window->bounds().width();
    EXPECT_TRUE(velmora::test::pixelIs(*image, static_cast<int>((rect.minX() + 12) * scale),
                                       static_cast<int>(rect.midY() * scale),
                                       gfx::Color::withRGB255(154, 209, 77), 6))
        << velmora::test::describePixel(*image, static_cast<int>((rect.minX() + 12) * scale),
                                        static_cast<int>(rect.midY() * scale));
}

TEST_F(SampleHistoryDetailTableViewControllerTest, OnATabletTheDescriptionIs540PointsWide) {
    // Set before the composer opens, so that its views are laid out for a tablet from the start.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    openComposer();
    EXPECT_EQ(composer->descriptionTextView()->frame().width(), 520);
    EXPECT_EQ(composer->characterCount()->frame().maxX(), 510);
}

// A description long enough to fill the box, upright and turned: the
// counter has a strip of its own at the foot of the box, below every line
// of text, and stands at the box's right end, however wide the box is.
TEST_F(SampleHistoryDetailTableViewControllerTest, TheCounterStandsBelowTheTextAtTheRightEndEitherWayUp) {
    openComposer();
    // 200 + 7 + 40 = 247 characters, long enough to wrap over several lines yet under the limit of
    // 256, so nothing is cut off.
    typeDescription(std::string(200, 'w') + " gusts " + std::string(40, 'x'));
    ASSERT_EQ(composer->characterCount()->text(), "247/256");
    for (const auto orientation :
         {fnd::InterfaceOrientation::Portrait, fnd::InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        // Rotation changes the window's size; the layout has to run before the frames are
        // measured, or they could still be those of the previous orientation.
        window->layoutIfNeeded();
        const auto& text = composer->descriptionTextView();
        const auto& counter = composer->characterCount();
        // Both rectangles are converted to window coordinates, because frames relative to
        // different parents cannot be compared or tested for overlap.
        const gfx::Rect textRect = text->convertRectToView(text->bounds(), nullptr);
        const gfx::Rect counterRect = counter->convertRectToView(counter->bounds(), nullptr);
        EXPECT_FALSE(counterRect.intersects(textRect)) << counterRect << " over the text at " << textRect;
        // The text box ends 10 points inside the window and the counter 10 points inside the box.
        // In a window 320 points wide that is 310 and 300.
        EXPECT_EQ(counterRect.maxX(), textRect.maxX() - 10);
        EXPECT_EQ(textRect.maxX(), window->bounds().maxX() - 10) << "the box spans the screen";
    }
}

} // namespace onsite_composer_test
