/*
 * Drives the activity picker the way a user does: it is pushed over a host screen, its wheel is
 * turned or its text field filled, and it is left again. The stored activity decides which row and
 * field show on opening, and leaving the screen writes the activity back and reloads the menu
 * once. The tests read the outcome from the stored setting, so they must leave the picker before
 * looking.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/server/KRAPI.h"
#include "Classes/settings/KRActivitySelectionViewController.h"
#include "Classes/settings/SettingsScreenTest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace activity_picker_test {

class KRActivitySelectionViewControllerTest : public velmora::test::SettingsScreenTest {
protected:
    // The picker pushed over a host screen, as the settings screen opens it.
    void open() {
        // The host below the picker gives the navigation something to go back to; a root screen
        // could not be popped.
        show(fnd::make<ui::ViewController>());
        picker = KRActivitySelectionViewController::initWithView();
        navigation->pushViewController(picker, false);
        window_->layoutIfNeeded();
    }
    void leave() {
        // The activity is stored as the picker goes away, so the transition has to be finished
        // before the setting is read.
        navigation->popViewController(false);
        finishTransition();
    }
    // Returns nothing when the key is absent, which is a different answer from a stored empty
    // text.
    static std::optional<std::string> storedActivity() {
        const auto value = KRAPI::sharedKRAPI()->settingsValueForKey("primaryActivity");
        return value ? fnd::textValue(*value) : std::nullopt;
    }
    long row() const { return picker->activityPickerView()->selectedRowInComponent(0); }
    bool fieldShown() const { return !picker->otherTextField()->isHidden(); }

    // Replaced by each open(); the checks use the picker opened last.
    std::shared_ptr<KRActivitySelectionViewController> picker;
};

// Turned either way, the explanation, the wheel and the free-text field
// span the screen as it is held, with their margins.
TEST_F(KRActivitySelectionViewControllerTest, EachTurnSpansTheScreenWithTheWheelAndField) {
    open();
    // The second pass turns back from landscape, so the layout has to follow a turn in both
    // directions.
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        window_->layoutIfNeeded();
        const double width = window_->bounds().width();
        const auto inWindow = [](const ui::View& view) {
            // Frames are relative to each view's parent; converted to the window they can be
            // compared with the screen's width.
            return view.convertRectToView(view.bounds(), nullptr);
        };
        // The wheel runs from edge to edge, while the text and the field stop 20 points short of
        // the right edge.
        EXPECT_EQ(inWindow(*picker->activityPickerView()).width(), width);
        EXPECT_EQ(inWindow(*picker->explainationText()).maxX(), width - 20);
        EXPECT_EQ(inWindow(*picker->otherTextField()).maxX(), width - 20);
    }
}

TEST_F(KRActivitySelectionViewControllerTest, TheStoredActivityChoosesTheRowAndLeavingStoresItAgain) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        long row;
        bool field;
        std::string fieldText;
        bool backHidden;
        std::string storedAfter;
    };
    // A stored text picks a row only when it matches exactly: "kite" is not "Kite", so it counts
    // as free text under "Other", row 4. The stored word "Other" picks the same row but leaves the
    // field hidden and empty. With nothing stored the first row is marked, the back button is
    // hidden, and leaving stores that row's "Windsurf".
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, 0, false, "", true, "Windsurf"},
        {"Sail", "Sail", 2, false, "", false, "Sail"},
        {"free text", "Surfing", 4, true, "Surfing", false, "Surfing"},
        {"case differs", "kite", 4, true, "kite", false, "kite"},
        {"the word Other", "Other", 4, false, "", false, "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            KRAPI::sharedKRAPI()->saveSettingsValue(*c.stored, "primaryActivity");
        } else {
            KRAPI::sharedKRAPI()->removeSettingsKey(std::string_view("primaryActivity"));
        }
        // The counter lives in the fixture, so it is zeroed to let each case expect exactly one
        // reload.
        menu->reloads = 0;
        open();
        EXPECT_EQ(picker->title(), "Primary Activity");
        EXPECT_EQ(picker->pickerViewNumberOfRowsInComponent(*picker->activityPickerView(), 0), 5);
        EXPECT_EQ(picker->activityPickerView()->titleTextForRow(4, 0), "Other");
        EXPECT_EQ(row(), c.row);
        EXPECT_EQ(fieldShown(), c.field);
        EXPECT_EQ(picker->otherTextField()->text(), c.fieldText);
        EXPECT_EQ(picker->navigationItem()->hidesBackButton(), c.backHidden);
        leave();
        EXPECT_EQ(storedActivity(), c.storedAfter);
        EXPECT_EQ(menu->reloads, 1);
    }
}

TEST_F(KRActivitySelectionViewControllerTest, OtherTakesTheTrimmedFreeTextAndAnotherRowHidesTheField) {
    KRAPI::sharedKRAPI()->removeSettingsKey(std::string_view("primaryActivity"));
    open();
    ASSERT_TRUE(ui::Driver(window_).pickRow(picker->activityPickerView(), 4, 0));
    EXPECT_TRUE(fieldShown());
    EXPECT_FALSE(picker->navigationItem()->hidesBackButton());
    // The field must have the focus before text can be typed into it.
    ASSERT_TRUE(ui::Driver(window_).tap(picker->otherTextField()));
    // Only the blank and the tab at the ends are trimmed; inner blanks, the ampersand and letters
    // outside ASCII have to come through unchanged.
    ASSERT_TRUE(ui::Driver(window_).typeText(" \tWing & Foil \u00e5\u00df\u00f8 "));
    EXPECT_FALSE(picker->textFieldShouldReturn(*picker->otherTextField()));
    leave();
    EXPECT_EQ(storedActivity(), "Wing & Foil \u00e5\u00df\u00f8");

    // Shown again: the field holds the text; turning to "Kite" hides it.
    open();
    // The stored text names none of the fixed rows, so the picker opens on "Other".
    EXPECT_EQ(row(), 4);
    EXPECT_EQ(picker->otherTextField()->text(), "Wing & Foil \u00e5\u00df\u00f8");
    ASSERT_TRUE(ui::Driver(window_).pickRow(picker->activityPickerView(), 1, 0));
    EXPECT_FALSE(fieldShown());
    leave();
    EXPECT_EQ(storedActivity(), "Kite");

    // "Other" with an empty field stores the empty text.
    open();
    // "Kite" was stored last, so the field starts out empty and the earlier free text does not
    // come back.
    ASSERT_TRUE(ui::Driver(window_).pickRow(picker->activityPickerView(), 4, 0));
    leave();
    // An empty text must really be stored: an absent key would compare unequal here.
    EXPECT_EQ(storedActivity(), "");
}

} // namespace activity_picker_test
