/*
 * Checks the form that SettingsViewBuilder creates: one grouped section with four single-choice
 * rows, followed by the fonts and colours of its appearance. The form is examined on its own,
 * without a controller or stored settings, so the selected items are the builder's own defaults.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Classes/AnemometerSDK/SettingsViewBuilder.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/RadioElement.h"

namespace {

// Both the order of the rows and the order of the items matter. The settings screen stores a
// choice as its index in the list, so moving an item would change the meaning of a value already
// stored.
TEST(SettingsViewBuilderTest, TheFormHoldsTheFourChoicesWithTheirDefaults) {
    const auto root = SettingsViewBuilder::create();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->title(), "Settings");
    EXPECT_TRUE(root->isGrouped());
    ASSERT_EQ(root->sections().size(), 1u);
    const auto section = root->sectionWithKey("section1");
    ASSERT_TRUE(section);

    struct Case {
        std::string key;
        std::string title;
        std::vector<std::string> items;
        std::string selected;
    };
    // Counting from 0, the defaults are items 0, 0, 1 and 5: "30s" is the sixth period.
    const std::vector<Case> cases{
        {"sensor_speed_settings_key",
         "Speed Units",
         {"Miles per hour", "Knots", "Kilometers per hour", "Meters per second", "Beaufort"},
         "Miles per hour"},
        {"sensor_direction_settings_key", "Direction Display", {"Text", "Degrees"}, "Text"},
        {"sensor_declination_settings_key",
         "Magnetic Declination",
         {"Magnetic North", "True North"},
         "True North"},
        {"sensor_period_settings_key",
         "Maximum Sample Period",
         {"3s", "5s", "10s", "15s", "20s", "30s", "45s", "60s"},
         "30s"},
    };
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(section->elements().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.key);
        const auto choice = std::dynamic_pointer_cast<kit::RadioElement>(section->elements()[i]);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->key(), c.key);
        EXPECT_EQ(choice->title(), c.title);
        EXPECT_EQ(choice->items(), c.items);
        EXPECT_EQ(choice->selectedItem(), c.selected);
    }

    const auto& look = root->appearance();
    EXPECT_EQ(look.valueFont.name(), "ProximaNova-Light");
    EXPECT_EQ(look.valueFont.pointSize(), 15);
    EXPECT_EQ(look.valueColorDisabled, gfx::Color::whiteColor());
    EXPECT_EQ(look.labelColorEnabled, gfx::Color::whiteColor());
    EXPECT_EQ(look.separatorColor, gfx::Color::clearColor());
    // Both colours are optional and are dereferenced next. They are made from images, so the test
    // asks for a pattern image and not for a colour value.
    ASSERT_TRUE(look.cellBackgroundColorEnabled && look.cellBackgroundColorDisabled);
    EXPECT_TRUE(look.cellBackgroundColorEnabled->patternImage()) << "navSelectedGradient";
    EXPECT_TRUE(look.cellBackgroundColorDisabled->patternImage()) << "navGradient";
}

} // namespace
