/*
 * Drives the temperature editor the way a user does: from the composer's row, through the slider,
 * to Save or the back button. The suggested temperature is a setting in whole degrees Fahrenheit
 * that the editor reads when it opens; slider and readout work in the user's unit, and saving
 * converts back to Fahrenheit. The tests follow a value along that path through the slider, the
 * readout, the stored settings and the composer's row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/AnemometerSDK/EditSkyViewController.h"
#include "Classes/AnemometerSDK/EditTempViewController.h"
#include "Classes/AnemometerSDK/OnsiteReportTestSupport.h"
#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"

namespace temperature_editor_test {

using Composer = SampleHistoryDetailTableViewController;

class EditTempViewControllerTest : public velmora::test::OnsiteReportTest {
protected:
    // Unit 0 is Celsius, 1 is Fahrenheit. Unit and suggestion must be stored before the row is
    // tapped, because the tap creates the editor that starts from them. Without a suggestion the
    // key is removed, so nothing is left over from an earlier case.
    void openEditor(int unit, const std::optional<std::string>& suggested) {
        openComposer();
        KRAPI::sharedKRAPI()->saveSettingsValue(unit, "units_temperature");
        if (suggested) {
            setSetting(Composer::kSuggestedTemperatureKey, *suggested);
        } else {
            KRAPI::userDefaults()->removeObjectForKey(Composer::kSuggestedTemperatureKey);
        }
        ASSERT_TRUE(tapComposerRow(0, 4));
        editor = std::dynamic_pointer_cast<EditTempViewController>(navigation->topViewController());
        ASSERT_TRUE(editor);
        window->layoutIfNeeded();
    }
    // Sends ValueChanged itself after setting the value, so that the editor reacts as it would to
    // a finger on the slider.
    void moveSlider(double value) {
        editor->tempValueSlider()->setValue(value);
        editor->tempValueSlider()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    }
    void save() {
        ASSERT_TRUE(ui::Driver(window).tapBarButton("Save"));
        advance(1);
    }

    // Replaced by each openEditor() call; valid once that has succeeded.
    std::shared_ptr<EditTempViewController> editor;
};

// Turned either way, the slider and the reading span the phone's screen
// with their margins.
TEST_F(EditTempViewControllerTest, EachTurnSpansTheScreenWithTheSlider) {
    openEditor(1, "50");
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        window->layoutIfNeeded();
        const double width = window->bounds().width();
        const auto& slider = editor->tempValueSlider();
        // Without a target view the rectangle comes out in window coordinates, which makes it
        // comparable with the window's width.
        const gfx::Rect sliderRect = slider->convertRectToView(slider->bounds(), nullptr);
        EXPECT_EQ(sliderRect.minX(), 40);
        EXPECT_EQ(sliderRect.maxX(), width - 40);
        const auto& reading = editor->tempValueLabel();
        EXPECT_EQ(reading->convertRectToView(reading->bounds(), nullptr).width(), width);
    }
}

TEST_F(EditTempViewControllerTest, TheSliderRunsInTheUsersUnitFromTheSuggestion) {
    struct Case {
        const char* name;
        int unit;
        std::optional<std::string> suggested;
        double minimum, maximum, value;
        const char* readout;
    };
    // Suggestions are Fahrenheit whatever the unit: "50" gives (50 - 32) * 5/9 = 10 °C. Nothing,
    // text or a number too large counts as 0 °F, which is -17.78 °C and reads "-17", since the
    // readout cuts decimals off toward zero. For "140" the slider stops at its maximum of 130
    // while the readout still tells 140.
    const Case cases[] = {
        {"Celsius, nothing suggested", 0, std::nullopt, -22, 72, (0 - 32) * 0.5555555555555556, "-17 °C"},
        {"Celsius", 0, "50", -22, 72, 10, "10 °C"},
        {"Fahrenheit above the range", 1, "140", -40, 130, 130, "140 °F"},
        {"Fahrenheit, not a number", 1, "warm", -40, 130, 0, "0 °F"},
        // A nowcast's number that no whole number holds suggests nothing.
        {"Fahrenheit beyond any whole number", 1, "1e300", -40, 130, 0, "0 °F"},
        {"Celsius beyond any whole number", 0, "-3e9", -22, 72, (0 - 32) * 0.5555555555555556, "-17 °C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(c.unit, c.suggested);
        EXPECT_EQ(editor->tempValueSlider()->minimumValue(), c.minimum);
        EXPECT_EQ(editor->tempValueSlider()->maximumValue(), c.maximum);
        EXPECT_NEAR(editor->tempValueSlider()->value(), c.value, 1e-6);
        EXPECT_EQ(editor->tempValueLabel()->text(), c.readout);
        EXPECT_EQ(editor->title(), "Temperature");
        // openEditor() opens a composer of its own for each case, so this one has to be gone
        // first.
        root->dismissViewController(false);
        finishNowcasts();
    }
}

TEST_F(EditTempViewControllerTest, SaveStoresWholeDegreesFahrenheit) {
    // The readout is checked before saving; stored is in Fahrenheit, and row is the composer's
    // text afterwards, in the user's unit.
    struct Case {
        const char* name;
        int unit;
        std::optional<std::string> suggested;
        std::optional<double> moveTo;
        const char* readout;
        const char* stored;
        const char* row;
    };
    // Saving takes the slider's value, not the readout's, and cuts the Fahrenheit result to a
    // whole number: 20.6 °C is 69.08 °F, stored as 69, which the row turns back into 20.6 °C. -5.5
    // °C is 22.1 °F, stored as 22, so the row reads -5.6. An untouched 140 is saved as the
    // slider's 130.
    const Case cases[] = {
        {"Celsius 20.6", 0, "50", 20.6, "20 °C", "69", "20.6 °C"},
        {"Celsius below zero", 0, "50", -5.5, "-5 °C", "22", "-5.6 °C"},
        {"Fahrenheit kept at the end of the range", 1, "140", std::nullopt, "140 °F", "130", "130.0 °F"},
        {"Fahrenheit moved", 1, "60", 71.9, "71 °F", "71", "71.0 °F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(c.unit, c.suggested);
        if (c.moveTo) {
            moveSlider(*c.moveTo);
        }
        EXPECT_EQ(editor->tempValueLabel()->text(), c.readout);
        save();
        EXPECT_EQ(setting(Composer::kPendingTemperatureKey), c.stored);
        // The suggestion is overwritten too, so the editor would next open at the saved value.
        EXPECT_EQ(setting(Composer::kSuggestedTemperatureKey), c.stored);
        EXPECT_EQ(navigation->topViewController(), composer);
        EXPECT_EQ(composerRowText(0, 4), c.row);
        root->dismissViewController(false);
        finishNowcasts();
    }
}

// Leaving with the slider at 90 keeps the old suggestion of 60, and the row still offers to add a
// temperature.
TEST_F(EditTempViewControllerTest, TheBackButtonWritesNothing) {
    openEditor(1, "60");
    moveSlider(90);
    ASSERT_TRUE(ui::Driver(window).tapBackButton());
    advance(1);
    EXPECT_EQ(navigation->topViewController(), composer);
    EXPECT_EQ(setting(Composer::kPendingTemperatureKey), "");
    EXPECT_EQ(setting(Composer::kSuggestedTemperatureKey), "60");
    EXPECT_EQ(composerRowText(0, 4), "Add Temperature");
}

TEST_F(EditTempViewControllerTest, TheTemperatureAndSkyEditorsRender) {
    // 68 °F is exactly 20 °C, the readout looked for below.
    openEditor(0, "68");
    auto image = renderToPng("onsite-temperature-editor");
    ASSERT_TRUE(image);
    for (const char* text : {"Temperature", "TEMPERATURE", "20 °C", "Save"}) {
        EXPECT_TRUE(shows(text)) << text;
    }

    auto sky = EditSkyViewController::initWithNibName(std::string(), std::string());
    navigation->pushViewController(sky, false);
    window->layoutIfNeeded();
    image = renderToPng("onsite-sky-editor");
    ASSERT_TRUE(image);
    EXPECT_EQ(sky->title(), "Sky");
    EXPECT_TRUE(shows("Sky"));
}

} // namespace temperature_editor_test
