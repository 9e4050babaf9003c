/*
 * Taps a row in a spot's list of models and checks what ends up in the settings. The
 * modelRequestParams key holds pairs of spot id and model id, both as text; a choice drops the
 * spot's old pair and appends the new one. Each case clears or seeds that key, pushes the list
 * over a root screen, taps, and reads the result back from the suite and from its file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRAPI.h"
#include "Classes/station/ForecastTableModelSelectionViewController.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace forecast_model_selection_test {

using ForecastTableModelSelectionTest = velmora::test::SXScreenTest;

TEST_F(ForecastTableModelSelectionTest, AChoiceReplacesTheSpotsEntryAndGoesLast) {
    struct Case {
        const char* name;
        std::optional<fnd::Value> before;
        std::uint64_t spot;
        long row;
        fnd::Value after;
    };
    const auto pair = [](const char* spot, const char* model) { return fnd::Value::array({spot, model}); };
    // The row number indexes both lists set below. Row 2 is Global with id 9, so spot 12 loses its
    // pair with 3 and {12, 9} goes after the pair of spot 40.
    const std::vector<Case> cases{
        {"replaces", fnd::Value::array({pair("12", "3"), pair("40", "7")}), 12, 2,
         fnd::Value::array({pair("40", "7"), pair("12", "9")})},
        {"first entry", std::nullopt, 5, 0, fnd::Value::array({pair("5", "2")})},
        {"other spots kept", fnd::Value::array({pair("40", "7")}), 5, 1,
         fnd::Value::array({pair("40", "7"), pair("5", "4")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto defaults = KRAPI::userDefaults();
        // The settings outlive a case, so the key is cleared first. Otherwise "first entry" would
        // start with the pairs left by "replaces".
        defaults->removeObjectForKey("modelRequestParams");
        if (c.before) {
            defaults->setObject("modelRequestParams", *c.before);
        }
        auto selection = ForecastTableModelSelectionViewController::init();
        selection->setAvailableModels({"Coastal HD", "Regional", "Global"});
        selection->setAvailableModelIds({"2", "4", "9"});
        selection->setSpotID(c.spot);
        // The root screen gives the list something to go back to: one controller left after the
        // tap means the list was popped.
        const auto navigation = showInNavigation(fnd::make<ui::ViewController>());
        navigation->pushViewController(selection, false);
        advance(1);
        ASSERT_EQ(selection->tableView()->numberOfRowsInSection(0), 3);
        EXPECT_EQ(selection->tableView()->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Regional");
        ui::Driver driver(window_);
        ASSERT_TRUE(driver.tapRow(selection->tableView(), {0, c.row}));
        advance(1);
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "goes back";
        EXPECT_EQ(*defaults->objectForKey("modelRequestParams"), c.after);
        EXPECT_EQ(
            defaults->stringForKey("currentModelName"),
            (std::vector<std::string>{"Coastal HD", "Regional", "Global"}[static_cast<std::size_t>(c.row)]));
        // Written through to the file at once.
        EXPECT_EQ(fnd::SettingsSuite(defaults->filePath()).objectForKey("modelRequestParams"), c.after);
    }
}

} // namespace forecast_model_selection_test
