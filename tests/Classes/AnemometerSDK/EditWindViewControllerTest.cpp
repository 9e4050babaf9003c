/*
 * Drives the wind editor through a window: seeds the suggested wind in the settings, opens the
 * editor from the composer's wind row, then taps, slides and turns it as a user would. Stored
 * speeds are metres per second while labels and steppers work in the chosen unit, so the expected
 * texts depend on the unit set beforehand. Results are read back from the labels, the pending and
 * suggested settings and the composer's row. openEditor has to run before the helpers that touch
 * the editor, since it fills that shared pointer.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Classes/AnemometerSDK/EditWindViewController.h"
#include "Classes/AnemometerSDK/OnsiteReportTestSupport.h"
#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace wind_editor_test {

using Composer = SampleHistoryDetailTableViewController;

// ASSERT_TRUE inside these void helpers returns from the helper but not from the test that called
// it.
class EditWindViewControllerTest : public velmora::test::OnsiteReportTest {
protected:
    // The composer's wind row pushes the editor, which starts from these
    // suggestions (set once the nowcast has answered).
    void openEditor(int speedUnit, const std::optional<std::string>& average,
                    const std::optional<std::string>& gust, const std::optional<std::string>& direction) {
        // The composer comes first: opening it empties the pending report and waits for the
        // nowcast, whose answer could otherwise replace the values set below.
        openComposer();
        KRAPI::userDefaults()->setObject(TLUtils::kSpeedSettingKey, speedUnit);
        const auto suggest = [this](const char* key, const std::optional<std::string>& value) {
            if (value) {
                setSetting(key, *value);
            } else {
                // An absent suggestion is removed, not stored as empty text, so a value left by
                // the nowcast or by an earlier case cannot show through.
                KRAPI::userDefaults()->removeObjectForKey(key);
            }
        };
        suggest(Composer::kSuggestedAverageKey, average);
        suggest(Composer::kSuggestedGustKey, gust);
        suggest(Composer::kSuggestedDirectionKey, direction);
        ASSERT_TRUE(tapComposerRow(0, 2));
        // The tap pushes the editor onto the composer's navigation controller; the cast gives null
        // if some other screen is on top.
        editor = std::dynamic_pointer_cast<EditWindViewController>(navigation->topViewController());
        ASSERT_TRUE(editor);
        window->layoutIfNeeded();
    }
    // A stepper is one view with two halves, so the tap needs a point inside the wanted half. The
    // null target view converts that point to window coordinates, which is what the driver taps
    // in.
    bool tapStepper(const std::shared_ptr<ui::Stepper>& stepper, bool up) {
        const gfx::Rect half = up ? stepper->incrementRect() : stepper->decrementRect();
        return ui::Driver(window).tapPoint(stepper->convertPointToView(half.center(), nullptr));
    }
    // The order is average, gust, direction; the tests index into it, with 0 for the average and 1
    // for the gust.
    std::vector<std::string> shown() const {
        return {editor->lowRangeValueLabel()->text(), editor->highRangeValueLabel()->text(),
                editor->windDirectionValueLabel()->text()};
    }
    // The second of virtual time lets the return to the composer finish, so a caller can check the
    // top controller and the composer's row straight after.
    void save() {
        ASSERT_TRUE(ui::Driver(window).tapBarButton("Save"));
        advance(1);
    }

    // The layout pass makes the frames match the new orientation before a caller measures or taps
    // anything.
    void turn(bool sideways) {
        ASSERT_TRUE(ui::Application::shared().rotateTo(sideways ? fnd::InterfaceOrientation::LandscapeLeft
                                                                : fnd::InterfaceOrientation::Portrait));
        window->layoutIfNeeded();
    }
    gfx::Rect inWindow(const ui::View& view) const { return view.convertRectToView(view.bounds(), nullptr); }
    // Opened one way up and turned the other, the editor lays its panels
    // out across the window as it now stands: scrolled as far as they go,
    // every control lies in the window and takes a tap at its centre, the
    // gust stepper and the direction slider act, and the layout check finds
    // nothing either way up.
    void expectTurnedEditorInReach(bool openedSideways) {
        // The first turn happens before the editor exists, so its first layout is made for the
        // opening orientation and the second turn has to change it.
        turn(openedSideways);
        openEditor(0, "4.4704", "6.7056", "275");
        turn(!openedSideways);
        auto findings = ui::Driver(window).checkLayout();
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
        const double width = window->bounds().width();
        // The widths follow the window as it stands after the turn: the slider leaves 80 points in
        // total at its sides, the button 20. A layout still sized for the old orientation misses
        // both.
        EXPECT_NEAR(inWindow(*editor->windDirectionValueSlider()).width(), width - 80, 1);
        EXPECT_NEAR(inWindow(*editor->windMeterButton()).width(), width - 20, 1);
        const auto panels = std::dynamic_pointer_cast<ui::ScrollView>(editor->windMeterButton()->superview());
        ASSERT_TRUE(panels);
        // The panels may be taller than the window, so they are scrolled to the end before the
        // controls are required to lie inside it.
        panels->setContentOffset(panels->maximumContentOffset());
        window->layoutIfNeeded();
        const gfx::Rect direction = inWindow(*editor->windDirectionValueLabel());
        EXPECT_TRUE(window->bounds().contains(direction)) << direction;
        const std::vector<std::shared_ptr<ui::View>> controls{
            editor->lowRangeValueStepper(), editor->highRangeValueStepper(),
            editor->windDirectionValueSlider(), editor->windMeterButton()};
        for (const auto& control : controls) {
            const gfx::Rect rect = inWindow(*control);
            EXPECT_TRUE(window->bounds().contains(rect)) << control->className() << " at " << rect;
            const auto hit = window->hitTest(rect.center());
            // The touch may land on a subview of the control, so a descendant counts as a hit;
            // another view lying over the control does not.
            EXPECT_TRUE(hit && hit->isDescendantOfView(control.get()))
                << control->className() << " at " << rect;
        }
        // 6.7056 m/s is 15 mph, so one step up has to read 16.
        EXPECT_TRUE(tapStepper(editor->highRangeValueStepper(), true));
        EXPECT_EQ(editor->highRangeValueLabel()->text(), "16");
        EXPECT_TRUE(ui::Driver(window).slide(editor->windDirectionValueSlider(), 90));
        EXPECT_EQ(editor->windDirectionValueLabel()->text(), "E / 90°");
        // Turning back checks the opening orientation again, now with a layout that has been
        // through both.
        turn(openedSideways);
        findings = ui::Driver(window).checkLayout();
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
    }

    std::shared_ptr<EditWindViewController> editor;
};

TEST_F(EditWindViewControllerTest, ItStartsFromTheSuggestedValuesInTheWindMeterUnit) {
    struct Case {
        const char* name;
        int speedUnit;
        std::optional<std::string> average, gust, direction;
        std::vector<std::string> shown;
        double slider;
    };
    // 5.144 m/s times 1.9438 is about 9.999 knots and has to show as 10, so cutting off the
    // fraction would fail. The direction does lose its fraction: 359.7 reads 359°, and its compass
    // point wraps round to N. Missing suggestions and words such as "calm" or "west" start at 0.
    const std::vector<Case> cases{
        {"knots", 1, "5.144", "7.716", "359.7", {"10", "15", "N / 359°"}, 359.7},
        {"miles per hour", 0, "4.4704", "6.7056", "225", {"10", "15", "SW / 225°"}, 225},
        {"Beaufort", 4, "10.0", "14.0", "90", {"5", "7", "E / 90°"}, 90},
        {"nothing suggested", 2, std::nullopt, std::nullopt, std::nullopt, {"0", "0", "N / 0°"}, 0},
        {"not numbers", 3, "calm", "", "west", {"0", "0", "N / 0°"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(c.speedUnit, c.average, c.gust, c.direction);
        EXPECT_EQ(shown(), c.shown);
        // The steppers must hold the rounded figure on the label, not the unrounded conversion, or
        // a later step would start from a fraction.
        EXPECT_EQ(editor->lowRangeValueStepper()->value(), std::stod(c.shown[0]));
        EXPECT_EQ(editor->highRangeValueStepper()->value(), std::stod(c.shown[1]));
        // The slider keeps the fraction the label drops, so 359.7 is expected here beside a label
        // of 359°.
        EXPECT_NEAR(editor->windDirectionValueSlider()->value(), c.slider, 1e-4);
        EXPECT_EQ(editor->title(), "Wind");
        // The composer is dismissed and its requests are finished so that the next case presents a
        // new one from a root that shows nothing else.
        root->dismissViewController(false);
        finishNowcasts();
    }
}

// The saved speeds come from the figures on screen, not from the suggestions: 5.144 m/s shows as
// 10 knots and is saved as 10 / 1.9438, about 5.1446. The same texts go to the pending keys, which
// hold the report, and to the suggested keys, which the editor starts from.
TEST_F(EditWindViewControllerTest, SaveWritesMetresPerSecondAndWholeDegreesIntoBothKeyGroups) {
    openEditor(1, "5.144", "7.716", "359.7");
    save();
    // Back through the unit's own rule: 10 and 15 knots.
    EXPECT_NEAR(TLUtils::init()->convertWindUnitsToMPS(10), 10 / 1.9438, 1e-5);
    const std::string average = fnd::format("%f", TLUtils::init()->convertWindUnitsToMPS(10));
    const std::string gust = fnd::format("%f", TLUtils::init()->convertWindUnitsToMPS(15));
    const std::map<std::string, std::string> expected{{Composer::kPendingAverageKey, average},
                                                      {Composer::kPendingGustKey, gust},
                                                      {Composer::kPendingDirectionKey, "359"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(setting(key.c_str()), value) << key;
    }
    EXPECT_EQ(setting(Composer::kSuggestedAverageKey), average);
    EXPECT_EQ(setting(Composer::kSuggestedGustKey), gust);
    EXPECT_EQ(setting(Composer::kSuggestedDirectionKey), "359");
    EXPECT_EQ(navigation->topViewController(), composer);
    // The composer's row turns the stored metres per second back into knots and the 359 degrees
    // into N.
    EXPECT_EQ(composerRowText(0, 2), "N 10 - 15 kts");
}

TEST_F(EditWindViewControllerTest, TheAverageStaysAtOrBelowTheGustAndBeaufortStopsAtTwelve) {
    openEditor(4, "30", "30", "180");
    // 30 m/s is Beaufort 11, so average and gust start equal and the first step either way meets
    // the rule between them.
    EXPECT_EQ(shown()[0], "11");
    EXPECT_EQ(shown()[1], "11");
    EXPECT_EQ(editor->highRangeValueStepper()->maximumValue(), 12);

    // Raising the average above the gust puts it back; lowering the gust
    // below the average likewise.
    ASSERT_TRUE(tapStepper(editor->lowRangeValueStepper(), true));
    EXPECT_EQ(editor->lowRangeValueStepper()->value(), 11);
    EXPECT_EQ(shown()[0], "11");
    // The average goes down to 10, then the gust follows to 10; the second step down would make it
    // 9, below the average, and is put back.
    ASSERT_TRUE(tapStepper(editor->lowRangeValueStepper(), false));
    ASSERT_TRUE(tapStepper(editor->highRangeValueStepper(), false));
    ASSERT_TRUE(tapStepper(editor->highRangeValueStepper(), false));
    EXPECT_EQ(editor->highRangeValueStepper()->value(), 10);
    EXPECT_EQ(shown()[1], "10");

    // From 10 the three steps ask for 11, 12 and 13, and the last is held at the maximum of 12.
    ASSERT_TRUE(tapStepper(editor->highRangeValueStepper(), true));
    ASSERT_TRUE(tapStepper(editor->highRangeValueStepper(), true));
    ASSERT_TRUE(tapStepper(editor->highRangeValueStepper(), true));
    EXPECT_EQ(editor->highRangeValueStepper()->value(), 12);
    save();
    EXPECT_EQ(setting(Composer::kPendingAverageKey),
              fnd::format("%f", TLUtils::init()->convertWindUnitsToMPS(10)));
    EXPECT_EQ(setting(Composer::kPendingGustKey),
              fnd::format("%f", TLUtils::init()->convertWindUnitsToMPS(12)));
    // Force 12 has to convert to more than the 30 m/s that reads as 11, or a saved 12 could come
    // back as a lower force.
    EXPECT_GT(TLUtils::init()->convertWindUnitsToMPS(12), 30.0f);
}

TEST_F(EditWindViewControllerTest, TheSliderShowsTheDirectionAndTheBackButtonWritesNothing) {
    openEditor(0, "4.4704", "6.7056", "10");
    // The snapshot is taken once the editor is open, so any difference later comes from the edits
    // or from going back.
    const auto before = pendingReport();
    ui::Driver driver(window);
    ASSERT_TRUE(driver.slide(editor->windDirectionValueSlider(), 200));
    // The slide may not stop exactly at 200, so the expected text is built from the slider's own
    // value, cut to whole degrees as the label does. SSW spans 22.5 degrees centred on 202.5,
    // hence 191.25 to 213.75.
    const int degrees = static_cast<int>(editor->windDirectionValueSlider()->value());
    EXPECT_EQ(editor->windDirectionValueLabel()->text(),
              fnd::format("%@ / %d°", degrees >= 191.25 && degrees <= 213.75 ? "SSW" : "S", degrees));
    // The gust is changed as well, so that leaving by the back button has both a speed and a
    // direction to discard.
    ASSERT_TRUE(tapStepper(editor->highRangeValueStepper(), true));
    ASSERT_TRUE(driver.tapBackButton());
    advance(1);
    EXPECT_EQ(navigation->topViewController(), composer);
    EXPECT_EQ(pendingReport(), before);
    EXPECT_EQ(setting(Composer::kSuggestedDirectionKey), "10");
}

// No rule makes the companion's scheme openable here, so the button falls back to the store
// address, and that is the one URL opened.
TEST_F(EditWindViewControllerTest, WithoutTheCompanionTheWindMeterButtonOpensItsStorePage) {
    openEditor(0, "1", "2", "90");
    ASSERT_TRUE(ui::Driver(window).tap(editor->windMeterButton()));
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              (std::vector<std::string>{EditWindViewController::kDefaultStoreAddress}));
}

TEST_F(EditWindViewControllerTest, TheCompanionsAnswerFillsTheEditorWhenTheApplicationIsActiveAgain) {
    auto& application = ui::Application::shared();
    // The rule is in place before the button is tapped, so the application reports the companion
    // as installed.
    application.setCanOpenURLRule([](const std::string& url) { return url.starts_with("tlwindmeter:"); });
    openEditor(0, "1", "2", "90");
    ASSERT_TRUE(ui::Driver(window).tap(editor->windMeterButton()));
    EXPECT_EQ(application.openedURLs(), (std::vector<std::string>{"tlwindmeter:velmora"}));

    // The companion answers through this application's scheme while it is
    // in the background; the editor shows the answer on activation.
    const std::string answer = R"({"obs_avg": 8.9408, "obs_gust": 11.176, "obs_direction_true": 292.4})";
    EXPECT_TRUE(application.openURLFromApplication(
        "velmora:tlwindmeter/" + fnd::UrlEscape::escapeComponent(answer), "tlwindmeter"));
    // The settings change as soon as the URL arrives, before the editor shows anything: speeds
    // with six decimals, the direction in whole degrees.
    EXPECT_EQ(setting(Composer::kPendingAverageKey), "8.940800");
    EXPECT_EQ(setting(Composer::kSuggestedDirectionKey), "292");
    // The opening 1 and 2 m/s are about 2.24 and 4.47 mph. The gust has to read 5, so rounding it
    // to the nearest whole number would fail here.
    EXPECT_EQ(shown(), (std::vector<std::string>{"2", "5", "E / 90°"})) << "not before the activation";
    // The notification is posted by hand to stand for the return to the foreground; it makes the
    // editor read the settings again.
    fnd::NotificationCenter::defaultCenter().post(ui::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(shown(), (std::vector<std::string>{"20", "25", "WNW / 292°"}));

    // The user still saves; the composer's row shows the reading.
    save();
    EXPECT_EQ(composerRowText(0, 2), "WNW 20 - 25 mph");
}

TEST_F(EditWindViewControllerTest, OpenedSidewaysAndTurnedUprightItsControlsLieInReach) {
    // Portrait is the narrower way up, so widths kept from the landscape layout would run past the
    // window's edge.
    expectTurnedEditorInReach(true);
}

TEST_F(EditWindViewControllerTest, OpenedUprightAndTurnedSidewaysItsPanelsSpanTheWindow) {
    // Here widths kept from portrait would leave the panels short of the window's far side.
    expectTurnedEditorInReach(false);
}

TEST_F(EditWindViewControllerTest, TheEditorRendersItsPanels) {
    openEditor(0, "4.4704", "6.7056", "225");
    // The picture need only be written and read back; the texts are looked up through the driver,
    // not in the pixels.
    const auto image = renderToPng("onsite-wind-editor");
    ASSERT_TRUE(image);
    for (const char* text : {"Wind", "WIND RANGE", "AVG", "GUST", "10", "15", "DIRECTION FROM", "SW / 225°",
                             "Use Wind Meter", "Save"}) {
        EXPECT_TRUE(shows(text)) << text;
    }
}

} // namespace wind_editor_test
