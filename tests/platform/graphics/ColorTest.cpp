/*
 * Checks colours made from a white level, from RGB components, by name or from a pattern image. A
 * colour remembers its model besides its components, and that model decides how white() is worked
 * out and whether two colours are equal.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

using gfx::Color;

namespace {

TEST(ColorTest, ComponentsOfEachWayOfMakingAColor) {
    struct Case {
        const char* name;
        Color color;
        double red, green, blue, alpha;
        Color::Model model;
    };
    // Byte components are divided by 255, but their alpha is already a fraction. Values outside 0
    // to 1 are clamped, so (-1, 2, 0.5, 7) becomes (0, 1, 0.5, 1). A white level fills red, green
    // and blue alike.
    const Case cases[] = {
        {"white level", Color::withWhite(0.25, 0.5), 0.25, 0.25, 0.25, 0.5, Color::Model::Monochrome},
        {"rgb", Color::withRGB(0.1, 0.2, 0.3), 0.1, 0.2, 0.3, 1, Color::Model::RGB},
        {"bytes", Color::withRGB255(43, 134, 225, 0.9), 43 / 255.0, 134 / 255.0, 225 / 255.0, 0.9,
         Color::Model::RGB},
        {"clamped", Color::withRGB(-1, 2, 0.5, 7), 0, 1, 0.5, 1, Color::Model::RGB},
        {"black", Color::blackColor(), 0, 0, 0, 1, Color::Model::Monochrome},
        {"clear", Color::clearColor(), 0, 0, 0, 0, Color::Model::Monochrome},
        {"gray", Color::grayColor(), 0.5, 0.5, 0.5, 1, Color::Model::Monochrome},
        {"red", Color::redColor(), 1, 0, 0, 1, Color::Model::RGB},
        {"new alpha", Color::redColor().withAlpha(0.25), 1, 0, 0, 0.25, Color::Model::RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.color.red(), c.red);
        EXPECT_DOUBLE_EQ(c.color.green(), c.green);
        EXPECT_DOUBLE_EQ(c.color.blue(), c.blue);
        EXPECT_DOUBLE_EQ(c.color.alpha(), c.alpha);
        EXPECT_EQ(c.color.model(), c.model);
    }
}

TEST(ColorTest, WhiteLevelIsKeptForMonochromeAndLuminanceOtherwise) {
    EXPECT_DOUBLE_EQ(Color::withWhite(0.3).white(), 0.3);
    EXPECT_NEAR(Color::withRGB(1, 1, 1).white(), 1, 1e-12);
    // An RGB colour's white level is its weighted luminance. Pure green gives its weight of
    // 0.7152, where a plain average would give a third.
    EXPECT_NEAR(Color::withRGB(0, 1, 0).white(), 0.7152, 1e-12);
}

TEST(ColorTest, EqualityComparesModelAndComponents) {
    EXPECT_EQ(Color::withRGB255(255, 0, 0), Color::redColor());
    EXPECT_NE(Color::redColor(), Color::redColor().withAlpha(0.5));
    // Both sides have the same four components and differ in the model alone.
    EXPECT_NE(Color::withWhite(1), Color::withRGB(1, 1, 1))
        << "a grey made from a white level stays monochrome";
}

TEST(ColorTest, PatternColorHoldsItsImage) {
    const auto tile = gfx::Image::filled({2, 2}, Color::redColor());
    const Color pattern = Color::withPatternImage(tile);
    EXPECT_TRUE(pattern.isPattern());
    EXPECT_EQ(pattern.patternImage(), tile);
    EXPECT_EQ(pattern, Color::withPatternImage(tile));
    // Equality goes by the image object, not by its pixels: this second tile looks the same but is
    // a separate object.
    EXPECT_NE(pattern, Color::withPatternImage(gfx::Image::filled({2, 2}, Color::redColor())))
        << "another image object is another pattern";
    EXPECT_TRUE(pattern.withAlpha(0.5).isPattern());
    // Without an image there is no pattern to paint, so the result is the clear colour rather than
    // a pattern that holds null.
    EXPECT_EQ(Color::withPatternImage(nullptr), Color::clearColor());
}

} // namespace
