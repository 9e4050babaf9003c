/*
 * Exercises the prompt that offers to save a customised map under a name. The fixture shows the
 * map, moves it and makes a prompt whose callback counts the answers. A test shows the prompt,
 * types into its alert, presses a button and runs the main loop, then compares the callback count
 * or the application's list of local maps. That list grows from pass to pass within a test, so the
 * tests look at its growth or its last entry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/Container.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuSavePrompt.h"
#include "Classes/shell/SideMenuTestSupport.h"
#include "Classes/shell/SideMenuViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/maps/MapView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"

namespace {

// The prompt over the observation map, the map moved away from where its
// view was loaded.
class SideMenuSavePromptTest : public velmora::test::SideMenuTest {
protected:
    void SetUp() override {
        SideMenuTest::SetUp();
        app_->userDefaults()->setObject(SideMenuViewController::kActiveMenuIdKey, fnd::Value(8));
        showContainer();
        // The map is moved after it was loaded, so a saved place that matches these coordinates
        // must come from where the map stands and not from where it began.
        screen_->map()->setCenterCoordinate({36.0143, -5.6044}, 10.0, false);
        fnd::MainLoop::main().runPending();
        prompt_ = SideMenuSavePrompt::make([this] { ++answers_; });
    }
    void TearDown() override {
        // The visible panel belongs to the shared application. One left over from an assertion
        // that ended the test early is closed here, while the prompt that answers for it still
        // exists.
        if (const auto panel = ui::Application::shared().visibleAlertPanel()) {
            panel->dismissWithClickedButtonIndex(0, false);
        }
        prompt_.reset();
        SideMenuTest::TearDown();
    }
    // Gives the alert on show if it is the save prompt. No panel, a panel of another type and an
    // alert with another tag all give null.
    static std::shared_ptr<ui::AlertView> shownPrompt() {
        const auto alert =
            std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().visibleAlertPanel());
        return alert && alert->tag() == SideMenuSavePrompt::kSavePromptTag ? alert : nullptr;
    }

    std::shared_ptr<SideMenuSavePrompt> prompt_;
    int answers_ = 0;
};

TEST_F(SideMenuSavePromptTest, SaveKeepsTheTypedNameAndThePlaceDiscardKeepsNothingBothCarryOn) {
    struct Case {
        const char* name;
        long button;
        bool saved;
    };
    // Button 0 discards and the save button saves. Both must call the callback once, since the
    // navigation waiting behind the prompt goes on either way.
    const Case cases[] = {{"discard", 0, false}, {"save", SideMenuSavePrompt::kSaveButtonIndex, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers_ = 0;
        // The list is compared with its size before the prompt: discarding adds 0 and saving adds
        // 1.
        const auto savedBefore = app_->localContainers().size();
        prompt_->show();
        const auto alert = shownPrompt();
        ASSERT_TRUE(alert && alert->textFieldAtIndex(0));
        EXPECT_EQ(alert->title(), "Map Name");
        // The next free name the application offers for a new map.
        EXPECT_EQ(alert->textFieldAtIndex(0)->placeholder().rfind("Map ", 0), 0u)
            << alert->textFieldAtIndex(0)->placeholder();
        // The name is typed in the discard case too, which shows that a typed name alone saves
        // nothing.
        alert->textFieldAtIndex(0)->setText("Strait");
        alert->pressButton(c.button);
        fnd::MainLoop::main().runPending();

        EXPECT_EQ(answers_, 1);
        // Asserted and not just expected, because back() below needs the list to have an entry.
        ASSERT_EQ(app_->localContainers().size(), savedBefore + (c.saved ? 1 : 0));
        if (c.saved) {
            const auto saved = app_->localContainers().back();
            ASSERT_TRUE(saved && saved->options());
            EXPECT_EQ(saved->name(), std::optional<std::string>("Strait"));
            EXPECT_NEAR(saved->options()->lat(), 36.0143, 1e-3);
            EXPECT_NEAR(saved->options()->lon(), -5.6044, 1e-3);
            // SetUp gave the map view a zoom of 10.0, while the level stored is 11, so a saved map
            // must not be filled with the map view's own number.
            EXPECT_EQ(saved->options()->zoom(), 11) << "the screen's level, as the map's own star saves it";
        }
    }
}

// What the keyboard types is the whole name: the offered name is no prefix
// of it, and blanks at its ends go.
TEST_F(SideMenuSavePromptTest, TheTypedNameReplacesTheOfferedOneWithoutTheBlanksAtItsEnds) {
    // An empty saved value means that the offered name is expected in its place.
    struct Case {
        const char* name;
        std::string typed;
        std::optional<std::string> saved;
    };
    const Case cases[] = {
        {"a name typed with blanks around it", "  My very long name  ", "My very long name"},
        {"blanks within stay", "Cove  North", "Cove  North"},
        {"nothing typed", "", std::nullopt},
        {"only blanks", "   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt_->show();
        const auto alert = shownPrompt();
        ASSERT_TRUE(alert && alert->textFieldAtIndex(0));
        const auto field = alert->textFieldAtIndex(0);
        // Read before the button is pressed, as it is the name the map must get when nothing but
        // blanks was typed.
        const std::string offered = field->placeholder();
        // The offered name is just the placeholder. Were it real text, the characters inserted
        // below would be added to it.
        EXPECT_EQ(field->text(), "");
        // The characters go in one by one as from a keyboard, whereas setText would replace
        // whatever the field held and hide an offered name left in front.
        for (const char character : c.typed) {
            field->insertText(std::string(1, character));
        }
        alert->pressButton(SideMenuSavePrompt::kSaveButtonIndex);
        fnd::MainLoop::main().runPending();

        ASSERT_FALSE(app_->localContainers().empty());
        // The first row loses its two blanks at either end, and the second keeps both blanks
        // between its words. The last two rows leave nothing after trimming and fall back to the
        // offered name.
        EXPECT_EQ(app_->localContainers().back()->name(), c.saved.value_or(offered));
    }
}

TEST_F(SideMenuSavePromptTest, AnotherAlertsAnswerIsNotTakenForTheMapsName) {
    // This alert has the prompt as its delegate but not the prompt's tag. Its answer is handed
    // over directly with the save button's index, so the tag is what has to tell the two alerts
    // apart.
    auto other = fnd::make<ui::AlertView>("Other", "", std::weak_ptr<ui::AlertViewDelegate>(prompt_),
                                          "Cancel", std::vector<std::string>{"OK"});
    const auto savedBefore = app_->localContainers().size();
    prompt_->alertViewClickedButtonAtIndex(*other, SideMenuSavePrompt::kSaveButtonIndex);
    EXPECT_EQ(answers_, 0);
    EXPECT_EQ(app_->localContainers().size(), savedBefore);
}

} // namespace
