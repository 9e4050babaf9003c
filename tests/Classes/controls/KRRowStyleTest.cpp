/*
 * Loads a range of list screens and checks that their tables share one separator inset. A table of
 * cases pairs a way to make each screen with a way to reach its table, and a single loop runs them
 * all. Loading a screen may start work on the main loop, so each pass waits for that work to
 * finish before the next screen is made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/lists/LeadTableViewController.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/lists/ProfileTableViewController.h"
#include "Classes/station/OperationalForecastTableViewController.h"
#include "Classes/station/StationDetailViewController.h"
#include "Classes/station/StationForecastGraphViewController.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "Classes/station/TideStationGraphViewController.h"
#include "Classes/station/TideStationViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/app/AppDelegateWindowTest.h"

namespace kr_row_style_test {

class KRRowStyleTest : public velmora::test::AppDelegateWindowTest {};

// The list screens on the dark background draw each row's separator from
// one edge of the row to the other, as their single shared style says.
TEST_F(KRRowStyleTest, TheDarkListsDrawTheirSeparatorsEdgeToEdge) {
    // The factory is stored rather than a finished screen, so a screen is created inside its own
    // pass and not while the list of cases is built.
    struct Case {
        const char* screen;
        std::function<std::shared_ptr<ui::ViewController>()> make;
        std::function<std::shared_ptr<ui::TableView>(ui::ViewController&)> table;
    };
    // The cast is unchecked, so this helper suits only screens that derive from
    // ui::TableViewController; a screen with a table of another origin needs its own accessor, as
    // the last case has.
    const auto tableOf = [](ui::ViewController& screen) {
        return static_cast<ui::TableViewController&>(screen).tableView();
    };
    const std::vector<Case> cases{
        {"wind list", [] { return LeadTableViewController::init(); }, tableOf},
        {"favourites list", [] { return ListFavoritesViewController::init(); }, tableOf},
        {"profile menu", [] { return ProfileTableViewController::init(); }, tableOf},
        {"station page",
         [] {
             return StationDetailViewController::initWithNibName(
                 StationDetailViewController::kInterfaceFileName);
         },
         tableOf},
        {"forecast table", [] { return StationForecastTableViewController::init(); }, tableOf},
        {"forecast graph", [] { return StationForecastGraphViewController::init(); }, tableOf},
        {"meteorologists' forecasts", [] { return OperationalForecastTableViewController::init(); }, tableOf},
        {"nearby tides", [] { return TideStationViewController::init(); }, tableOf},
        {"tide station page",
         [] {
             return TideStationGraphViewController::initWithNibName(
                 TideStationGraphViewController::kInterfaceFileName);
         },
         [](ui::ViewController& screen) {
             // Goes through the concrete class, whose own tableView() supplies the table.
             return static_cast<TideStationGraphViewController&>(screen).tableView();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const auto screen = c.make();
        ASSERT_TRUE(screen);
        // Held in a local so that the screen has a navigation controller for the whole pass,
        // including while its view loads.
        const auto navigation = fnd::make<ui::NavigationController>(screen);
        // Called for its effect: asking for the view loads it, and the inset is read from the
        // table afterwards.
        screen->view();
        const auto table = c.table(*screen);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->separatorInset(), gfx::EdgeInsets());
        // What the screen asked for on loading comes back before the next.
        ASSERT_TRUE(pumpUntil([] { return fnd::MainLoop::main().workInFlight() == 0; }));
        // The progress display is reached through a static call and so is shared between passes;
        // dismissing it keeps one screen's display from staying up for the next.
        kit::ProgressHUD::dismiss();
    }
}

} // namespace kr_row_style_test
