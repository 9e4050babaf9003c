/*
 * Shows the graph legend inside a navigation controller and checks its size after turns and its
 * text for the user's wind unit. The size test sets the orientation before the legend exists, then
 * compares the table with the window in window coordinates. The unit test sets the device kind and
 * the stored unit before creating the legend, then reads the finished row and title.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/server/KRAPI.h"
#include "Classes/station/KRGraphLegendViewController.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace graph_legend_test {

class KRGraphLegendViewControllerTest : public velmora::test::SXScreenTest {};

// Opened sideways on a phone and turned upright, the legend spans the
// screen as it is held, down to its foot.
TEST_F(KRGraphLegendViewControllerTest, EachTurnFitsTheLegendToTheScreen) {
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    const auto legend = KRGraphLegendViewController::init();
    const auto navigation = showInNavigation(legend);
    // The first pass keeps the orientation the legend was opened in and checks the opening size;
    // the second is the real turn.
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        window_->layoutIfNeeded();
        const auto& table = legend->tableView();
        // Converted to window coordinates because the table's own bounds say nothing about where
        // it sits. Only the width and the foot are compared.
        const gfx::Rect shown = table->convertRectToView(table->bounds(), nullptr);
        EXPECT_EQ(shown.width(), window_->bounds().width());
        EXPECT_EQ(shown.maxY(), window_->bounds().maxY());
    }
}

TEST_F(KRGraphLegendViewControllerTest, ShowsTheLegendInTheUsersWindUnit) {
    struct Case {
        const char* name;
        std::optional<int> unit;
        bool tablet;
        std::string abbreviation;
        double valueTop;
    };
    const auto api = KRAPI::sharedKRAPI();
    // The unset case expects the abbreviation of unit 0, which is thus the default. The last
    // number is the top of the value text: 30 on a phone, 0 on a tablet.
    for (const Case& c :
         {Case{"knots on a phone", 1, false, api->speedUnitAbbreviationOf(1), 30},
          Case{"unset on a tablet", std::nullopt, true, api->speedUnitAbbreviationOf(0), 0}}) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.tablet ? fnd::DeviceIdiom::Tablet : fnd::DeviceIdiom::Phone);
        if (c.unit) {
            api->saveSettingsValue(*c.unit, "units_wind_speed");
        } else {
            // Straight from the suite: the facade's removal also edits its
            // process-wide built-in dictionary.
            KRAPI::userDefaults()->removeObjectForKey("units_wind_speed");
        }
        const auto legend = KRGraphLegendViewController::init();
        const auto navigation = showInNavigation(legend);
        const auto& row = legend->legendRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->label()->text(), "Legend:");
        const std::string text = row->value()->text();
        EXPECT_FALSE(text.empty());
        // The abbreviation must stand between a space and a comma, so a short one can't match by
        // chance inside a word. The next check makes sure no placeholder was left unfilled.
        EXPECT_NE(text.find(" " + c.abbreviation + ","), std::string::npos) << text;
        EXPECT_EQ(text.find("%@"), std::string::npos);
        EXPECT_EQ(row->value()->frame().origin.y, c.valueTop);
        EXPECT_EQ(row->height(), KRGraphLegendViewController::kLegendRowHeight);
        const auto title =
            std::dynamic_pointer_cast<KRNavigationItemBackground>(legend->navigationItem()->titleView());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->titleLabel()->text(), "Graph Legend");
        // Lets go of this case's window before the next one changes the device kind and builds its
        // own.
        window_.reset();
    }
    // If the two abbreviations were equal, the loop would pass even with the wrong unit.
    EXPECT_NE(api->speedUnitAbbreviationOf(1), api->speedUnitAbbreviationOf(0));
}

} // namespace graph_legend_test
