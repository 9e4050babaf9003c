#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/settings/KRSettingsWizardUnitsViewController.h"
#include "Classes/settings/KRSettingsWizardViewController.h"
#include "Classes/settings/SettingsScreenTest.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Service.h"

namespace settings_wizard_test {

// The order is shared with Case::stored in the first test: value i there is compared with key i
// here, so moving or adding a key means changing each case's vector as well.
constexpr const char* kWizardUnitKeys[] = {"units_distance", "units_wave_height", "units_wind_speed",
                                           "units_temperature"};

// Pins the device's locale for one case.
class ScopedLocale {
public:
    // The locale is global state, so the object has to be alive before the wizard is shown. The
    // destructor sets en_US rather than the locale it found, so two of these cannot be nested and
    // unwind correctly.
    explicit ScopedLocale(const char* identifier) { fnd::Locale::setCurrentForTests(identifier); }
    ~ScopedLocale() { fnd::Locale::setCurrentForTests("en_US"); }
    // A copy would put en_US back when it died, while the first object was still meant to hold its
    // locale.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
};

// The map screen as the application delegate sees it: a plain screen in the
// window to present from.
class WizardMapScreen : public MapSearchScreen {
public:
    // Holds the screen strongly, and both accessors answer from that one screen, so the view and
    // the controller handed out belong together.
    explicit WizardMapScreen(std::shared_ptr<ui::ViewController> screen) : screen_(std::move(screen)) {}
    std::shared_ptr<ui::View> mapView() override { return screen_->view(); }
    std::shared_ptr<ui::ViewController> viewController() override { return screen_; }

private:
    std::shared_ptr<ui::ViewController> screen_;
};

// The helpers below dereference the wizard member without a check, so showWizard or presentWizard
// has to run first. Showing again replaces the member, which lets one test walk through several
// wizards.
class KRSettingsWizardViewControllerTest : public velmora::test::SettingsScreenTest {
protected:
    void showWizard() {
        wizard = KRSettingsWizardViewController::init();
        show(wizard);
        // The reply with the default units has been handled once the queue is idle, so a caller
        // may read the settings and the summary straight away.
        ASSERT_TRUE(waitForIdleQueue());
    }
    // The wizard presented over a screen, as the application delegate does.
    void presentWizard() {
        host = fnd::make<ui::ViewController>();
        show(host);
        wizard = KRSettingsWizardViewController::init();
        // The wizard needs a navigation controller around it here, because the tests that use this
        // helper tap the "Done" button in its bar. The false turns the animation off.
        host->presentViewController(fnd::make<ui::NavigationController>(wizard), false);
        finishTransition();
        ASSERT_TRUE(waitForIdleQueue());
    }
    // Section 0 holds the units and section 1 the activities, in the order Windsurf, Kite, Sail,
    // Fish, Other. So tapActivity(1) picks Kite and tapActivity(4) picks "Other".
    bool tapActivity(long index) { return ui::Driver(window_).tapRow(wizard->tableView(), {1, index}); }
    // The "Other" row chosen again where its field leaves it free: at the
    // checkmark's end.
    bool tapOtherAgain() {
        const auto& table = wizard->tableView();
        // Converting to a null view gives window coordinates, which the driver's tap needs. For a
        // row that ends at x 320 the tap lands at x 308, halfway down the row.
        const gfx::Rect row = table->convertRectToView(table->rectForRowAtIndexPath({1, 4}), nullptr);
        return ui::Driver(window_).tapPoint({row.maxX() - 12, row.midY()});
    }
    // Gives one entry for each activity row, in row order. A row counts as ticked only if it has
    // an accessory view and that view is not hidden, so both ways of showing no mark read as
    // false.
    std::vector<bool> checkmarksShown() const {
        std::vector<bool> shown;
        for (const auto& row : wizard->activityCells()) {
            shown.push_back(row->accessoryView() && !row->accessoryView()->isHidden());
        }
        return shown;
    }
    // An absent key gives nullopt, which stays distinct from a stored empty string.
    static std::optional<std::string> storedActivity() {
        const auto value = KRAPI::sharedKRAPI()->settingsValueForKey("primaryActivity");
        return value ? fnd::textValue(*value) : std::nullopt;
    }
    // Null when what the driver finds is not a ui::AlertView, so the result can be tested directly
    // for the absence of an alert.
    std::shared_ptr<ui::AlertView> alert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }

    // Kept in the fixture so that a test can ask it after "Done" whether it still presents
    // something.
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<KRSettingsWizardViewController> wizard;
};

// The stored numbers are positions in each unit's list. For en_GB the server's 1, 0, 3, 0 reads as
// "mi", "mph" and "°C": distance 1, wind speed 3 and temperature 0. Wave height is stored but has
// no part in the summary.
TEST_F(KRSettingsWizardViewControllerTest, TheServerUnitsOfTheDevicesLocaleAreStoredAndSummarised) {
    struct Case {
        const char* locale;
        // The locale as the request carries it, in lower case and with a hyphen: de_DE goes out as
        // de-de.
        const char* code;
        bool transferFails;
        // distance, wave height, wind speed, temperature; none: not stored.
        std::vector<std::optional<int>> stored;
        std::string summary;
    };
    // The last case repeats en_US with a dropped connection. Nothing is stored then, and the
    // summary reads the same as for de_DE, where each index is 0, so a missing unit is shown as
    // the first in its list.
    const std::vector<Case> cases{
        {"de_DE", "de-de", false, {0, 0, 0, 0}, "km,   km/h,   \u00b0C"},
        {"en_US", "en-us", false, {1, 1, 3, 1}, "mi,   mph,   \u00b0F"},
        {"en_GB", "en-gb", false, {1, 0, 3, 0}, "mi,   mph,   \u00b0C"},
        {"en_US",
         "en-us",
         true,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         "km,   km/h,   \u00b0C"},
    };
    const std::string path = standin::Service::restPath("profile", "getDefaultSettings");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.transferFails ? " failing" : ""));
        // Without this the failing case would still find the 1, 0, 3, 0 stored by the en_GB case
        // before it.
        for (const char* key : kWizardUnitKeys) {
            KRAPI::userDefaults()->removeObjectForKey(key);
        }
        // A reply cached for the same locale would answer in place of the server.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        // The fault has to be in place before showWizard, since showing the wizard is what sends
        // the request.
        if (c.transferFails) {
            standin::Fault fault;
            fault.dropConnection = true;
            standin->server().injectFault(path, fault);
        }
        // Drops the requests of earlier cases, so that the last one recorded belongs to this
        // locale.
        standin->server().clearRecordedRequests();
        ScopedLocale locale(c.locale);
        showWizard();
        // showWizard has already waited for the queue, so the fault has done its work and must not
        // reach the next case.
        standin->server().clearFaults();

        if (!c.transferFails) {
            const auto sent = received("profile/getDefaultSettings");
            // Calling back() on an empty vector is undefined, so the test has to stop here if no
            // request arrived.
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back().queryValue("code"), c.code);
        }
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            SCOPED_TRACE(kWizardUnitKeys[i]);
            const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(kWizardUnitKeys[i]);
            // A missing key becomes nullopt, which equals the nullopt expected in the failing
            // case. A plain default of 0 would be mistaken for a stored first choice.
            EXPECT_EQ(value ? std::optional<int>(static_cast<int>(fnd::integerValue(*value))) : std::nullopt,
                      c.stored[i]);
        }
        EXPECT_EQ(wizard->currentUnits()->text(), c.summary);
        EXPECT_FALSE(wizard->activityInProgress());
    }
    // Pressure has no server default.
    EXPECT_FALSE(KRAPI::sharedKRAPI()->settingsValueForKey("units_pressure"));
}

// The default units arrive while the user is on the units page.
TEST_F(KRSettingsWizardViewControllerTest, ALateDefaultKeepsTheUnitsChosenMeanwhile) {
    for (const char* key : kWizardUnitKeys) {
        KRAPI::userDefaults()->removeObjectForKey(key);
    }
    // The one unit that has a value before the request goes out. Saving the same 0 again later is
    // then no change, while wind speed goes from absent to 1.
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "units_temperature");
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    // Holds back a single reply, which opens a gap between request and answer for the choices
    // below.
    standin->server().injectFault(standin::Service::restPath("profile", "getDefaultSettings"),
                                  standin::Fault{.held = true, .times = 1});
    ScopedLocale locale("en_US");
    // showWizard is not used here because it waits for an idle queue, and the reply is still being
    // held.
    wizard = KRSettingsWizardViewController::init();
    show(wizard);
    // Shows that the request has reached the server. Choices saved earlier than this would count
    // as made before the request and could be overwritten.
    ASSERT_TRUE(pumpUntil([&] { return standin->server().heldReplyCount() == 1; }));

    // Knots chosen; Celsius chosen again, as it stood.
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wind_speed");
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "units_temperature");
    standin->server().releaseHeldReplies();
    ASSERT_TRUE(waitForIdleQueue());

    const auto stored = [](const char* key) {
        // -1 stands for a missing key. It matches none of the values expected below, so an absent
        // unit fails the check instead of passing as 0.
        return fnd::integerValue(KRAPI::sharedKRAPI()->settingsValueForKey(key).value_or(-1));
    };
    EXPECT_EQ(stored("units_wind_speed"), 1) << "chosen after the request went out";
    EXPECT_EQ(stored("units_distance"), 1);
    EXPECT_EQ(stored("units_wave_height"), 1);
    EXPECT_EQ(stored("units_temperature"), 1) << "unchanged since the request, so the default";
    // The en_US default for wind speed is 3, "mph". The "kts" here comes from the 1 chosen
    // meanwhile, and the other two parts come from the defaults.
    EXPECT_EQ(wizard->currentUnits()->text(), "mi,   kts,   \u00b0F");
}

TEST_F(KRSettingsWizardViewControllerTest, TheWizardShowsItsCaptionUnitsAndActivitiesAndRendersToPng) {
    // 9 lies outside the wind speed list. It does not change after the request goes out, so the
    // en_US default of 3 replaces it and the summary checked below reads "mph".
    KRAPI::sharedKRAPI()->saveSettingsValue(9, "units_wind_speed");
    ScopedLocale locale("en_US");
    showWizard();
    EXPECT_EQ(wizard->title(), "Initial Setup");
    EXPECT_EQ(wizard->sections().at(0)->caption(), "   Units");
    EXPECT_EQ(wizard->sections().at(1)->caption(), "   Primary Activity");
    EXPECT_EQ(wizard->activityStringArray(),
              (std::vector<std::string>{"Windsurf", "Kite", "Sail", "Fish", "Other"}));
    // The parentheses matter: they ask for five false entries, one for each activity, and nothing
    // is ticked before a choice is made.
    EXPECT_EQ(checkmarksShown(), std::vector<bool>(5, false));
    ASSERT_TRUE(wizard->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(wizard->navigationItem()->rightBarButtonItem()->title(), "Done");

    ui::Driver driver(window_);
    for (const char* text : {"Choose your units and the sport you mainly do. You can change both later under "
                             "Setup & Help.",
                             "Units", "Windsurf", "Other", "mi,   mph,   \u00b0F"}) {
        SCOPED_TRACE(text);
        const auto shown = driver.findByText(text);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(driver.isVisible(*shown));
    }
    const auto png = std::filesystem::path(::testing::TempDir()) / "settings_wizard.png";
    ASSERT_TRUE(driver.saveScreenshot(png));
    const auto bytes = fnd::AtomicFile::read(png);
    ASSERT_TRUE(bytes);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence three characters
    // from position 1.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");

    // An index outside its list keeps the summary as it stood.
    KRAPI::sharedKRAPI()->saveSettingsValue(9, "units_distance");
    EXPECT_FALSE(KRSettingsWizardViewController::unitsSummary());
    // Called directly to make the wizard read its settings again, as it would on coming back from
    // the units page.
    wizard->viewWillAppear(false);
    EXPECT_EQ(wizard->currentUnits()->text(), "mi,   mph,   \u00b0F");
}

TEST_F(KRSettingsWizardViewControllerTest, ActivitiesAreStoredAtOnceAndOtherTakesTheConfirmedFreeText) {
    // The test follows two things that can differ: the tick, which moves on each tap, and the
    // stored activity, which for "Other" waits for return. Each step starts from the state the
    // step before it left.
    showWizard();
    ASSERT_TRUE(tapActivity(1));
    EXPECT_EQ(storedActivity(), "Kite");
    EXPECT_EQ(checkmarksShown(), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_FALSE(wizard->other());

    // "Other" shows a field and stores nothing until return.
    const gfx::Rect tableFrame = wizard->tableView()->frame();
    ASSERT_TRUE(tapActivity(4));
    EXPECT_EQ(checkmarksShown(), (std::vector<bool>{false, false, false, false, true}));
    // The copied pointer keeps the first field alive after the wizard has moved on to another. Its
    // hidden state can then be checked, and the new field cannot turn up at the same address.
    const auto first = wizard->other();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isEditing());
    EXPECT_EQ(first->placeholder(), "Other");
    EXPECT_TRUE(wizard->activityCells()[4]->label()->isHidden());
    // The tick is already on row 4 while the setting still names row 1.
    EXPECT_EQ(storedActivity(), "Kite");
    ui::Driver driver(window_);
    // The line break at the end acts as the return key and confirms the word.
    ASSERT_TRUE(driver.typeText("Surfing\n"));
    // Gives the keyboard time to leave and the table time to settle before the frames are
    // compared.
    advance(0.3);
    EXPECT_EQ(storedActivity(), "Surfing");
    EXPECT_EQ(wizard->savedOther(), "Surfing");
    EXPECT_EQ(wizard->tableView()->frame(), tableFrame) << "the table stands where it stood";

    // Chosen again: a new field holding the confirmed text; the old one hides.
    ASSERT_TRUE(tapOtherAgain());
    const auto second = wizard->other();
    ASSERT_NE(second, first);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(second->text(), "Surfing");
    // "Surfing" has seven letters, so the field is empty when return is pressed.
    ASSERT_TRUE(driver.deleteBackward(7));
    ASSERT_TRUE(driver.pressReturn());
    // Confirming nothing stores the row's own title, so the setting is never left empty by this
    // route.
    EXPECT_EQ(storedActivity(), "Other") << "an empty field";

    // Typed but not confirmed: another row wins and the text is dropped.
    ASSERT_TRUE(tapActivity(4));
    ASSERT_TRUE(driver.typeText("Foil"));
    ASSERT_TRUE(tapActivity(2));
    advance(0.3);
    EXPECT_EQ(storedActivity(), "Sail");
    // Empty because the last confirmed text was empty. Had "Foil" been kept without return, it
    // would show up here.
    EXPECT_EQ(wizard->savedOther(), "");
    EXPECT_EQ(checkmarksShown(), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(wizard->tableView()->frame(), tableFrame);
}

// The keyboard takes room at the table's foot: the rows scroll within the
// table instead of the table rising over the caption.
TEST_F(KRSettingsWizardViewControllerTest,
       EditingOtherKeepsTheRowsBelowTheCaptionAndTheFieldAboveTheKeyboard) {
    showWizard();
    const auto& table = wizard->tableView();
    // Frame and inset are taken before the field opens. They are the resting values that the table
    // has to come back to after the edit.
    const gfx::Rect tableFrame = table->frame();
    const gfx::EdgeInsets inset = table->contentInset();
    // A null target means window coordinates, so the caption, the field and the keyboard can be
    // compared although they sit in different parents.
    const double captionBottom =
        wizard->captionLabel()->convertRectToView(wizard->captionLabel()->bounds(), nullptr).maxY();

    ASSERT_TRUE(tapActivity(4));
    advance(0.5);
    const auto field = wizard->other();
    ASSERT_TRUE(field);
    // The frame is relative to the table's parent and would not change if the parent itself were
    // moved up. The next check, in window coordinates, covers that case.
    EXPECT_EQ(table->frame(), tableFrame);
    EXPECT_GE(table->convertRectToView(table->bounds(), nullptr).minY(), captionBottom);
    const gfx::Rect fieldOnScreen = field->convertRectToView(field->bounds(), nullptr);
    EXPECT_LE(fieldOnScreen.maxY(), ui::Keyboard::frame().minY()) << "the field shows above the keyboard";
    EXPECT_GE(fieldOnScreen.minY(), captionBottom) << "and below the caption";

    ASSERT_TRUE(ui::Driver(window_).typeText("Surfing\n"));
    advance(0.5);
    EXPECT_EQ(table->frame(), tableFrame);
    // An inset left larger than before would let the rows scroll past their end with no keyboard
    // there to need the room.
    EXPECT_EQ(table->contentInset(), inset);
    EXPECT_LE(table->contentOffset().y, table->maximumContentOffset().y) << "no room left for a keyboard";
}

// Opened either way up and turned the other way, the units summary keeps
// its place before the disclosure mark at the row's right end instead of
// the place it had in an upright row.
TEST_F(KRSettingsWizardViewControllerTest, TheUnitsSummaryKeepsToTheRowsRightEndEitherWayUp) {
    // The orientation is global, and a failed ASSERT returns from the test early. The guard puts
    // it back on each way out, so the next test does not start sideways.
    const fnd::ScopeGuard restore(
        [] { fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait); });
    for (const bool openedSideways : {false, true}) {
        SCOPED_TRACE(openedSideways ? "opened sideways" : "opened upright");
        const auto opened =
            openedSideways ? fnd::InterfaceOrientation::LandscapeLeft : fnd::InterfaceOrientation::Portrait;
        const auto turned =
            openedSideways ? fnd::InterfaceOrientation::Portrait : fnd::InterfaceOrientation::LandscapeLeft;
        // Set before the wizard is made, so that its rows are first laid out for this orientation
        // and not turned into it.
        fnd::Device::setStatusBarOrientation(opened);
        showWizard();
        // Checks the opening position, the turn away from it and the turn back, since a summary
        // placed correctly once could still drift on the return.
        for (const auto orientation : {opened, turned, opened}) {
            SCOPED_TRACE(fnd::Device::isLandscape(orientation) ? "sideways" : "upright");
            ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
            // Finishes any layout still pending after the turn, so that the rectangles read below
            // are the final ones.
            window_->layoutIfNeeded();
            const auto& row = wizard->unitsCell();
            const auto& summary = wizard->currentUnits();
            const gfx::Rect rowRect = row->convertRectToView(row->bounds(), nullptr);
            const gfx::Rect summaryRect = summary->convertRectToView(summary->bounds(), nullptr);
            // The gap is measured from the right end, so it must be 45 whatever the row's width:
            // in a row that ends at 320 the summary ends at 275.
            EXPECT_DOUBLE_EQ(rowRect.maxX() - summaryRect.maxX(), 45) << summaryRect << " in " << rowRect;
            const ui::Driver driver(window_);
            EXPECT_TRUE(driver.checkLayout().empty()) << ui::LayoutCheck::describe(driver.checkLayout());
        }
    }
}

// On a tablet held sideways, opened so or turned there, the keyboard covers
// the "Other" row: the table rises into the caption's band, which gives way
// while the word is typed, so that the field rests above the keyboard with
// every row, the units' among them, still in view. The field takes the
// row's width, a long word shows whole once confirmed, and the table and
// caption come back to their places.
TEST_F(KRSettingsWizardViewControllerTest,
       SidewaysEditingOtherKeepsEveryRowInViewAndTheFieldAboveTheKeyboard) {
    // The idiom is set before the wizard is created, so the screen is built as a tablet's from the
    // start.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    // Both idiom and orientation are global and have to go back even when an ASSERT leaves the
    // test early.
    const fnd::ScopeGuard restore([] {
        fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
        fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    });
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned sideways" : "opened sideways");
        fnd::Device::setStatusBarOrientation(turned ? fnd::InterfaceOrientation::Portrait
                                                    : fnd::InterfaceOrientation::LandscapeLeft);
        showWizard();
        if (turned) {
            ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
        }
        ui::Driver driver(window_);
        window_->layoutIfNeeded();
        const auto& table = wizard->tableView();
        // Read after the turn, because the table has to return to its sideways place and not to
        // the upright one it may have opened with.
        const gfx::Rect restingFrame = table->frame();
        EXPECT_EQ(table->convertRectToView(table->bounds(), nullptr).maxY(), window_->bounds().maxY())
            << "the table reaches the foot of the screen as it is held";

        ASSERT_TRUE(tapActivity(4));
        advance(0.5);
        window_->layoutIfNeeded();
        const auto field = wizard->other();
        ASSERT_TRUE(field);
        EXPECT_LE(field->convertRectToView(field->bounds(), nullptr).maxY(), ui::Keyboard::frame().minY())
            << "the field shows above the keyboard";
        const gfx::Rect unitsRow = driver.visibleRect(*wizard->unitsCell());
        // The visible part is as tall as the row only when nothing cuts into it. A row 44 high
        // with 10 scrolled away would give 34 and fail.
        EXPECT_EQ(unitsRow.height(), wizard->unitsCell()->bounds().height()) << "the units row shows whole";
        EXPECT_FALSE(driver.isVisible(*wizard->captionLabel())) << "the caption gives way";
        EXPECT_TRUE(driver.checkLayout().empty()) << ui::LayoutCheck::describe(driver.checkLayout());

        ASSERT_TRUE(driver.typeText("Stand-up paddle boarding\n"));
        advance(0.5);
        EXPECT_EQ(table->frame(), restingFrame);
        EXPECT_TRUE(driver.isVisible(*wizard->captionLabel()));
        EXPECT_TRUE(driver.checkLayout().empty()) << ui::LayoutCheck::describe(driver.checkLayout());
        if (turned) {
            // Turns the application itself back. The guard only sets the values held by Device.
            ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::Portrait));
        }
    }
}

TEST_F(KRSettingsWizardViewControllerTest, DoneClosesOnlyOnceAnActivityIsStoredAndTheMenuFollows) {
    // The wizard stays presented through both refused attempts and the final accepted one, so the
    // test also shows that a refusal leaves it usable.
    presentWizard();
    for (const std::optional<std::string>& stored :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(stored ? "empty" : "absent");
        // An optional holding an empty string still tests true. The first pass therefore writes
        // nothing and relies on no activity being stored yet, and only the second saves "".
        if (stored) {
            KRAPI::sharedKRAPI()->saveSettingsValue(*stored, "primaryActivity");
        }
        ASSERT_TRUE(ui::Driver(window_).tapBarButton("Done"));
        const auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title(), "Primary Activity");
        EXPECT_EQ(shown->message(), "Do you primarily:");
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        // The alert alone proves little: the wizard must still be up after it is dismissed, and
        // the menu must not have been reloaded.
        EXPECT_TRUE(navigation->presentedViewController());
        EXPECT_EQ(menu->reloads, 0);
    }
    ASSERT_TRUE(tapActivity(3));
    ASSERT_TRUE(ui::Driver(window_).tapBarButton("Done"));
    // Lets the wizard finish closing before its absence is checked.
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(storedActivity(), "Fish");
    // Exactly one reload: the two refused attempts add none.
    EXPECT_EQ(menu->reloads, 1);
}

// A word typed under "Other" shows ticked: "Done" takes it, without the
// return key, whatever was chosen before it.
TEST_F(KRSettingsWizardViewControllerTest, DoneTakesTheWordTypedUnderOtherBeforeReturn) {
    // -1 means that no row is tapped before "Other". With 1, Kite is already stored, and the typed
    // word has to replace it.
    for (const long chosenBefore : {-1L, 1L}) {
        SCOPED_TRACE(chosenBefore);
        // The first pass leaves "Foil" stored. Without the removal the second could close on that
        // old value and prove nothing.
        KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
        presentWizard();
        if (chosenBefore >= 0) {
            ASSERT_TRUE(tapActivity(chosenBefore));
        }
        ASSERT_TRUE(tapActivity(4));
        // No line break here, so the word is still unconfirmed when "Done" is tapped.
        ASSERT_TRUE(ui::Driver(window_).typeText("Foil"));
        ASSERT_TRUE(ui::Driver(window_).tapBarButton("Done"));
        advance(1);
        EXPECT_FALSE(alert());
        EXPECT_FALSE(host->presentedViewController());
        EXPECT_EQ(storedActivity(), "Foil");
    }
}

TEST_F(KRSettingsWizardViewControllerTest, AFreshInstallGetsTheWizardOverTheMapAfterItsToken) {
    // The missing activity is what makes the installation look new.
    KRAPI::userDefaults()->removeObjectForKey("primaryActivity");
    host = fnd::make<ui::ViewController>();
    show(host);
    // Must come before the token request, since the application delegate presents the wizard from
    // this map screen once the token is there.
    app->setMapSearchViewController(std::make_shared<WizardMapScreen>(host));
    KRAPI::sharedKRAPI()->sessionGetTokenDelegate(app);
    // The token arrives through the queue, so the test polls until something has been presented.
    ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(navigation->presentedViewController()); }));
    const auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRSettingsWizardViewController>(presented->topViewController()));
    // The factory has to give the same type of screen for this kind as the one presented over the
    // map.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRSettingsWizardViewController>(
        AccountScreens::make(AccountScreens::Kind::SettingsWizard)));
}

TEST_F(KRSettingsWizardViewControllerTest, ASignOutEndingOnTheWizardFetchesANewToken) {
    showWizard();
    // Any token request recorded while the wizard was being shown would satisfy the wait below at
    // once.
    standin->server().clearRecordedRequests();
    // Called through the delegate interface, the way the session code reports a finished sign-out.
    static_cast<KestalAPISessionPurgeTokenDelegate&>(*wizard).sessionPurgeTokenSucceeded();
    ASSERT_TRUE(pumpUntil([&] { return !received("session/getToken").empty(); }));
    // Lets the reply be handled before the fixture is taken down.
    ASSERT_TRUE(waitForIdleQueue());
}

} // namespace settings_wizard_test
