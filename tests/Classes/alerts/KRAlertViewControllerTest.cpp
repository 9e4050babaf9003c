#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AlertScreenTestSupport.h"
#include "Classes/alerts/KRActiveAlertsViewController.h"
#include "Classes/alerts/KRAlertTableCell.h"
#include "Classes/alerts/KRAlertViewController.h"
#include "Classes/alerts/KRWindroseTableCell.h"
#include "Classes/alerts/KRWindroseView.h"
#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRSwitchTableCell.h"
#include "Classes/controls/KRThreeLabelValueTableCell.h"
#include "Classes/controls/KRTwoLabelValueTableCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/StationDetailViewController.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SessionService.h"

namespace alert_editor_test {

// The paths name the requests to hold or fail and the requests to count, so a test can tell that a
// save went out once, or that nothing was sent.
constexpr const char* kAddPath = "/krengine/rest/alert/addAlert";
constexpr const char* kUpdatePath = "/krengine/rest/alert/updateAlert";
constexpr const char* kStatusPath = "/krengine/rest/alert/changeAlertStatus";
constexpr const char* kDeletePath = "/krengine/rest/alert/deleteAlert";

// Pins the locale because expected texts such as "6:00 AM" are written in the US form and would
// otherwise depend on the machine.
class KRAlertViewControllerTest : public velmora::test::AlertScreenTest {
protected:
    void SetUp() override {
        AlertScreenTest::SetUp();
        fnd::Locale::setCurrentForTests("en_US");
    }
    void TearDown() override {
        fnd::Locale::setCurrentForTests("");
        AlertScreenTest::TearDown();
    }

    // The editor on an existing alert, pushed as the all-alerts list does.
    std::shared_ptr<KRAlertViewController> pushEditor(const std::shared_ptr<KRAlert>& alert,
                                                      const std::shared_ptr<KRSpot>& spot) {
        auto editor = KRAlertViewController::init();
        editor->setAlert(alert, spot);
        // The editor is pushed on top of an empty controller, so there is something to go back to
        // and closing the editor shows as a change of the top controller.
        navigation_ = showInNavigation(fnd::make<ui::ViewController>());
        navigation_->pushViewController(editor, false);
        advance(0.5);
        // The models arrive by a request of their own, and a test that went on earlier would see a
        // form without them. The check is an EXPECT because a function that returns a value cannot
        // use ASSERT.
        EXPECT_TRUE(waitFor([&] { return !editor->availableModelIds().empty(); })) << "the models reply";
        return editor;
    }
    // A form counts as shown only while it is on top: with one of its option lists open this is
    // false as well.
    bool editorShown(const std::shared_ptr<KRAlertViewController>& editor) const {
        return navigation_ && navigation_->topViewController() == editor;
    }
    // Looks the row's place up at the moment of the tap, so callers need not know section or row
    // numbers. A failed ASSERT here leaves just this helper, not the test that called it.
    void tapRowOf(const std::shared_ptr<KRAlertViewController>& editor, const SXTableViewRow& row) {
        const auto path = editor->indexPathOfRow(row);
        ASSERT_TRUE(path);
        ASSERT_TRUE(ui::Driver(window_).tapRow(editor->tableView(), *path));
        advance(0.5);
    }
    // Opens a row's option list, taps the options and leaves the list.
    void choose(const std::shared_ptr<KRAlertViewController>& editor,
                const std::shared_ptr<KRLabelValueTableCell>& row, const std::vector<long>& options) {
        tapRowOf(editor, *row);
        const auto list = row->subCellListViewController();
        ASSERT_EQ(navigation_->topViewController(), list);
        for (long option : options) {
            // The option number is the row in the list's one used section, 0. A tap on an option
            // that is already marked in a multiple choice takes the mark off.
            ASSERT_TRUE(ui::Driver(window_).tapRow(list->tableView(), ui::IndexPath::forRow(option, 0)));
        }
        ASSERT_TRUE(ui::Driver(window_).tapBackButton());
        advance(1);
    }
    // Moves time on by just 0.1, so a caller can still see the editor busy. The result tells that
    // the button could be tapped, not that the alert was stored; callers wait for that themselves.
    bool save() {
        const bool tapped = ui::Driver(window_).tapBarButton("Save");
        advance(0.1);
        return tapped;
    }
    // Title and message are joined so that one comparison covers both, and an empty result means
    // that no warning is showing.
    std::string warningText() const {
        const auto warning = visibleAlertView();
        return warning ? warning->title() + ": " + warning->message() : std::string();
    }
};

// Follows one alert the whole way round: station page, new form, server account, list row and the
// form opened again. The values checked at the end have therefore been through the server and are
// not what the first editor still held.
TEST_F(KRAlertViewControllerTest, ANewAlertFromTheStationPageIsStoredAndReadBackInEditMyAlerts) {
    signInTester();
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wind_speed"); // kts
    // This spot already has an alert in the account, which is why its section of the list holds
    // two rows further down.
    const auto spot = spotOfAlert(kQuietAlert);
    ASSERT_TRUE(spot);
    const auto page = openFromMap(spot);
    ASSERT_TRUE(page->spot() && page->spot()->isFavorite()) << "a spot of the active profile";
    ASSERT_TRUE(ui::Driver(window_).tap(page->addToProfileAndAlertsButton()));
    advance(1);
    const auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
    ASSERT_TRUE(presented);
    const auto editor =
        std::dynamic_pointer_cast<KRAlertViewController>(presented->viewControllers().front());
    ASSERT_TRUE(editor);
    EXPECT_EQ(page->alertViewController(), editor) << "the page keeps its editor";
    EXPECT_TRUE(editor->newAlertMode());
    EXPECT_EQ(editor->title(), "Add Alert for\n" + *spot->name());
    EXPECT_TRUE(editor->statusAlertCell()->hidden());
    EXPECT_TRUE(editor->deleteAlertCell()->hidden());
    // A new alert starts at 10 mph, which is 8.69 knots and rounds to 9, and has no maximum.
    EXPECT_EQ(editor->minmaxCell()->value()->text(), "9 kts");
    EXPECT_EQ(editor->minmaxCell()->secondValue()->text(), "Any kts");
    EXPECT_EQ(editor->minmaxCell()->thirdValue()->text(), "Average");
    window_->layoutIfNeeded();
    const auto shot = renderToPng("alert-editor-new");
    ASSERT_TRUE(shot);
    // A label can hold the right text and still be covered or drawn outside the screen, so bright
    // pixels are counted within its bounds in the picture.
    for (const auto& label : {editor->minmaxCell()->value(), editor->minmaxCell()->secondValue(),
                              editor->frequencyCell()->value(), editor->daysCell()->label()}) {
        EXPECT_GT(brightPixelsIn(*shot, *label, label->bounds()), 20) << label->text();
    }
    // Every sector of a new alert is on: north and south are filled.
    const auto& rose = editor->directionsCell()->windRoseView();
    // Pixels per point, taken from the picture itself, so the probes below hold at whatever scale
    // it was rendered.
    const double scale = shot->pixelWidth() / window_->bounds().width();
    // The rose's centre is at (29, 29), and the two probes lie 12 points above and below it, at
    // (29, 17) and (29, 41). They are turned into window coordinates first, because the picture
    // shows the whole window.
    for (const gfx::Point point : {gfx::Point{29, 29 - 12}, gfx::Point{29, 29 + 12}}) {
        const gfx::Point onScreen = rose->convertPointToView(point, nullptr);
        const int x = static_cast<int>(onScreen.x * scale), y = static_cast<int>(onScreen.y * scale);
        EXPECT_TRUE(velmora::test::pixelIs(*shot, x, y, gfx::Color::withWhite(130 / 255.0)))
            << velmora::test::describePixel(*shot, x, y);
    }
    const auto screen = ui::Driver(window_).dump();
    for (const char* text : {"Wind Threshold Settings", "Delivery Settings", "Forecast Settings",
                             "Directions", "Every 60 min", "Cancel", "Save"}) {
        EXPECT_NE(screen.find(text), std::string::npos) << text;
    }

    // Frequency and days through their option lists; the band, trigger and
    // sectors as the pickers write them into the working copy.
    navigation_ = presented;
    // The helpers now have to act on the modal's own navigation controller, where the option lists
    // are pushed. Option 3 becomes frequency 3, which the server stores as 360 minutes.
    choose(editor, editor->frequencyCell(), {3});
    choose(editor, editor->daysCell(), {0, 6}); // off: Sunday and Saturday
    const auto copy = editor->alertCopy();
    EXPECT_EQ(copy->frequency(), 3u);
    EXPECT_EQ(editor->daysCell()->value()->text(), "Monday, Tuesday, Wednesday, Thursday, Friday");
    // The copy holds speeds in metres per second: 4.4704 is 10 mph and 11.176 is 25 mph, the whole
    // numbers expected in the account below.
    copy->setMinimumWind(4.4704f);
    copy->setMaximumWind(11.176f);
    // The new form began without a maximum, so the flag is cleared together with setting a value.
    copy->setUnboundedMaximumWind(false);
    copy->setAverageTrigger(false);
    for (std::size_t index = 0; index < KRAlert::kDirectionCount; ++index) {
        copy->setDirection(index, index >= 4 && index <= 6);
    }

    // Held, to see the editor busy however quickly the server would answer.
    server().injectFault(kAddPath, standin::Fault{.held = true, .times = 1});
    ASSERT_TRUE(save());
    EXPECT_TRUE(editor->activityInProgress());
    ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
    // Both sides of the presentation are checked, so the modal has let go of its presenter and the
    // page no longer presents anything.
    ASSERT_TRUE(waitFor([&] {
        return !navigation_->presentingViewController() && !page->presentedViewController();
    })) << "the editor closes once the server took the alert";
    const auto account = testerAccount();
    ASSERT_TRUE(account);
    // The account starts with two alerts, and the new one is added at the end.
    ASSERT_EQ(account->alerts.size(), 3u);
    const auto& stored = account->alerts.back();
    EXPECT_EQ(stored.spotId, spot->spotID());
    EXPECT_EQ(stored.devices, std::vector<std::uint64_t>{kTesterDevice});
    EXPECT_EQ(stored.minimumMph, 10);
    EXPECT_EQ(stored.maximumMph, 25);
    EXPECT_FALSE(stored.averageTrigger);
    EXPECT_EQ(stored.frequencyMinutes, 360);
    // Days count from Sunday as 0, so Monday to Friday are 1 to 5 once 0 and 6 are switched off.
    EXPECT_EQ(stored.days, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(stored.directions, (std::vector<int>{4, 5, 6}));
    // The times were not touched in the form, so these are the ones a new alert starts with.
    EXPECT_EQ(stored.startTime, "06:00:00");
    EXPECT_EQ(stored.endTime, "18:00:00");

    // "Edit My Alerts" lists it under its spot; its row opens it in the editor.
    const auto list = KRActiveAlertsViewController::init();
    list->setAllAlertsMode(true);
    // The station page is taken down before the list is shown, so the list stands alone in the
    // window and loads its alerts from the server.
    window_->setRootViewController(nullptr);
    advance(0.5);
    navigation_ = showInNavigation(list);
    ASSERT_TRUE(waitFor([&] { return !list->isLoading() && !list->spots().empty(); }));
    const auto spots = list->spots();
    // The list has one section for a spot, in the order of spots(), so the position found here is
    // the section number.
    const auto section = std::find_if(spots.begin(), spots.end(),
                                      [&](const auto& s) { return s->spotID() == spot->spotID(); });
    ASSERT_NE(section, spots.end());
    const long sectionIndex = static_cast<long>(section - spots.begin());
    const auto alerts = (*section)->alerts();
    ASSERT_TRUE(alerts);
    ASSERT_EQ(alerts->size(), 2u) << "the new alert beside the account's alert of that spot";
    // The new alert may be either of the two, so its row is found by the id the server gave it.
    const long row = alerts->back()->alertID() == stored.id ? 1 : 0;
    // The row is brought into view and laid out first, so that the table has a cell for it when it
    // is asked.
    list->tableView()->scrollToRowAtIndexPath({sectionIndex, row}, ui::TableViewScrollPosition::Top, false);
    list->tableView()->layoutIfNeeded();
    const auto cell = std::dynamic_pointer_cast<KRAlertTableCell>(
        list->tableView()->cellForRowAtIndexPath({sectionIndex, row}));
    ASSERT_TRUE(cell);
    // The stored 10 and 25 mph come back as 8.69 and 21.72 knots and are rounded to 9 and 22; the
    // 360 minutes read as 6 hours.
    EXPECT_EQ(cell->thresholdLabel()->text(), "9 kts   -   22 kts");
    EXPECT_EQ(cell->triggerLabel()->text(), "GUST");
    EXPECT_EQ(cell->frequencyLabel()->text(), "Every 6 hrs");

    ASSERT_TRUE(ui::Driver(window_).tapRow(list->tableView(), {sectionIndex, row}));
    advance(1);
    const auto reopened = list->alertViewController();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(navigation_->topViewController(), reopened);
    ASSERT_TRUE(waitFor([&] { return !reopened->availableModelIds().empty(); }));
    EXPECT_FALSE(reopened->newAlertMode());
    EXPECT_EQ(reopened->title(), "Configure Alert for\n" + *spot->name());
    EXPECT_FALSE(reopened->statusAlertCell()->hidden());
    EXPECT_FALSE(reopened->deleteAlertCell()->hidden());
    EXPECT_TRUE(reopened->statusAlertCell()->onOffSwitch()->isOn());
    EXPECT_EQ(reopened->minmaxCell()->value()->text(), "9 kts");
    EXPECT_EQ(reopened->minmaxCell()->secondValue()->text(), "22 kts");
    EXPECT_EQ(reopened->minmaxCell()->thirdValue()->text(), "GUST");
    EXPECT_EQ(reopened->frequencyCell()->value()->text(), "Every 6 hrs");
    EXPECT_EQ(reopened->daysCell()->value()->text(), "Monday, Tuesday, Wednesday, Thursday, Friday");
    EXPECT_EQ(reopened->startEndTimeCell()->value()->text(), "6:00 AM");
    EXPECT_EQ(reopened->startEndTimeCell()->secondValue()->text(), "6:00 PM");
    EXPECT_FALSE(reopened->statusForecastCell()->onOffSwitch()->isOn());
    EXPECT_EQ(reopened->modelRangeCell()->value()->text(), "Short Range");
    // Sectors 4 to 6 must be on and the others off, so a form that opened with a new alert's full
    // rose would fail here.
    for (std::size_t index = 0; index < KRAlert::kDirectionCount; ++index) {
        EXPECT_EQ(reopened->directionsCell()->windRoseView()->direction(index), index >= 4 && index <= 6)
            << index;
    }
}

TEST_F(KRAlertViewControllerTest, WindValuesShowInTheUsersUnit) {
    struct Case {
        int unit;
        const char* minimum;
        const char* maximum;
    };
    const auto spot = spotOfAlert(kQuietAlert);
    // The starting minimum is 10 mph: 16.09 km/h, 8.69 knots and 4.47 m/s, each rounded to a whole
    // number. The open maximum still names the unit.
    for (const auto& c : std::vector<Case>{{0, "16 km/h", "Any km/h"},
                                           {1, "9 kts", "Any kts"},
                                           {2, "4 m/s", "Any m/s"},
                                           {3, "10 mph", "Any mph"}}) {
        SCOPED_TRACE(c.minimum);
        KRAPI::sharedKRAPI()->saveSettingsValue(c.unit, "units_wind_speed");
        // A new editor is made after the unit was saved, so no text made in the previous unit can
        // be carried over.
        const auto editor = KRAlertViewController::init();
        editor->setAlert(nullptr, spot);
        navigation_ = showInNavigation(editor);
        advance(0.5);
        EXPECT_EQ(editor->minmaxCell()->value()->text(), c.minimum);
        EXPECT_EQ(editor->minmaxCell()->secondValue()->text(), c.maximum);
        window_->setRootViewController(nullptr);
        advance(0.5);
    }
}

TEST_F(KRAlertViewControllerTest, ModelsOfTheReplyAreMarkedFromTheAlertsModelText) {
    signInTester();
    const auto alert = clientAlert(kQuietAlert); // models 3,7, long range
    const auto editor = pushEditor(alert, spotOfAlert(kQuietAlert));
    const auto& ids = editor->availableModelIds();
    ASSERT_EQ(editor->availableModels().size(), ids.size());
    const auto list = editor->modelsCell()->subCellListViewController();
    std::vector<std::string> marked;
    for (const auto& cell : list->copyMarkedSubCellsArray()) {
        // A model cell's id is its position in the reply, not the model's id, so it has to be
        // looked up in ids.
        marked.push_back(ids[static_cast<std::size_t>(cell->cellID())]);
    }
    std::vector<std::string> expected;
    // The expected list is picked from the reply, so it follows the server's order and leaves out
    // a model the server does not offer.
    for (const auto& id : ids) {
        if (id == "3" || id == "7") {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(marked, expected);
    EXPECT_TRUE(editor->statusForecastCell()->onOffSwitch()->isOn());
    EXPECT_EQ(editor->modelRangeCell()->value()->text(), "Long Range");

    // Choosing no model turns the forecast switch off when the form shows again.
    choose(editor, editor->modelsCell(), [&] {
        // The marked rows are gathered before the list is opened. Tapping exactly these takes the
        // marks off again, which leaves no model chosen.
        std::vector<long> rows;
        for (const auto& cell : list->copyMarkedSubCellsArray()) {
            rows.push_back(static_cast<long>(cell->cellID()));
        }
        return rows;
    }());
    EXPECT_FALSE(editor->alertCopy()->models());
    EXPECT_FALSE(editor->statusForecastCell()->onOffSwitch()->isOn());
}

// Changing a value and the enabled state in one save sends two requests. The status request is
// held here, so the test can look at the moment when one half is done and the other is not.
TEST_F(KRAlertViewControllerTest, EditAndDisableClosesOnlyOnceBothHalvesAreDone) {
    signInTester();
    const auto alert = clientAlert(kFiringAlert);
    const auto editor = pushEditor(alert, spotOfAlert(kFiringAlert));
    server().injectFault(kStatusPath, standin::Fault{.held = true, .times = 1});

    ASSERT_TRUE(ui::Driver(window_).setSwitch(editor->statusAlertCell()->onOffSwitch(), false));
    EXPECT_FALSE(editor->alertCopy()->enabled());
    choose(editor, editor->frequencyCell(), {5});
    ASSERT_TRUE(save());
    ASSERT_TRUE(editor->activityInProgress());
    // The button still takes the tap, but no second pair of requests may follow; the counts of 1
    // further down prove it.
    ASSERT_TRUE(save()) << "a second tap while saving";

    ASSERT_TRUE(waitFor([&] { return editor->updateAlertProcessed(); }));
    EXPECT_FALSE(editor->updateStatusForAlertProcessed());
    EXPECT_TRUE(editorShown(editor)) << "the status change is still under way";
    // The update has been answered by now, yet the client's alert keeps its old frequency 1 and
    // stays enabled until the status answer is in too.
    EXPECT_TRUE(alert->enabled()) << "the edited alert waits for the server";
    EXPECT_EQ(alert->frequency(), 1u);

    ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
    ASSERT_TRUE(waitFor([&] { return !editorShown(editor); }));
    EXPECT_FALSE(alert->enabled());
    EXPECT_EQ(alert->frequency(), 5u);
    EXPECT_EQ(server().requestCount(kUpdatePath), 1u);
    EXPECT_EQ(server().requestCount(kStatusPath), 1u);
    const auto stored = serverAlert(kFiringAlert);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->enabled);
    // Frequency 5 is once a day, stored as 1440 minutes.
    EXPECT_EQ(stored->frequencyMinutes, 1440);
}

TEST_F(KRAlertViewControllerTest, ARefusedOrFailedSaveKeepsTheFormAndTheAlertAsTheServerHasIt) {
    struct Case {
        const char* name;
        const char* faultPath; // none: the alert is gone on the server
        bool dropConnection;
        bool serverTookUpdate;
        bool serverTookStatus;
    };
    // The last two columns say which half the server accepted. With a refused update the alert
    // ends up disabled but keeps frequency 1; with a lost status reply it has frequency 4 but
    // stays enabled; with the alert gone neither half changes it.
    const std::vector<Case> cases{
        {"update answered with an HTTP error", kUpdatePath, false, false, true},
        {"status change without a reply", kStatusPath, true, true, false},
        {"the alert no longer exists", nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the seeded account.
        standin_.reset();
        // The old server is destroyed before the new one is made, so the two do not run side by
        // side. The request cache is emptied as well, or answers from the last case could stand in
        // for those of the fresh account.
        standin_ = std::make_unique<velmora::test::StandinServer>();
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        signInTester();
        const auto alert = clientAlert(kFiringAlert);
        ASSERT_TRUE(alert);
        const auto editor = pushEditor(alert, spotOfAlert(kFiringAlert));
        if (c.faultPath) {
            standin::Fault fault;
            // A dropped connection sends no HTTP status at all, hence the 0; otherwise the server
            // answers 500.
            fault.httpStatus = c.dropConnection ? 0 : 500;
            fault.dropConnection = c.dropConnection;
            server().injectFault(c.faultPath, fault);
        } else {
            // The alert is removed directly in the server's store, found through the session
            // token, so the client still holds the alert and learns of the loss when it saves.
            const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
            const auto removed = standin_->session().accounts().withAccount(
                fnd::textValue(*token).value_or(""), [](standin::Account& account) {
                    std::erase_if(account.alerts,
                                  [](const standin::AlertRule& rule) { return rule.id == kFiringAlert; });
                    return standin::Reply{};
                });
            ASSERT_TRUE(removed);
        }
        ASSERT_TRUE(ui::Driver(window_).setSwitch(editor->statusAlertCell()->onOffSwitch(), false));
        editor->alertCopy()->setFrequency(4);
        ASSERT_TRUE(save());
        // The editor is ready again only after both answers, so the checks below see the final
        // state and not a half-finished save.
        ASSERT_TRUE(waitFor([&] { return !editor->activityInProgress(); }));
        EXPECT_TRUE(editorShown(editor));
        EXPECT_EQ(warningText(), std::string("Warning: ") + KRAlertViewController::kSaveFailedMessage);
        // Each half is judged by itself: what the server accepted shows in the client's alert even
        // though the save as a whole is reported as failed.
        EXPECT_EQ(alert->frequency(), c.serverTookUpdate ? 4u : 1u);
        EXPECT_EQ(alert->enabled(), !c.serverTookStatus);
        EXPECT_FALSE(editor->tableView()->isHidden());
        // The warning is closed first, since the next tap is meant for the form under it.
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        advance(0.5);

        // A missing alert cannot be saved by trying again, so that case ends with the warning.
        if (c.faultPath) {
            // The form is kept for another try, which goes through.
            server().clearFaults();
            ASSERT_TRUE(save());
            ASSERT_TRUE(waitFor([&] { return !editorShown(editor); }));
            EXPECT_FALSE(alert->enabled());
            EXPECT_EQ(alert->frequency(), 4u);
        }
        // The window lets go of this case's form before the next case shows its own in the same
        // window.
        window_->setRootViewController(nullptr);
        advance(0.5);
        navigation_.reset();
    }
}

// A new alert has nothing to fall back on in the client, so the form has to stay open with its
// working copy until the user cancels it.
TEST_F(KRAlertViewControllerTest, ARefusedAddKeepsTheNewAlertFormOpenAndCancelCloses) {
    signInTester();
    const auto spot = spotOfAlert(kQuietAlert);
    auto presenter = fnd::make<ui::ViewController>();
    navigation_ = showInNavigation(presenter);
    const auto editor = KRAlertViewController::init();
    editor->setAlert(nullptr, spot);
    // The editor is the first controller of a presented navigation controller, as on the station
    // page. It then has a Cancel button, and closing it means dismissing the modal instead of
    // going back.
    auto modal = fnd::make<ui::NavigationController>(editor);
    presenter->presentViewController(modal, false);
    advance(0.5);
    ASSERT_TRUE(editor->isModal());
    standin::Fault fault;
    fault.httpStatus = 500;
    server().injectFault(kAddPath, fault);

    ASSERT_TRUE(ui::Driver(window_).tapBarButton("Save"));
    ASSERT_TRUE(waitFor([&] { return !editor->activityInProgress(); }));
    EXPECT_EQ(warningText(), std::string("Warning: ") + KRAlertViewController::kSaveFailedMessage);
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    // Presenting goes through the presenter's navigation controller.
    EXPECT_EQ(navigation_->presentedViewController(), modal);
    // The account still has the two alerts it began with.
    EXPECT_EQ(testerAccount()->alerts.size(), 2u);

    ASSERT_TRUE(ui::Driver(window_).tapBarButton("Cancel"));
    advance(1);
    EXPECT_FALSE(navigation_->presentedViewController());
    EXPECT_FALSE(editor->alertCopy()) << "the working copy is dropped";
}

TEST_F(KRAlertViewControllerTest, DeleteAsksFirstAndOKDeletes) {
    signInTester();
    const auto alert = clientAlert(kQuietAlert);
    const auto editor = pushEditor(alert, spotOfAlert(kQuietAlert));

    // Cancel is tried first, with no request allowed, so the request count of 1 at the end belongs
    // to the OK alone.
    tapRowOf(editor, *editor->deleteAlertCell());
    auto question = visibleAlertView();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Warning");
    EXPECT_EQ(question->message(), "Do you really want to delete this alert?");
    EXPECT_EQ(question->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(question->buttonTitleAtIndex(1), "Cancel");
    // Button 1 is Cancel and button 0 is OK, as the titles checked above show.
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1));
    advance(0.5);
    EXPECT_EQ(server().requestCount(kDeletePath), 0u);
    EXPECT_TRUE(editorShown(editor));

    tapRowOf(editor, *editor->deleteAlertCell());
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    // A short step keeps the delete request under way, so the busy state and its text can still be
    // seen.
    advance(0.1);
    EXPECT_TRUE(editor->activityInProgress());
    EXPECT_EQ(editor->activityText()->text(), "Deleting Alert...");
    ASSERT_TRUE(waitFor([&] { return !editorShown(editor); }));
    EXPECT_FALSE(serverAlert(kQuietAlert));
    EXPECT_EQ(server().requestCount(kDeletePath), 1u);
}

// Save, Back before the server answered, and the list opens another alert in
// the same form: the answers about the first alert change nothing now.
TEST_F(KRAlertViewControllerTest, AFormGivenAnotherAlertForgetsTheSaveStillUnderWay) {
    signInTester();
    const auto firing = clientAlert(kFiringAlert);
    const auto editor = pushEditor(firing, spotOfAlert(kFiringAlert));
    // The same fault is set on both paths, and each path holds one request, so neither half of the
    // save is answered before the form has changed hands.
    const standin::Fault held{.held = true, .times = 1};
    server().injectFault(kUpdatePath, held);
    server().injectFault(kStatusPath, held);
    choose(editor, editor->frequencyCell(), {5});
    ASSERT_TRUE(save());
    ASSERT_TRUE(editor->activityInProgress());
    ASSERT_TRUE(ui::Driver(window_).tapBackButton());
    advance(1);

    const auto quiet = clientAlert(kQuietAlert);
    // The same editor object is used again, so whatever the first save left in it would show up
    // here.
    editor->setAlert(quiet, spotOfAlert(kQuietAlert));
    navigation_->pushViewController(editor, false);
    advance(0.5);
    EXPECT_FALSE(editor->activityInProgress()) << "the other alert's form opens ready";

    // Only now do the first alert's answers come.
    ASSERT_TRUE(velmora::test::releaseOnceHeld(server(), 2));
    // The answers count as dealt with once both requests are recorded and the queue of operations
    // is empty. The extra second after that gives a late warning or a closing form time to appear.
    ASSERT_TRUE(waitFor([&] {
        return server().requestCount(kUpdatePath) == 1 && server().requestCount(kStatusPath) == 1 &&
               KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0;
    }));
    advance(1);
    EXPECT_EQ(warningText(), "") << "no failure is reported for the alert on the form";
    EXPECT_TRUE(editorShown(editor)) << "the form stays on the other alert";
    EXPECT_EQ(editor->alertCopy()->alertID(), kQuietAlert);
    // Frequency 5 was chosen for the first alert, so a value other than 2 here would mean that its
    // answer had been applied to the wrong alert.
    EXPECT_EQ(quiet->frequency(), 2u) << "the other alert is as the server sent it";
    const auto stored = serverAlert(kFiringAlert);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->frequencyMinutes, 1440) << "the first save still reached the server";
}

// A session whose lookup of this phone's device failed leaves it unknown:
// Save asks the server for it first. The alert goes once the device is
// found; a server that lists none for this phone means push is not set up;
// a lookup that fails is a save that failed.
TEST_F(KRAlertViewControllerTest, SaveAsksForAnUnknownPushDeviceFirst) {
    // The last two fields are what the case adds: alerts sent to the server, and assertions
    // reported by the editor. An empty device list is reported as one assertion, while a lookup
    // that fails gives just the warning.
    struct Case {
        const char* name;
        std::optional<standin::Fault> lookupFault;
        std::string warning;
        std::size_t adds;
        std::size_t assertions;
    };
    const std::string noPush =
        "Warning: Push notification not properly configured. Please contact support: \"" +
        std::string(KRAlertViewController::kSupportEmailAddress) + "\"!";
    const Case cases[] = {
        {"the server lists the phone", std::nullopt, "", 1, 0},
        {"the server lists no phone",
         standin::Fault{.setBody = R"({"status": {"status_code": 0}, "alert_devices": []})"}, noPush, 0, 1},
        {"the lookup fails", standin::Fault{.httpStatus = 500},
         std::string("Warning: ") + KRAlertViewController::kSaveFailedMessage, 0, 0},
    };
    signInTester();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in may have found the device, so it is forgotten again at the start of each
        // case.
        KRAPI::sharedKRAPI()->setIphoneAlertDevice(nullptr);
        if (c.lookupFault) {
            server().injectFault("/krengine/rest/alert/getAlertDevices", *c.lookupFault);
        }
        // Server and assertion record carry on through the three cases, so the counts are compared
        // with what they were before this one.
        const std::size_t addsBefore = server().requestCount(kAddPath);
        const std::size_t assertionsBefore = assertionsFrom("KRAlertViewController.cpp");
        const auto editor = KRAlertViewController::init();
        editor->setAlert(nullptr, spotOfAlert(kQuietAlert));
        navigation_ = showInNavigation(editor);
        advance(0.5);
        ASSERT_TRUE(save());
        // Waiting for the count as well covers the first case, where the add follows the device
        // lookup and is a second request.
        ASSERT_TRUE(waitFor([&] {
            return !editor->activityInProgress() && server().requestCount(kAddPath) == addsBefore + c.adds;
        }));
        EXPECT_EQ(warningText(), c.warning);
        // The device is remembered in the case where the lookup found it and stays unknown in the
        // other two.
        EXPECT_EQ(KRAPI::sharedKRAPI()->iphoneAlertDevice() != nullptr, c.adds == 1);
        EXPECT_EQ(assertionsFrom("KRAlertViewController.cpp") - assertionsBefore, c.assertions);
        if (!c.warning.empty()) {
            ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        }
        // The faults were set without a number of times, so they are cleared here and do not reach
        // the next case.
        server().clearFaults();
        window_->setRootViewController(nullptr);
        advance(0.5);
        navigation_.reset();
    }
}

TEST_F(KRAlertViewControllerTest, NoDayLeftIsRefusedAndBackLeavesTheAlertAsItWas) {
    signInTester();
    const auto alert = clientAlert(kQuietAlert); // Sunday and Saturday
    const auto editor = pushEditor(alert, spotOfAlert(kQuietAlert));
    // The alert has exactly these two days, so tapping both would leave none. The choice is
    // refused as a whole and the copy keeps days 0 and 6.
    choose(editor, editor->daysCell(), {0, 6});
    EXPECT_EQ(warningText(), std::string("Warning: ") + KRAlertViewController::kNoDayMessage);
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    EXPECT_TRUE(editor->alertCopy()->day(0));
    EXPECT_TRUE(editor->alertCopy()->day(6));
    EXPECT_EQ(editor->daysCell()->value()->text(), "Sunday, Saturday") << "the old days show again";

    // These two edits reach the working copy alone. Going back without Save drops them, so the
    // alert stays enabled at frequency 2 and no update is sent.
    ASSERT_TRUE(ui::Driver(window_).setSwitch(editor->statusAlertCell()->onOffSwitch(), false));
    choose(editor, editor->frequencyCell(), {0});
    ASSERT_TRUE(ui::Driver(window_).tapBackButton());
    advance(1);
    EXPECT_FALSE(editorShown(editor));
    EXPECT_TRUE(alert->enabled());
    EXPECT_EQ(alert->frequency(), 2u);
    EXPECT_EQ(server().requestCount(kUpdatePath), 0u);
}

} // namespace alert_editor_test

namespace alert_editor_test {

// The two-line title keeps the spot's name, every day chosen stays clear
// of the Days label, and nothing else on the form is cut or overlaps.
TEST_F(KRAlertViewControllerTest, TheFormShowsItsTitleAndRowsWhole) {
    signInTester();
    const auto alert = clientAlert(kQuietAlert);
    ASSERT_TRUE(alert);
    // All seven days give the longest text the row has to show. They are set before the editor
    // opens, because it takes its values from the alert at that point.
    for (std::size_t day = 0; day < 7; ++day) {
        alert->setDay(day, true);
    }
    const auto spot = spotOfAlert(kQuietAlert);
    const auto editor = pushEditor(alert, spot);
    ui::Driver driver(window_);
    driver.layout();

    const auto title =
        std::dynamic_pointer_cast<KRNavigationItemBackground>(editor->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->titleLabel()->text(), "Configure Alert for\n" + spot->name().value_or(""));
    EXPECT_FALSE(title->titleLabel()->isTruncated());

    const auto& days = *editor->daysCell();
    EXPECT_EQ(days.value()->text(), "Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday");
    // The label's frame can be wider than its words, so the drawn text is measured instead: the
    // frame's left edge plus the text's own offset gives both ends in the same row coordinates.
    const double labelEnd = days.label()->frame().minX() + days.label()->textRect().maxX();
    const double valueStart = days.value()->frame().minX() + days.value()->textRect().minX();
    EXPECT_GT(valueStart, labelEnd);

    // The checks above cover the title and the days row; this one goes over the rest of the window
    // and names what it finds if the test fails.
    const auto findings = driver.checkLayout();
    EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
}

} // namespace alert_editor_test
