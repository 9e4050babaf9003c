/*
 * Drives the settings screen the way a user would and checks what ends up on it and in the stored
 * settings. show() puts a form into a SettingsViewController, wraps it in a navigation controller
 * and displays it in a window; the tests then tap rows or call the controller directly. Stored
 * choices are restored while the screen loads, so a test that needs one has to store it before
 * show(). Where writing matters, the settings file is read again through a second SettingsSuite,
 * because the first one could answer from memory.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/AnemometerSDK/SettingsViewBuilder.h"
#include "Classes/AnemometerSDK/SettingsViewController.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/ChoiceListViewController.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/RadioElement.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/kit/SwitchElement.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace {

class SettingsViewControllerTest : public velmora::test::UiTest {
protected:
    // Every appearance notes a screen view: each test starts without any
    // and leaves none behind.
    void SetUp() override {
        UiTest::SetUp();
        kit::Analytics::shared().resetForTests();
    }
    void TearDown() override {
        kit::Analytics::shared().resetForTests();
        UiTest::TearDown();
    }

    // Shows the screen over `root` (the builder's form unless given).
    void show(std::shared_ptr<kit::FormRoot> root = nullptr) {
        // Only a missing form is replaced by the builder's, which lets a test add rows of its own
        // beforehand.
        root_ = root ? std::move(root) : SettingsViewBuilder::create();
        controller_ = SettingsViewController::initWithNibName();
        // The form has to be in place before the window shows the controller, since loading the
        // screen is what selects the stored choices in it.
        controller_->setRoot(root_);
        navigation_ = fnd::make<ui::NavigationController>(controller_);
        // Shown on purpose, so that the styling test can see the controller hide it.
        navigation_->setToolbarHidden(false);
        window_ = showWindow(navigation_);
        // Lets the appearance finish before a test looks at the screen.
        advance(1);
    }

    // Searches the form kept by show(), so it can be used only after that call.
    std::shared_ptr<kit::RadioElement> choice(const std::string& key) {
        return root_->elementWithKey<kit::RadioElement>(key);
    }

    // The same suite the controller reads and writes. It does not depend on the screen and can be
    // filled before show().
    static std::shared_ptr<fnd::SettingsSuite> settings() { return KRAPI::userDefaults(); }

    // Tests rely on finding no stored choice at the start, so every one gets a temporary home of
    // its own.
    velmora::test::TempHome home_;
    std::shared_ptr<kit::FormRoot> root_;
    std::shared_ptr<SettingsViewController> controller_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::Window> window_;
    ui::Driver driver_;
};

// What is stored is the position in the list and not the text: "60s" is the eighth period, so 7 is
// written. Each pick goes through the list screen that the row opens.
TEST_F(SettingsViewControllerTest, EachChoiceMadeOnTheScreenIsStoredAtOnce) {
    show();
    struct Case {
        const char* key;
        const char* title;
        const char* item;
        std::int64_t index;
    };
    const std::vector<Case> cases{
        {"sensor_speed_settings_key", "Speed Units", "Knots", 1},
        {"sensor_direction_settings_key", "Direction Display", "Degrees", 1},
        {"sensor_declination_settings_key", "Magnetic Declination", "Magnetic North", 0},
        {"sensor_period_settings_key", "Maximum Sample Period", "60s", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(driver_.tapText(c.title));
        advance(1);
        // Tapping the row must have pushed the list; otherwise the next tap would look for the
        // item on the wrong screen.
        ASSERT_TRUE(
            std::dynamic_pointer_cast<kit::ChoiceListViewController>(navigation_->topViewController()));
        ASSERT_TRUE(driver_.tapText(c.item));
        advance(1);
        // Choosing an item returns to the settings by itself, with no tap on a back button.
        EXPECT_EQ(navigation_->topViewController(), controller_);
        EXPECT_EQ(settings()->objectForKey(c.key), fnd::Value(c.index));
        EXPECT_TRUE(driver_.findByText(c.item));
    }
    // On disk, not only in memory.
    fnd::SettingsSuite reread(settings()->filePath());
    for (const auto& c : cases) {
        EXPECT_EQ(reread.integerForKey(c.key), c.index) << c.key;
    }
}

// Index 2 selects the third speed unit. The stored 0 for the period matters as well: it has to
// select "3s" and must not be taken for a missing value, which would leave "30s".
TEST_F(SettingsViewControllerTest, TheStoredChoicesAreSelectedWhenTheScreenLoads) {
    settings()->setObject("sensor_speed_settings_key", 2);
    settings()->setObject("sensor_period_settings_key", 0);
    show();
    EXPECT_EQ(choice("sensor_speed_settings_key")->selectedItem(), "Kilometers per hour");
    EXPECT_EQ(choice("sensor_period_settings_key")->selectedItem(), "3s");
    EXPECT_EQ(choice("sensor_declination_settings_key")->selectedItem(), "True North") << "nothing stored";
    EXPECT_EQ(choice("sensor_direction_settings_key")->selectedItem(), "Text");
    EXPECT_TRUE(driver_.findByText("Kilometers per hour"));
    // Loading only reads. If it wrote the defaults back, a choice nobody made would look like one
    // the user had made.
    EXPECT_FALSE(settings()->objectForKey("sensor_declination_settings_key")) << "restoring stores nothing";
}

// A stored 0 is a value and not a gap, so the sort order must stay 0 after the call. The defaults
// match the form: declination 1 is "True North" and period 5 is "30s".
TEST_F(SettingsViewControllerTest, DefaultsAreWrittenOnlyForAbsentSettings) {
    settings()->setObject("sensor_speed_settings_key", 3);
    settings()->setObject("sensor_history_sort_order_key", 0);
    show();
    controller_->setDefaultsForUndefinedSettings();
    fnd::SettingsSuite reread(settings()->filePath());
    const std::vector<std::pair<const char*, std::int64_t>> expected{
        {"sensor_speed_settings_key", 3},       {"sensor_direction_settings_key", 0},
        {"sensor_declination_settings_key", 1}, {"sensor_period_settings_key", 5},
        {"sensor_history_sort_field_key", 0},   {"sensor_history_sort_order_key", 0},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(reread.objectForKey(key), fnd::Value(value)) << key;
    }
    // The primary activity gets no default, so it stays absent until something stores one.
    EXPECT_FALSE(reread.objectForKey("sensor_primary_activity_key"));
}

// Covers what the controller adds when it appears: title, hidden toolbar, white tint, one
// analytics hit, and the fonts and arrow of a choice row.
TEST_F(SettingsViewControllerTest, TheScreenIsStyledTitledAndCounted) {
    show();

    EXPECT_EQ(controller_->title(), "Settings");
    EXPECT_TRUE(navigation_->isToolbarHidden());
    EXPECT_EQ(navigation_->navigationBar()->tintColor(), gfx::Color::whiteColor());
    // The controller styles its own form; the cast is there to compare pointers of the same
    // interface type.
    EXPECT_EQ(controller_->styleProvider(), std::dynamic_pointer_cast<kit::FormStyleProvider>(controller_));
    EXPECT_EQ(controller_->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::All);
    // 30 is 2 + 4 + 8 + 16, so the four bits above the lowest one are set.
    EXPECT_EQ(static_cast<unsigned>(controller_->supportedInterfaceOrientations()), 30u);
    const auto hits = kit::Analytics::shared().pendingHits();
    // show() makes the screen appear once and SetUp cleared earlier hits, so exactly one is
    // expected. The check also guards the index below.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].type, kit::AnalyticsHitType::ScreenView);
    EXPECT_EQ(hits[0].screenName, "/velmora/onsite_reports/settings");

    const auto cell = controller_->cellForElement(*choice("sensor_speed_settings_key"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(cell->textLabel()->font().name(), "ProximaNova-Bold");
    EXPECT_EQ(cell->detailTextLabel()->font().name(), "ProximaNova-Light");
    // The cast gives null if the accessory is some other kind of view, so this also checks that
    // the arrow is an image view.
    const auto arrow = std::dynamic_pointer_cast<ui::ImageView>(cell->accessoryView());
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->image()) << "navright";
}

// The menu belongs to an enclosing container that the controller looks up. Without one, showMenu
// must do nothing and must not fail.
TEST_F(SettingsViewControllerTest, TheMenuButtonTogglesTheContainersLeftMenu) {
    show();
    EXPECT_FALSE(controller_->menuContainerViewController());
    controller_->showMenu(); // outside a container: nothing to toggle

    auto menu = fnd::make<ui::ViewController>();
    // The navigation controller already on screen becomes the centre of the container, so the same
    // settings controller now finds it.
    auto container = kit::SideMenuContainer::containerWithCenterViewController(navigation_, menu, nullptr);
    window_ = showWindow(container);
    EXPECT_EQ(controller_->menuContainerViewController(), container);
    controller_->showMenu();
    // The menu state is read only after time has passed, once for opening and once for closing.
    advance(1);
    EXPECT_EQ(container->menuState(), kit::SideMenuState::LeftMenuOpen);
    controller_->showMenu();
    advance(1);
    EXPECT_EQ(container->menuState(), kit::SideMenuState::Closed);
}

// The rows the screen serves beyond the builder's form: an activity choice,
// an entry for another activity and a privacy switch.
TEST_F(SettingsViewControllerTest, ActivityEntryAndPrivacyRowsAreServedWhenAFormCarriesThem) {
    // Index 4 is "Other" in the list below. It is stored before show() so that the restore selects
    // it.
    settings()->setObject("sensor_primary_activity_key", 4);
    auto root = SettingsViewBuilder::create();
    const auto section = root->sectionWithKey("section1");
    auto activity = fnd::make<kit::RadioElement>(
        std::vector<std::string>{"Windsurf", "Kite", "Sail", "Fish", "Other"}, 0, "Primary Activity");
    activity->setKey("sensor_primary_activity_key");
    section->addElement(activity);
    auto other = fnd::make<kit::EntryElement>("Other Activity", "", "Activity");
    other->setKey("sensor_other_primary_activity_key");
    // Starts hidden, so that finding it visible later proves that the controller revealed it.
    other->setHidden(true);
    section->addElement(other);
    auto privacy = fnd::make<kit::SwitchElement>("Private", false);
    privacy->setKey("sensor_privacy_value_key");
    section->addElement(privacy);

    show(root);
    // The delegate can be set only now, because show() is what creates the controller.
    other->setDelegate(std::dynamic_pointer_cast<kit::EntryElementDelegate>(controller_));
    // The callback lives in an element of the form, so a shared pointer here would make the form
    // keep the controller alive. The weak one is locked for each call and the change is ignored
    // once the controller is gone.
    std::weak_ptr<SettingsViewController> screen = controller_;
    privacy->setOnValueChanged([screen](kit::SwitchElement& element) {
        if (auto controller = screen.lock()) {
            controller->handlePrivacyOptionAction(element);
        }
    });
    // The delegate and the handler were attached after the screen was shown, so the rows are
    // reloaded and laid out before their cells are asked for.
    controller_->reloadData();
    window_->layoutIfNeeded();

    EXPECT_EQ(activity->selectedItem(), "Other");
    EXPECT_FALSE(other->isHidden()) << "the entry for another activity shows with \"Other\"";
    const auto otherCell = controller_->cellForElement(*other);
    const auto privacyCell = controller_->cellForElement(*privacy);
    ASSERT_TRUE(otherCell && privacyCell);
    // An entry row must not get the arrow that choice rows carry.
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(otherCell->accessoryView()));
    EXPECT_TRUE(privacyCell->switchControl()) << "the switch keeps its place";

    const auto path = root->indexPathOfElement(*other);
    ASSERT_TRUE(path);
    // The row has to be tapped first, so that the typed text has a field to go to.
    ASSERT_TRUE(driver_.tapRow(controller_->tableView(), *path));
    ASSERT_TRUE(driver_.typeText("Surf"));
    EXPECT_EQ(settings()->stringForKey("sensor_other_primary_activity_key"), "Surf");
    // While "Other" is selected the typed text is stored twice: under the entry's own key and as
    // the value of the primary activity.
    EXPECT_EQ(settings()->stringForKey("sensor_primary_activity_value_key"), "Surf");

    ASSERT_TRUE(driver_.setSwitch(controller_->cellForElement(*privacy)->switchControl(), true));
    fnd::SettingsSuite reread(settings()->filePath());
    // The switch is stored as a boolean, not as 0 or 1 like the indexes of the choices.
    EXPECT_EQ(reread.objectForKey("sensor_privacy_value_key"), fnd::Value(true));
    EXPECT_EQ(reread.stringForKey("sensor_primary_activity_value_key"), "Surf");
}

} // namespace
